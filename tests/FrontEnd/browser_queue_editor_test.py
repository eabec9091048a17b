#!/usr/bin/python3
"""The queue item editor in a real browser, on the demo device: a song added to the iPod Library
queue through its file menu, then double-clicked on the Queue tab, opens the editor, which the page
draws with an input in each labelled row holding the tag's value and the artwork row at its height
with the artwork scaled to fit; a photo chosen there shows in it, "No Artwork" puts the placeholder there, and a title typed and saved
is the queue row's detail afterwards, with the placeholder as its image.

    browser_queue_editor_test.py --velmora build/velmora --libs build/device-libs --out DIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402

APP = "Aurora Beats"
SONG = "01 Intro.mp3"
PHOTO = "IMG_0001.JPG"
ROWS = [("Title", "Intro"), ("Artist", "The Aurora Set"), ("Album", "Night Drive"), ("Genre", "Electronic"),
        ("Composer", "Mara Lindqvist"), ("Track", "1")]

EDITOR = """
    return [...document.querySelectorAll('#content .row:not(.offscreen)')].map(r => {
        const input = r.querySelector('input.field');
        const label = r.querySelector('.text');
        const img = r.querySelector('img.content');
        const box = r.getBoundingClientRect();
        return {label: label ? label.textContent : null, input: input ? input.value : null,
                right: input ? label.getBoundingClientRect().right <= input.getBoundingClientRect().left : null,
                height: box.height,
                image: img ? {loaded: img.complete && img.naturalWidth > 0,
                              inside: (b => b.left >= box.left && b.right <= box.right && b.top >= box.top - 0.5 &&
                                            b.bottom <= box.bottom + 0.5)(img.getBoundingClientRect())} : null};
    });"""


# Whether the image of the selector is the no-artwork placeholder, served and drawn.
IMAGE = """const i = document.querySelector(arguments[0]);
           return !!i && decodeURIComponent(i.src).includes('noartplaceholder') && i.complete && i.naturalWidth > 0;"""


def queue_detail(page):
    """The detail text of the song's row on the Queue tab (None without the row)."""
    return page.script("""
        if (document.querySelector('#title').textContent !== 'Queue') return null;
        const row = [...document.querySelectorAll('#content .row')].find(
            r => r.querySelector('.text') && r.querySelector('.text').textContent === arguments[0]);
        const detail = row && row.querySelector('.detail');
        return detail ? detail.textContent : null;""", SONG)


