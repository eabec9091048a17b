#pragma once
// The JODebox importer's listener: serves the centre "com.brenthal.jodebox.center", checks each
// import dictionary's "key" and answers {"status": "imported"} or {"status": "refused"}. It
// records the imports sent to it directly (route "jodebox"); those of JOCastle are recorded by
// JOCastle. A test can make it refuse everything, stay silent or answer late.
#include <memory>

class MessagingCenterServer;

class JODeboxListener {
public:
    enum class Behaviour { Answer, Refuse, Silent, Late };
    // Starts serving; false when the centre's socket cannot be made. A second start replaces
    // the first.
    static bool start(Behaviour behaviour = Behaviour::Answer, double lateBy = 0);
    static void stop();
    static bool isRunning();
};
