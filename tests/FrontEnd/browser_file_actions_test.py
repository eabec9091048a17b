#!/usr/bin/python3
"""File actions in a real browser, on the demo device. As a phone: two files of an app selected,
"Send via..." and "Email" open the mail composer, which the page draws with its fields, its body
as text and its attachment; a recipient typed there enables Send, and Send puts the message in the
device's Outbox (read back with Python's email and zipfile); "Open original" of a file named with
"#", "?", ";", "%" and quotes hands a file manager its escaped path. As an iPad (a demo device made with
--model iPad6,11): the menus are popovers without a cancel row, a click beside one answers its
cancel button, the submenus follow, the copy menu hands the file to an app, "Open original" opens
it in a file manager and the path viewer copies the path.

    browser_file_actions_test.py --velmora build/velmora --libs build/device-libs --out DIR
"""
import email
import email.policy
import glob
import io
import os
import sys
import time
import urllib.parse
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402

APP = "Aurora Beats"
FILES = ["01 Intro.mp3", "02 Neon.mp3"]
OUTBOX = "private/var/mobile/Library/Mail/Outbox"
ODD_APP = "Zither"
ODD = 'Take #2 "live"; 100% why?.mp3'
ODD_ESCAPED = "Take%20%232%20%22live%22%3B%20100%25%20why%3F.mp3"

MAIL = """
    const body = document.querySelector('#content .mail-body');
    return {body: body ? body.textContent : null, markup: body ? body.childElementCount : null,
            attachments: [...document.querySelectorAll('#content .mail-attachment')].map(a => a.textContent),
            placeholders: [...document.querySelectorAll('#content .fields input')].map(i => i.placeholder),
            fits: (c => c.scrollWidth <= c.clientWidth)(document.querySelector('#content'))};"""


def first_search(page):
    page.wait_state("the first-search prompt", lambda s: s["alert"] == "Start search")
    page.tap("OK on the prompt", "#modal-layer .alert button", "OK")
    page.wait_state("the summary", lambda s: s["alert"] == "Full Search Complete", browser.LONG_WAIT)
    page.tap("OK", "#modal-layer .alert button", "OK")
    page.wait_for("a click on the app", lambda: page.click_row(APP))
    page.wait_state("the app's files", lambda s: s["title"] == APP and all(f in s["rows"] for f in FILES))


def sheet(page, what, check=lambda s: True):
    return page.wait_state(what, lambda s: s["sheet"] is not None and check(s["sheet"]))["sheet"]


def choose(page, button):
    page.tap("the button " + button, "#modal-layer .sheet button", button)


def file_menu(page, name):
    """The detail button of the file's row: its file menu."""
    page.click_detail(name)
    return sheet(page, "the file menu of " + name, lambda s: s["title"] == name)