def run(args, work):
    device = browser.make_demo_device(os.path.join(work, "device"), args.libs)
    browser.set_preferences(device, AdsNoFill=True)
    with browser.FrontEnd(args, device, work) as page:
        page.wait_state("the first-search prompt", lambda s: s["alert"] == "Start search")
        page.tap("OK on the prompt", "#modal-layer .alert button", "OK")
        page.wait_state("the summary", lambda s: s["alert"] == "Full Search Complete", browser.LONG_WAIT)
        page.tap("OK", "#modal-layer .alert button", "OK")
        page.wait_for("a click on the app", lambda: page.click_row(APP))
        page.wait_state("the app's files", lambda s: s["title"] == APP and SONG in s["rows"])

        # The song's file menu: "Add to...", then the iPod Library queue.
        page.click_detail(SONG)
        page.tap("Add to...", "#modal-layer .sheet button", "Add to...")
        page.tap("the iPod Library queue", "#modal-layer .sheet button", "iPod Library queue")
        page.wait_state("the menus and the load screen to go", lambda s: s["sheet"] is None and s["alert"] is None and
                        not page.script("return getComputedStyle(document.querySelector('#overlay')).display !== 'none';"))

        page.tap("the Queue tab", "#tabs .tab .ttitle", "Queue")
        page.wait_for("the queued song", lambda: queue_detail(page) == "Intro")

        # A double click opens the editor: an input in each labelled row, the artwork row at its height.
        page.wait_for("a double click on the song", lambda: page.click_row(SONG, 2))
        s = page.wait_state("the editor", lambda s: s["title"] == "Edit" and len(s["fields"]) == len(ROWS))
        if s["right"] != {"title": "Save", "enabled": False}:
            raise browser.Failure("the editor's Save button is %r" % s["right"])
        rows = page.script(EDITOR)
        drawn = [(r["label"], r["input"]) for r in rows[:len(ROWS)]]
        if drawn != ROWS or not all(r["right"] and abs(r["height"] - 44) < 0.5 for r in rows[:len(ROWS)]):
            raise browser.Failure("the editor's rows are drawn as %r" % rows)
        page.save_screenshot("editor")
        page.script("const c = document.querySelector('#content'); c.scrollTop = c.scrollHeight;")
        art = page.wait_for("the artwork row", lambda: (lambda r: r[-1] if r and r[-1]["image"] and r[-1]["image"]["loaded"]
                                                        else None)(page.script(EDITOR)))
        if abs(art["height"] - 352) > 0.5 or not art["image"]["inside"]:
            raise browser.Failure("the artwork row is drawn as %r" % art)
        page.save_screenshot("artwork")

        # A photo chosen from the artwork row's sheet is shown in the row, then "No Artwork" the placeholder.
        page.script("document.querySelector('#content .row img.content').closest('.row').click();")
        sheet = page.wait_state("the artwork sheet", lambda s: s["sheet"] is not None)["sheet"]
        if sheet["title"] != "Album Artwork" or sheet["buttons"] != ["Choose image", "Default", "No Artwork", "Cancel"]:
            raise browser.Failure("the artwork sheet is drawn as %r" % sheet)
        page.tap("Choose image", "#modal-layer .sheet button", "Choose image")
        page.wait_state("the photos", lambda s: s["title"] == "Photos" and PHOTO in s["rows"])
        page.wait_for("a click on " + PHOTO, lambda: page.click_row(PHOTO))
        page.wait_state("the editor again", lambda s: s["title"] == "Edit")
        picked = page.wait_for("the photo in the artwork row", lambda: page.script(
            """const i = document.querySelector('#content .row img.content');
               return i && i.complete && i.naturalWidth > 0 && !decodeURIComponent(i.src).includes(arguments[0]) ?
                      decodeURIComponent(i.src) : null;""", "Night Drive01"))
        if "/images/" not in picked:
            raise browser.Failure("the artwork row shows %r after the pick" % picked)
        page.script("document.querySelector('#content .row img.content').closest('.row').click();")
        page.wait_state("the artwork sheet", lambda s: s["sheet"] is not None)
        page.tap("No Artwork", "#modal-layer .sheet button", "No Artwork")
        page.wait_for("the placeholder in the artwork row", lambda: page.script(IMAGE, "#content .row img.content"))

        # A title typed and saved is the queue row's detail; the row shows the placeholder too.
        page.script("document.querySelector('#content').scrollTop = 0;")
        page.wait_for("the title's input", lambda: page.script(
            "const i = document.querySelector('#content .row input.field'); return !!i && i.value === 'Intro';"))
        page.type_into("#content .row input.field", 0, "Sunrise")
        page.wait_state("Save enabled", lambda s: s["right"] == {"title": "Save", "enabled": True})
        page.driver.click(page.driver.elements("#right")[0])
        page.wait_state("Save disabled after the save", lambda s: s["right"] == {"title": "Save", "enabled": False})
        page.tap("the back button", "#left", "\u2039 Queue")
        page.wait_for("the new title on the queue row", lambda: queue_detail(page) == "Sunrise")
        page.wait_for("the placeholder on the queue row", lambda: page.script(IMAGE, "#content .row img.icon"))
        print("the editor drew its inputs in their rows, and the saved title reached the queue list")


if __name__ == "__main__":
    sys.exit(browser.main(run))
