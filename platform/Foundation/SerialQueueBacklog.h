#pragma once
// The blocks queued on a serial queue behind a block that waits for the manual clock cannot
// start before the clock moves. While the queue's running block waits, they are set aside from
// the work in hand (WorkTracker), so that an idle wait can move the clock on instead of waiting
// for them; they count again once the running block goes on.

namespace SerialQueueBacklog {
// Called by the clock around a wait of the calling thread: for the serial queues it is running.
void callingThreadWaitsForClock(bool waiting);
}  // namespace SerialQueueBacklog