def phone(args, work):
    device = browser.make_demo_device(os.path.join(work, "phone"), args.libs)
    browser.set_preferences(device, AdsNoFill=True)
    with browser.FrontEnd(args, device, work) as page:
        first_search(page)
        page.tap("the Action button", "#right", page.state()["right"]["title"])
        choose(page, "Multiple selection")
        for count, name in enumerate(FILES, 1):
            page.wait_for("a click on " + name, lambda: page.click_row(name))
            # The next click comes once this one is on the page, and later than the double-tap window.
            page.wait_for("%d rows selected" % count, lambda: page.script(
                "return document.querySelectorAll('#content .row .edit.multiselect.on').length;") == count)
            time.sleep(0.3)
        page.tap("the Action button", "#right", page.state()["right"]["title"])
        s = sheet(page, "the Action sheet", lambda s: s["title"] == "Action (2 selected)")
        if s["popover"] or s["buttons"][-1] != "Cancel":
            raise browser.Failure("a phone's sheet is drawn as %r" % s)
        choose(page, "Send via...")
        sheet(page, "the Send via... sheet", lambda s: s["title"] == "Send via...")
        choose(page, "Email")

        # The composer: its fields, the body as text, the attachment, Send off until a recipient.
        s = page.wait_state("the composer", lambda s: s["title"] == "Velmora+Files.zip" and s["right"])
        model = page.screen()["modal"]["mail"]
        mail = page.script(MAIL)
        if (s["left"], s["right"]) != ({"title": "Cancel", "enabled": True}, {"title": "Send", "enabled": False}):
            raise browser.Failure("the composer's buttons are %r, %r" % (s["left"], s["right"]))
        if mail["placeholders"] != ["To", "Cc", "Subject"] or s["fields"] != ["", "", "Velmora+Files.zip"]:
            raise browser.Failure("the composer's fields are %r, %r" % (mail["placeholders"], s["fields"]))
        if mail["body"] != model["body"] or mail["markup"] != 0 or "\n" not in mail["body"]:
            raise browser.Failure("the body is drawn as %r (%r elements), not as the text %r" % (mail["body"], mail["markup"],
                                                                                              model["body"]))
        if not mail["fits"]:
            raise browser.Failure("the composer is wider than the screen")
        size = model["attachments"][0]["size"]
        if mail["attachments"] != ["\U0001F4CE Velmora+Files.zip (application/zip, %d bytes)" % size]:
            raise browser.Failure("the attachments are drawn as %r" % mail["attachments"])
        page.save_screenshot("composer")
        page.type_into("#content .fields input", 0, "friend@example.org")
        page.wait_state("Send enabled", lambda s: s["right"] == {"title": "Send", "enabled": True})
        page.driver.click(page.driver.elements("#right")[0])
        s = page.wait_state("the composer to go", lambda s: s["title"] == APP and any(l.startswith("mail ") for l in s["log"]))
        sent = page.screen()["mails"]
        if [(m["result"], m["to"]) for m in sent] != [("sent", "friend@example.org")]:
            raise browser.Failure("the mails are %r" % sent)

        # "Open original" of a file whose name holds URL-special characters: the page shows the
        # name as it is, and the file manager gets the escaped path, which decodes to it.
        page.tap("the back button", "#left", "\u2039 Apps")
        page.wait_state("the Apps list", lambda s: s["title"] == "Apps")
        page.script("const c = document.querySelector('#content'); c.scrollTop = c.scrollHeight;")
        page.wait_for("a click on " + ODD_APP, lambda: page.click_row(ODD_APP))
        page.wait_state("the files of " + ODD_APP, lambda s: ODD in s["rows"])
        file_menu(page, ODD)
        choose(page, "Open in...")
        sheet(page, "the Open in... sheet", lambda s: s["title"] == "Open in...")
        choose(page, "External app (original)")
        s = sheet(page, "the file managers", lambda s: "Filza" in s["buttons"])
        if s["buttons"] != ["Filza", "iFile", "Cancel"]:
            raise browser.Failure("the file managers are %r" % s)
        choose(page, "Filza")
        s = page.wait_state("the file opened", lambda s: any(l.startswith("opened filza:///") for l in s["log"]))
        url = [l for l in s["log"] if l.startswith("opened ")][-1][len("opened "):]
        if not url.endswith("/" + ODD_ESCAPED) or urllib.parse.unquote(urllib.parse.urlparse(url).path).split("/")[-1] != ODD:
            raise browser.Failure("Filza was handed %r" % url)

    # The message in the Outbox, read by independent readers.
    files = glob.glob(os.path.join(device, OUTBOX, "*.eml"))
    if len(files) != 1 or os.path.join("/var/mobile/Library/Mail/Outbox", os.path.basename(files[0])) != sent[0]["file"]:
        raise browser.Failure("the Outbox holds %r; the record names %r" % (files, sent[0]["file"]))
    with open(files[0], "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    attachments = list(message.iter_attachments())
    if message["To"] != "friend@example.org" or [a.get_filename() for a in attachments] != ["Velmora+Files.zip"]:
        raise browser.Failure("the message is to %r with %r" % (message["To"], [a.get_filename() for a in attachments]))
    names = sorted(zipfile.ZipFile(io.BytesIO(attachments[0].get_content())).namelist())
    if names != FILES:
        raise browser.Failure("the archive holds %r" % names)


def ipad(args, work):
    device = browser.make_demo_device(os.path.join(work, "ipad"), args.libs, "--model", "iPad6,11")
    browser.set_preferences(device, AdsNoFill=True)
    with browser.FrontEnd(args, device, work) as page:
        first_search(page)
        # A popover has no cancel row; a click beside it answers its cancel button.
        page.tap("the Action button", "#right", page.state()["right"]["title"])
        s = sheet(page, "the Action popover")
        if s != {"title": "Action", "buttons": ["Multiple selection", "Select all", "Select none"], "popover": True}:
            raise browser.Failure("the Action popover is drawn as %r" % s)
        page.script("document.querySelector('#modal-layer').click();")
        page.wait_state("the popover to go", lambda s: s["sheet"] is None)
        if page.screen()["sheet"] is not None:
            raise browser.Failure("the app still shows %r" % page.screen()["sheet"])

        # The file menu and its submenus as popovers; the copy menu hands the file to an app.
        name = FILES[0]
        s = file_menu(page, name)
        if s["buttons"] != ["Open in...", "Add to...", "Send via..."] or not s["popover"]:
            raise browser.Failure("the file menu is drawn as %r" % s)
        choose(page, "Open in...")
        s = sheet(page, "the Open in... popover", lambda s: s["title"] == "Open in...")
        if not s["popover"] or "Cancel" in s["buttons"]:
            raise browser.Failure("the submenu is drawn as %r" % s)
        choose(page, "External app (copy)")
        s = sheet(page, "the copy menu", lambda s: s["title"] != "Open in...")
        if not s["popover"] or "Wavecut" not in s["buttons"] or page.screen()["sheet"]["owner"] != "UIDocumentInteractionController":
            raise browser.Failure("the copy menu is drawn as %r" % s)
        choose(page, "Wavecut")
        handed = page.wait_for("the hand-over", lambda: page.screen()["documents"])
        if len(handed) != 1 or handed[0]["name"] != "Wavecut" or not handed[0]["file"].endswith("/" + name):
            raise browser.Failure("the file was handed over as %r" % handed)
        line = "handed %s to Wavecut (%s)" % (handed[0]["file"], handed[0]["app"])
        page.wait_state("the hand-over in the log", lambda s: line in s["log"])

        # "Open original" opens the file in place in a file manager.
        file_menu(page, name)
        choose(page, "Open in...")
        sheet(page, "the Open in... popover", lambda s: s["title"] == "Open in...")
        choose(page, "External app (original)")
        s = sheet(page, "the file managers", lambda s: "Filza" in s["buttons"])
        choose(page, "Filza")
        page.wait_state("the file opened in Filza", lambda s: any(l.startswith("opened filza:///var/mobile/") and
                                                                  l.endswith("/01%20Intro.mp3") for l in s["log"]))

        # The path viewer's Copy puts the path on the pasteboard.
        file_menu(page, name)
        choose(page, "Open in...")
        sheet(page, "the Open in... popover", lambda s: s["title"] == "Open in...")
        choose(page, "Path viewer")
        s = page.wait_state("the path viewer", lambda s: s["alert"] == name)
        if not s["alertMessage"].startswith("/var/mobile/") or not s["alertMessage"].endswith("/" + name):
            raise browser.Failure("the path viewer shows %r" % s["alertMessage"])
        path = s["alertMessage"]
        page.tap("Copy", "#modal-layer .alert button", "Copy")
        page.wait_state("the path on the pasteboard", lambda s: s["alert"] is None and "pasteboard: " + path in s["log"])
        page.save_screenshot("ipad")


def run(args, work):
    phone(args, work)
    ipad(args, work)
    print("the composer sent its mail and the iPad's popovers worked in the browser")


if __name__ == "__main__":
    sys.exit(browser.main(run))
