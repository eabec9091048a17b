#!/usr/bin/python3
"""The About tab in a real browser, on the demo device: its main list with the app's icon and the
further apps with theirs; the settings screen, where the switch is flipped and the slider dragged
to its right end ("Length" shows "Full length", and the device's preferences hold both once the
screen is left); the share sheet as a card, answered with Post and with Cancel; and the
developer's screenshot button, which writes the launch image into the device.

    browser_about_test.py --velmora build/velmora --libs build/device-libs --out DIR
"""
import os
import plistlib
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402

MAIN_LIST = ["Velmora+ Version 1.0", "About Velmora+", "FAQ", "More help", "Trovix Apps", "Share", "Settings"]
SHOT = "Users/mobile/Desktop/Velmora+/Default-568h@2x.png"

ICONS = """return [...document.querySelectorAll('#content .row')].map(r => {
    const i = r.querySelector('img.icon');
    return i ? i.complete && i.naturalWidth > 0 : null; });"""

TALL = """return [...document.querySelectorAll('#content .row:not(.offscreen)')].map(r => {
    const t = r.querySelector('.text');
    return {text: t.textContent, height: r.getBoundingClientRect().height, textHeight: t.getBoundingClientRect().height,
            lines: t.getBoundingClientRect().height / (1.2 * parseFloat(getComputedStyle(t).fontSize))}; });"""

CONTROLS = """return [...document.querySelectorAll('#content .row')].map(r => {
    const c = r.querySelector('input.control');
    return c ? (c.type === 'checkbox' ? c.checked : +c.value) : null; });"""


def preferences(device):
    with open(os.path.join(device, browser.PREFERENCES), "rb") as f:
        return plistlib.load(f)


def open_row(page, text, title):
    """Clicks the row and waits for the screen it pushes (title, and a back button)."""
    page.wait_for("a click on " + text, lambda: page.click_row(text))
    return page.wait_state("the screen %r" % title, lambda s: s["title"] == title and s["left"] and
                           s["left"]["title"].startswith("\u2039"))


def back(page, title):
    page.tap("the back button", "#left", "\u2039 " + title)
    return page.wait_state("the screen " + title, lambda s: s["title"] == title)


