#!/usr/bin/python3
"""Import in a real browser on the demo device: the person declines the first search, adds a song
and a ringtone of Media/Music Box to their queues through each file's menu ("Add to..."), opens the
Queue tab (its badge and rows), clicks "Import", sees the progress and then the completion alert,
answers "Open Music app"; the Queue tab is empty afterwards, the song is in the music library and
the tone in the ringtone store, each file whole, and nothing is left queued in the app's store.

    browser_import_test.py --velmora build/velmora --libs build/device-libs --out DIR
"""
import os
import plistlib
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402

SONG = "01 Overture.mp3"
TONE = "evening chime.m4a"
# Each file, the queue of its "Add to..." menu.
QUEUED = [(SONG, "iPod Library queue"), (TONE, "Ringtone queue")]
MESSAGE = "1 audio file was processed for the iPod library, 1 audio file was processed for Ringtones/Alert Tones."
BUTTONS = ["OK", "Open Settings", "Open Music app"]
MEDIA = "private/var/mobile/Media"
LIBRARY = MEDIA + "/iTunes_Control/iTunes/MediaLibrary.sqlitedb"
RINGTONES = MEDIA + "/iTunes_Control/iTunes/Ringtones.plist"
STORE = "private/var/mobile/Library/Caches/com.velmora.plus/Velmora.sqldata"

# The badge drawn on the Queue tab (None without one).
QUEUE_BADGE = """
    const tab = [...document.querySelectorAll('#tabs .tab')].find(
        t => (t.querySelector('.ttitle') || {}).textContent === 'Queue');
    const badge = tab && tab.querySelector('.tbadge');
    return badge ? badge.textContent : null;"""

# The text of the progress overlay while it is shown, else None.
OVERLAY = """
    const o = document.querySelector('#overlay');
    return getComputedStyle(o).display !== 'none' ? o.querySelector('span').textContent : null;"""


def busy(page):
    """Whether a menu, an alert or the load screen is up."""
    s = page.state()
    return s["sheet"] is not None or s["alert"] is not None or page.script(OVERLAY) is not None


def add_to_queue(page, name, queue):
    """The file's detail button, "Add to..." in its menu, then the queue."""
    page.click_detail(name)
    sheet = page.wait_state("the file menu of " + name, lambda s: s["sheet"] is not None)["sheet"]
    if sheet["title"] != name or "Add to..." not in sheet["buttons"]:
        raise browser.Failure("the file menu of %s reads %r" % (name, sheet))
    page.tap("Add to...", "#modal-layer .sheet button", "Add to...")
    page.tap("the " + queue, "#modal-layer .sheet button", queue)
    page.wait_for("the menus and the load screen to go after " + name, lambda: not busy(page), browser.LONG_WAIT)


def library_songs(device):
    """(title, file on the host, recorded size) of every music library entry with a file."""
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(device, LIBRARY), uri=True)
    try:
        rows = db.execute("SELECT e.title, b.path, e.location, e.file_size FROM item i JOIN item_extra e USING (item_pid) "
                          "JOIN base_location b USING (base_location_id) WHERE e.location <> ''").fetchall()
    finally:
        db.close()
    return [(title, os.path.join(device, MEDIA, path, location), size) for title, path, location, size in rows]


def queued_titles(device):
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(device, STORE), uri=True)
    try:
        return sorted(r[0] for r in db.execute(
            "SELECT t.ZID3TAG_TITLE FROM ZGENERICTROVIXFILE f JOIN ZID3TAG t ON t.Z_PK = f.ZQUEUEDAUDIOFILE_ID3TAG "
            "WHERE f.Z_ENT = (SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = 'QueuedAudioFile')"))
    finally:
        db.close()


def seconds_of(path):
    """How long the file plays, by ffprobe; None when it does not read as audio."""
    done = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a", "-show_entries", "format=duration",
                           "-of", "default=nw=1:nk=1", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        return float(done.stdout.strip()) if done.returncode == 0 else None
    except ValueError:
        return None


