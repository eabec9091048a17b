#!/usr/bin/python3
"""The front end in a real browser: velmora on a small test device; the page shows the four tabs
with their icons, a click on the Files tab changes the screen, requests without the token or for a
file the screen does not show are refused, and a screenshot of the page stays as an artifact.

    browser_test.py --velmora build/velmora --libs build/device-libs --out DIR
"""
import os
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402

TABS = ["Apps", "Files", "Queue", "About"]


def page_state(page):
    return page.script("""
        const tabs = [...document.querySelectorAll('#tabs .tab')];
        const alert = document.querySelector('#modal-layer .alert');
        return {
            tabs: tabs.map(t => (t.querySelector('.ttitle') || {}).textContent),
            selected: tabs.findIndex(t => t.classList.contains('selected')),
            icons: tabs.map(t => { const i = t.querySelector('img'); return !!(i && i.complete && i.naturalWidth > 0); }),
            title: document.querySelector('#title').textContent,
            alert: alert ? alert.querySelector('h3').textContent : null,
            banner: (() => { const b = document.querySelector('#banner-bottom img');
                             return !!(b && b.complete && b.naturalWidth > 0 && b.getBoundingClientRect().bottom >
                                       document.querySelector('#tabs').getBoundingClientRect().bottom); })(),
        };""")


def run(args, work):
    device = browser.make_device(os.path.join(work, "device"), args.libs)
    with browser.FrontEnd(args, device, work) as page:
        # Without the token, or with a wrong one, nothing is served; nor is a file the screen
        # does not show.
        for url in (page.base + "/", page.base + "/api/screen", page.base + "/?token=" + "0" * len(page.token)):
            status, _ = browser.http("GET", url)
            if status != 403:
                raise browser.Failure("%s answered %d without the token" % (url, status))
        status, _ = browser.http("GET", page.base + "/file?token=%s&path=%s" % (page.token, urllib.parse.quote(
            "/System/Library/CoreServices/SystemVersion.plist")))
        if status != 403:
            raise browser.Failure("a file the screen does not show was served (%d)" % status)

        page.wait_for("the four tabs", lambda: page_state(page)["tabs"] == TABS)
        state = page.wait_for("the tab icons", lambda: (lambda s: s if all(s["icons"]) else None)(page_state(page)))
        if state["selected"] != 0 or state["title"] != "Apps":
            raise browser.Failure("the app did not start on the Apps tab: %r" % state)

        # On a device without a catalogue the Apps screen soon asks for the first search; the
        # person declines, then opens the Files tab.
        page.wait_for("the first-search prompt", lambda: page_state(page)["alert"] == "Start search")
        page.driver.click(page.driver.elements("#modal-layer .alert button.cancel")[0])
        page.wait_for("the prompt to go", lambda: page_state(page)["alert"] is None)
        page.driver.click(page.driver.elements("#tabs .tab")[1])
        state = page.wait_for("the Files tab", lambda: (lambda s: s if s["selected"] == 1 and s["title"] == "mobile" else None)(
            page_state(page)))
        # The banner arrives a moment after start-up and sits at the bottom, below the tab bar.
        page.wait_for("the banner at the bottom", lambda: page_state(page)["banner"])
        page.save_screenshot("files")
        print("the page shows %s; the Files tab opened %r" % (state["tabs"], state["title"]))


if __name__ == "__main__":
    sys.exit(browser.main(run))