def run(args, work):
    device = browser.make_demo_device(os.path.join(work, "device"), args.libs)
    browser.set_preferences(device, AdsNoFill=True)
    with browser.FrontEnd(args, device, work) as page:
        page.wait_state("the first-search prompt", lambda s: s["alert"] == "Start search")
        page.tap("the prompt's cancel button", "#modal-layer .alert button.cancel", "Cancel")
        page.tap("the About tab", "#tabs .tab .ttitle", "About")

        # The main list with the app's icon on its first row.
        page.wait_state("the About list", lambda s: s["title"] == "About" and s["rows"] == MAIN_LIST)
        icons = page.wait_for("the app's icon", lambda: (lambda i: i if i[0] else None)(page.script(ICONS)))
        if icons[1:] != [None] * 6:
            raise browser.Failure("icons on the About list: %r" % icons)
        # The About text and the FAQ: each row as tall as the app makes it, its text wrapped inside.
        for row, title in (("About Velmora+", "Velmora+"), ("FAQ", "FAQ")):
            open_row(page, row, title)
            model = [r for r in page.screen()["sections"][0]["rows"] if r["visible"]]
            drawn = page.wait_for("the rows of " + title, lambda: (lambda d: d if len(d) == len(model) else None)(page.script(TALL)))
            for m, d in zip(model, drawn):
                if d["text"] != m["text"] or abs(d["height"] - m["height"]) > 0.5 or d["textHeight"] > d["height"] or d["lines"] < 1.5:
                    raise browser.Failure("the row %r of %s is drawn as %r" % (m["text"][:40], title, d))
            page.save_screenshot(row.split()[0].lower())
            back(page, "About")

        # The further apps, each with its icon.
        s = open_row(page, "Trovix Apps", "")
        if not s["rows"]:
            raise browser.Failure("no further apps are listed")
        page.wait_for("the further apps' icons", lambda: (lambda i: len(i) == len(s["rows"]) and all(i))(page.script(ICONS)))
        back(page, "About")

        # The settings screen: the switch flipped, the slider dragged to its right end.
        s = open_row(page, "Settings", "Settings")
        if s["sections"] != ["Import", "Ringtone and alert tone length"] or s["rows"] != ["Use outside importers", "Length"]:
            raise browser.Failure("the settings screen shows %r" % s)
        if page.script(CONTROLS) != [False, None, 30] or s["details"] != ["30"]:
            raise browser.Failure("the settings start as %r, %r" % (page.script(CONTROLS), s["details"]))
        page.driver.click(page.driver.elements("#content .row input.control[type=checkbox]")[0])
        page.wait_for("the switch on", lambda: page.script(CONTROLS)[0] is True)
        page.script("""const slider = document.querySelector('#content .row input.control[type=range]');
                       slider.value = slider.max;
                       slider.dispatchEvent(new Event('change'));""")
        page.wait_state("Full length", lambda s: s["details"] == ["Full length"])
        if page.script(CONTROLS) != [True, None, 60]:
            raise browser.Failure("the settings are drawn as %r" % page.script(CONTROLS))
        back(page, "About")
        page.wait_for("the preferences written", lambda: preferences(device).get("ringtoneDurationValue") == "Full length")
        if preferences(device).get("useGremlin") is not True:
            raise browser.Failure("the switch was not stored: %r" % preferences(device))

        # The share sheet as a card over the list, answered both ways.
        open_row(page, "Share", "Share")
        for service, button, result, typed in (("Facebook", "right", "posted", "Found my tones\nwith Velmora+"),
                                               ("Twitter", "left", "cancelled", None)):
            page.wait_for("a click on " + service, lambda: page.click_row(service))
            s = page.wait_state("the %s card" % service, lambda s: s["title"] == service and s["fields"])
            card = page.script("""const t = document.querySelector('#content.share-card .fields textarea');
                                   return t ? t.scrollHeight <= t.clientHeight : null;""")
            if card is not True or (s["left"], s["right"]) != ({"title": "Cancel", "enabled": True},
                                                                 {"title": "Post", "enabled": True}):
                raise browser.Failure("the share sheet is drawn as %r (its whole text in a card: %r)" % (s, card))
            if "/package/" not in s["fields"][0]:
                raise browser.Failure("the share text is %r" % s["fields"][0])
            page.save_screenshot(service.lower())
            if typed:   # the text edited in the card is the text posted (a line break typed as a blank)
                page.type_into("#content .fields textarea", 0, typed)
                page.wait_for("the edited text", lambda: page.screen()["fields"][0]["text"] == typed.replace("\n", " "))
            page.driver.click(page.driver.elements("#" + button)[0])
            page.wait_state("the card to go", lambda s: s["title"] == "Share")
            page.wait_state("the share in the log", lambda s: any(result in line for line in s["log"] if line.startswith("share ")))
        shares = page.screen()["shares"]
        if [m["result"] for m in shares] != ["posted", "cancelled"] or shares[0]["text"] != "Found my tones with Velmora+":
            raise browser.Failure("the shares are %r" % page.screen()["shares"])

        # The developer's button writes the launch image of the screen into the device.
        page.driver.click(page.driver.elements("#shot")[0])
        shot = os.path.join(device, SHOT)
        page.wait_for("the screenshot in the device", lambda: os.path.exists(shot) and os.path.getsize(shot) > 0)
        with open(shot, "rb") as f:
            head = f.read(24)
        if head[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", head[16:24]) != (640, 1136):
            raise browser.Failure("the screenshot is not a 640 x 1136 PNG: %r" % head)
        if page.state()["error"]:
            raise browser.Failure("the page shows the error %r" % page.state()["error"])
        print("the About tab worked in the browser; the screenshot is in the device")


if __name__ == "__main__":
    sys.exit(browser.main(run))
