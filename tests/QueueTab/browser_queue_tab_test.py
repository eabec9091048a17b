#!/usr/bin/python3
"""The Queue tab in a real browser, on the demo device: a file added to the ringtone queue through
its file menu shows the adding and then the summary on the list's load screen; the Queue tab then
draws the "Ringtones" section with the file's row and its thumbnail, and the tab's badge "1";
"Select all" and "Remove selected" in the Action menu empty the queue and take the badge away.

    browser_queue_tab_test.py --velmora build/velmora --libs build/device-libs --out DIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402

APP = "Aurora Beats"
TONE = "click.caf"
SUMMARY = "Added 1 file to queue\n\nSwitch to queue tab to import audio file."

QUEUE = """
    const tabs = [...document.querySelectorAll('#tabs .tab')];
    const badge = tabs[2] && tabs[2].querySelector('.tbadge');
    const overlay = document.querySelector('#overlay');
    return {
        badge: badge ? badge.textContent : null,
        overlay: getComputedStyle(overlay).display !== 'none' ? overlay.querySelector('span').textContent : null,
        rows: [...document.querySelectorAll('#content .row')].map(r => {
            const img = r.querySelector('img.icon');
            return {text: (r.querySelector('.text') || {}).textContent || null,
                    selected: r.classList.contains('selected') || !!r.querySelector('.edit.multiselect.on'),
                    image: img ? img.complete && img.naturalWidth > 0 : null};
        }),
    };"""


def queue_state(page):
    return page.script(QUEUE)


def run(args, work):
    device = browser.make_demo_device(os.path.join(work, "device"), args.libs)
    browser.set_preferences(device, AdsNoFill=True)
    with browser.FrontEnd(args, device, work) as page:
        page.wait_state("the first-search prompt", lambda s: s["alert"] == "Start search")
        page.tap("OK on the prompt", "#modal-layer .alert button", "OK")
        page.wait_state("the summary", lambda s: s["alert"] == "Full Search Complete", 60)
        page.tap("OK", "#modal-layer .alert button", "OK")
        page.wait_for("a click on the app", lambda: page.click_row(APP))
        page.wait_state("the app's files", lambda s: s["title"] == APP and TONE in s["rows"])

        # The file menu: "Add to...", then the ringtone queue.
        page.click_detail(TONE)
        page.tap("Add to...", "#modal-layer .sheet button", "Add to...")
        s = page.wait_state("the queues", lambda s: s["sheet"] is not None and s["sheet"]["title"] == "Add to...")
        if s["sheet"]["buttons"][:5] != ["iPod Library queue", "Ringtone queue", "Alert tone queue", "Podcast queue",
                                         "Audiobook queue"]:
            raise browser.Failure("the queues read %r" % s["sheet"]["buttons"])
        page.tap("the ringtone queue", "#modal-layer .sheet button", "Ringtone queue")
        q = page.wait_for("the summary on the list", lambda: (lambda q: q if q["overlay"] == SUMMARY else None)(queue_state(page)))
        if q["badge"] != "1":
            raise browser.Failure("the Queue tab's badge is %r with the summary up" % q["badge"])
        page.save_screenshot("summary")
        page.wait_for("the summary to go after 3 s", lambda: queue_state(page)["overlay"] is None, 15)

        # The Queue tab: the section, the row with its thumbnail, the badge.
        page.tap("the Queue tab", "#tabs .tab .ttitle", "Queue")
        s = page.wait_state("the queued file", lambda s: s["title"] == "Queue" and s["rows"] == [TONE])
        if s["sections"] != ["Ringtones"]:
            raise browser.Failure("the queue's sections are %r" % s["sections"])
        if s["left"] != {"title": "Import", "enabled": True}:
            raise browser.Failure("the Import button is %r" % s["left"])
        q = page.wait_for("the row's thumbnail", lambda: (lambda q: q if q["rows"] and q["rows"][0]["image"] else None)(
            queue_state(page)))
        if q["badge"] != "1":
            raise browser.Failure("the Queue tab's badge is %r" % q["badge"])
        page.save_screenshot("queue")

        # Action, "Select all"; Action, "Remove selected".
        page.driver.click(page.driver.elements("#right")[0])
        page.tap("Select all", "#modal-layer .sheet button", "Select all")
        page.wait_for("the row selected", lambda: (lambda q: q["rows"] and q["rows"][0]["selected"])(queue_state(page)))
        page.driver.click(page.driver.elements("#right")[0])
        s = page.wait_state("the Action menu with the selection", lambda s: s["sheet"] is not None and
                            s["sheet"]["title"] == "Action (1 selected)")
        if "Remove selected" not in s["sheet"]["buttons"]:
            raise browser.Failure("the Action menu reads %r" % s["sheet"]["buttons"])
        page.tap("Remove selected", "#modal-layer .sheet button", "Remove selected")
        page.wait_state("the empty queue", lambda s: s["sheet"] is None and s["rows"] == [] and s["sections"] == [])
        page.wait_for("the badge to go", lambda: (lambda q: q["badge"] is None and q["overlay"] is None)(queue_state(page)))
        page.save_screenshot("emptied")
        print("the Queue tab showed the ringtone with its badge and emptied by Select all and Remove selected")


if __name__ == "__main__":
    sys.exit(browser.main(run))