def check_device(device):
    songs = library_songs(device)
    if sorted(t for t, _, _ in songs) != sorted([SONG, "Demo Song"]):
        raise browser.Failure("the music library holds %r" % songs)
    for title, path, size in songs:
        if not os.path.isfile(path) or os.path.getsize(path) != size or seconds_of(path) is None:
            raise browser.Failure("%s: %s is not whole (%d bytes recorded)" % (title, path, size))
    with open(os.path.join(device, RINGTONES), "rb") as f:
        tones = plistlib.load(f)["Ringtones"]
    if sorted(e.get("Name") for e in tones.values()) != ["Evening Chime"]:
        raise browser.Failure("the ringtone store holds %r" % tones)
    for name, entry in tones.items():
        path = os.path.join(device, MEDIA, "iTunes_Control/Ringtones", name)
        played = seconds_of(path) if os.path.isfile(path) else None
        if played is None or abs(played * 1000 - entry["Total Time"]) > 100:
            raise browser.Failure("the tone %s plays %r s, the store says %r ms" % (name, played, entry["Total Time"]))
    if queued_titles(device):
        raise browser.Failure("still queued in the app's store: %r" % queued_titles(device))


def run(args, work):
    device = browser.make_demo_device(os.path.join(work, "device"), args.libs)
    # No interstitial comes over the screens while the test works them.
    browser.set_preferences(device, AdsNoFill=True, useGremlin=False)
    with browser.FrontEnd(args, device, work) as page:
        page.wait_state("the first-search prompt", lambda s: s["alert"] == "Start search")
        page.tap("Cancel on the prompt", "#modal-layer .alert button", "Cancel")
        page.wait_state("the prompt to go", lambda s: s["alert"] is None)

        # The Files tab at /var/mobile, then Media/Music Box; the two files added to their queues.
        page.tap("the Files tab", "#tabs .tab .ttitle", "Files")
        page.wait_state("/var/mobile", lambda s: s["title"] == "mobile" and "Media" in s["rows"])
        page.wait_for("a click on Media", lambda: page.click_row("Media"))
        page.wait_state("Media", lambda s: s["title"] == "Media" and "Music Box" in s["rows"])
        page.wait_for("a click on Music Box", lambda: page.click_row("Music Box"))
        page.wait_state("Music Box", lambda s: s["title"] == "Music Box" and SONG in s["rows"] and TONE in s["rows"])
        if page.script(QUEUE_BADGE) is not None:
            raise browser.Failure("the Queue tab has a badge before anything was queued")
        for name, queue in QUEUED:
            add_to_queue(page, name, queue)

        # The Queue tab: its badge and the two rows.
        page.wait_for("the badge 2 on the Queue tab", lambda: page.script(QUEUE_BADGE) == "2")
        page.tap("the Queue tab", "#tabs .tab .ttitle", "Queue")
        s = page.wait_state("the two queued files", lambda s: s["title"] == "Queue" and sorted(s["rows"]) == sorted([SONG, TONE]))
        if s["left"] != {"title": "Import", "enabled": True}:
            raise browser.Failure("the Queue tab's left button is %r" % s["left"])
        page.save_screenshot("queue")

        # "Import": the progress, then the completion alert.
        page.driver.click(page.driver.elements("#left")[0])
        s = page.wait_state("the completion alert", lambda s: s["alert"] == "Queue processing complete", browser.LONG_WAIT)
        if s["alertMessage"].split("\n") != [MESSAGE] or s["alertButtons"] != BUTTONS:
            raise browser.Failure("the completion alert reads %r %r" % (s["alertMessage"], s["alertButtons"]))
        if page.script(OVERLAY) is not None:
            raise browser.Failure("the progress is still shown over the completion alert")
        imports = page.screen().get("imports") or []
        if len(imports) != 2 or any((e.get("route"), e.get("answer")) != ("download-queue", "imported") for e in imports):
            raise browser.Failure("the imports are %r" % imports)
        page.save_screenshot("complete")

        # "Open Music app" launches Music; the Queue tab is empty and without its badge.
        page.tap("Open Music app", "#modal-layer .alert button", "Open Music app")
        page.wait_state("the Music app launched", lambda s: s["alert"] is None and "launched com.apple.Music" in s["log"])
        page.wait_state("the empty Queue tab", lambda s: s["title"] == "Queue" and s["rows"] == [])
        page.wait_for("the Queue tab's badge to go", lambda: page.script(QUEUE_BADGE) is None)
    check_device(device)
    print("the song and the tone were queued from the Files tab, imported from the Queue tab and are on the device")


if __name__ == "__main__":
    sys.exit(browser.main(run))
