#!/usr/bin/python3
"""The page's table rows in a real browser, against a screen model served by the test itself: a
grouped table of labelled rows with a text field in each, an artwork row of 352 points with an
image in its content view, and one field outside the table. The page draws each field in its row
(label left, input right) and the other in the box above, every row at its height and the image
scaled to fit; typing sends `type N TEXT` (Enter adds the return key), a redraw while the
person types keeps what they typed (on that screen only), a double click is one double tap, and
the page asks the app to show again the rows it shows when the app's table scrolled away from them.

    browser_rows_test.py --velmora build/velmora --libs build/device-libs --out DIR
"""
import copy
import http.server
import json
import os
import struct
import sys
import threading
import time
import urllib.parse
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402

PAGE = os.path.join(browser.SOURCE, "platform/FrontEnd/page/index.html")
ARTWORK = "/var/mobile/Library/Artwork/cover.png"
LABELS = ["Title", "Artist", "Album", "Genre", "Composer", "Track"]
VALUES = ["Intro", "The Aurora Set", "Night Drive", "Electronic", "Mara Lindqvist", "1"]


def png(width, height):
    """A plain grey picture of that size."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    rows = b"".join(b"\0" + b"\x80" * (width * 3) for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def editor_screen():
    def row(text, height, content=None):
        return {"visible": True, "selected": False, "text": text, "detail": None, "badge": None, "accessory": "none",
                "image": None, "editing": None, "height": height, "contentImage": content, "control": None}
    fields = [{"text": "", "placeholder": "Search", "tag": 0, "enabled": True, "editing": False, "keyboard": "default",
               "section": None, "row": None}]
    for r, value in enumerate(VALUES):
        fields.append({"text": value, "placeholder": None, "tag": r, "enabled": True, "editing": False,
                       "keyboard": "number-pad" if r == 5 else "default", "section": 0, "row": r})
    return {"controller": "EditorScreen", "nav": {"title": "Edit", "back": True, "backTitle": "Queue",
                                                   "right": {"title": "Save", "enabled": False}},
            "header": None, "editing": False, "index": None, "overlay": None, "alerts": [], "sheet": None, "modal": None,
            "fields": fields,
            "sections": [{"title": "01 Intro.mp3", "rows": [row(label, 44) for label in LABELS]},
                         {"title": "Album art", "rows": [row("", 352, ARTWORK)]}]}


class Model:
    """The screen model and what the page sent; a `type` changes the field's text, as the app's."""

    def __init__(self):
        self.lock = threading.Lock()
        self.screen = editor_screen()
        self.commands = []
        self.files = []

    def json(self):
        with self.lock:
            return json.dumps(self.screen).encode()

    def command(self, line):
        with self.lock:
            self.commands.append(line)
            words = line.split(" ", 2)
            if words[0] == "type":
                text = words[2] if len(words) > 2 else ""
                self.screen["fields"][int(words[1])]["text"] = text[:-2] if text.endswith("\\n") else text

    def change(self, edit):
        with self.lock:
            edit(self.screen)

    def sent(self):
        with self.lock:
            return list(self.commands)


def serve(model):
    page = open(PAGE, "rb").read()
    picture = png(600, 300)

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def answer(self, body, kind):
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            url = urllib.parse.urlparse(self.path)
            if url.path == "/":
                self.answer(page, "text/html; charset=utf-8")
            elif url.path == "/api/screen":
                self.answer(model.json(), "application/json")
            elif url.path == "/file":
                path = urllib.parse.parse_qs(url.query).get("path", [""])[0]
                model.files.append(path)
                if path != ARTWORK:
                    self.send_error(403)
                    return
                self.answer(picture, "image/png")
            else:
                self.send_error(404)

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
            model.command(body)
            self.answer(b"", "text/plain")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


LAYOUT = """
    const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    return [...document.querySelectorAll('#content .row')].map(r => {
        const input = r.querySelector('input.field');
        const label = r.querySelector('.text');
        const img = r.querySelector('img.content');
        return {section: +r.dataset.section, row: +r.dataset.row, height: r.getBoundingClientRect().height,
                row_box: box(r), label: label ? label.textContent : null, label_box: label ? box(label) : null,
                input: input ? input.value : null, input_box: input ? box(input) : null,
                field: input ? +input.dataset.field : null, numeric: input ? input.inputMode === 'numeric' : null,
                image: img ? {box: box(img), natural: [img.naturalWidth, img.naturalHeight],
                              fit: getComputedStyle(img).objectFit} : null};
    });"""


def inside(inner, outer):
    return inner[0] >= outer[0] - 0.5 and inner[1] >= outer[1] - 0.5 and inner[2] <= outer[2] + 0.5 and inner[3] <= outer[3] + 0.5


def run(args, work):
    model = Model()
    server = serve(model)
    address = "http://127.0.0.1:%d/?token=t" % server.server_address[1]
    try:
        with browser.Page(args, work, address) as page:
            rows = page.wait_for("the rows with their image", lambda: (lambda rows: rows if len(rows) == 7 and rows[6]["image"]
                                 and rows[6]["image"]["natural"][0] > 0 else None)(page.script(LAYOUT)))
            # Each field in its row, the label on the left and the input on the right, inside the row.
            for r, (label, value) in enumerate(zip(LABELS, VALUES)):
                row = rows[r]
                if (row["section"], row["row"], row["label"], row["input"], row["field"]) != (0, r, label, value, r + 1):
                    raise browser.Failure("row %d shows %r" % (r, row))
                if not (row["label_box"][2] <= row["input_box"][0] and inside(row["input_box"], row["row_box"])):
                    raise browser.Failure("row %d: the input is not right of its label inside the row: %r" % (r, row))
                if abs(row["height"] - 44) > 0.5 or row["numeric"] != (r == 5):
                    raise browser.Failure("row %d: height %r, numeric keyboard %r" % (r, row["height"], row["numeric"]))
            # The artwork row at its height, its image scaled to fit inside it.
            art = rows[6]
            if (art["section"], art["row"], art["input"]) != (1, 0, None) or abs(art["height"] - 352) > 0.5:
                raise browser.Failure("the artwork row is %r" % art)
            if art["image"]["natural"] != [600, 300] or art["image"]["fit"] != "contain" or not inside(
                    art["image"]["box"], art["row_box"]):
                raise browser.Failure("the artwork is not scaled to fit its row: %r" % art)
            if ARTWORK not in model.files:
                raise browser.Failure("the page never asked for the artwork (%r)" % model.files)
            # The field outside the table stays in the box above the table.
            above = page.script("""
                const box = document.querySelector('#content .fields');
                const first = document.querySelector('#content .section-title');
                return box ? {inputs: [...box.querySelectorAll('input')].map(i => i.placeholder),
                              above: box.getBoundingClientRect().bottom <= first.getBoundingClientRect().top} : null;""")
            if above != {"inputs": ["Search"], "above": True}:
                raise browser.Failure("the field outside the table: %r" % above)

            # A change sends `type N TEXT` with N its place in the fields; Enter adds the return key.
            page.type_into("#content input.field", 0, "Sunrise")
            page.wait_for("the first text typed", lambda: model.sent() == ["type 1 Sunrise"])
            page.type_into("#content input.field", 5, "7", enter=True)
            page.wait_for("the typed texts", lambda: len(model.sent()) >= 2)
            page.wait_for("the page to draw them", lambda: [r["input"] for r in page.script(LAYOUT)][:6] ==
                          ["Sunrise"] + VALUES[1:5] + ["7"])
            if model.sent() != ["type 1 Sunrise", "type 6 7\\n"]:
                raise browser.Failure("the page sent %r" % model.sent())

            # A redraw while the person types keeps the text and the focus; leaving the field sends it.
            page.type_into("#content input.field", 1, "Dawn", leave=False)
            model.change(lambda s: s["sections"][0].update(title="01 Intro (edited).mp3"))
            page.wait_state("the redraw", lambda s: s["sections"][0] == "01 Intro (edited).mp3")
            kept = page.script("""const e = document.activeElement;
                                  return [e.dataset.field, e.value, document.querySelectorAll('#content input.field')[1].value];""")
            if kept != ["2", "Dawn", "Dawn"]:
                raise browser.Failure("after a redraw the field being typed in is %r" % kept)
            page.script("document.activeElement.blur();")
            page.wait_for("the text typed through the redraw", lambda: len(model.sent()) >= 3)
            if model.sent()[2:] != ["type 2 Dawn"]:
                raise browser.Failure("the page sent %r" % model.sent())

            # Another screen with fields at the same places starts with its own texts.
            page.type_into("#content input.field", 2, "Dusk", leave=False)
            model.change(lambda s: (s.update(controller="AnotherEditor"), s["nav"].update(title="Edit again")))
            page.wait_state("the other screen", lambda s: s["title"] == "Edit again")
            if page.script(LAYOUT)[2]["input"] != VALUES[2] or model.sent()[3:]:
                raise browser.Failure("the other screen's field shows %r; sent %r" % (page.script(LAYOUT)[2]["input"],
                                                                                     model.sent()[3:]))
            page.script("if (document.activeElement) document.activeElement.blur();")

            # A double click goes out as one double tap, so the app gets both taps within its
            # window however long a request takes; a single click goes out as a tap.
            page.wait_for("a double click on Title", lambda: page.click_row("Title", 2))
            page.wait_for("the double tap", lambda: len(model.sent()) >= 4)
            page.wait_for("a click on Artist", lambda: page.click_row("Artist"))
            page.wait_for("the tap", lambda: len(model.sent()) >= 5)
            time.sleep(0.5)   # longer than the double-tap window: a second command would be here
            if model.sent()[3:] != ["double-tap 0 0", "tap 0 1"]:
                raise browser.Failure("for a double click and a click the page sent %r" % model.sent()[3:])

            # The app's table scrolls away from the rows the page shows (they have no cells any
            # more): the page asks it to show them again, and draws them once it does.
            model.change(lambda s: [r.update(visible=False) for r in s["sections"][0]["rows"][:4]])
            page.wait_for("the scroll back", lambda: len(model.sent()) >= 6)
            if model.sent()[5:] != ["scroll 0 0"]:
                raise browser.Failure("with the app scrolled away the page sent %r" % model.sent()[5:])
            model.change(lambda s: [r.update(visible=True) for r in s["sections"][0]["rows"][:4]])
            page.wait_for("the rows drawn again", lambda: all(r["input"] is not None for r in page.script(LAYOUT)[:6]))
            page.save_screenshot("editor")
            print("the page drew %d fields in their rows and sent %r" % (len(VALUES), model.sent()))
    finally:
        server.shutdown()


if __name__ == "__main__":
    sys.exit(browser.main(run))
