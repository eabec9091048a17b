#!/usr/bin/python3
"""The Files tab in a real browser on the demo device: the person declines the first search,
opens the Files tab at /var/mobile, goes down to Media/Music Box, taps a file and the page's
audio element plays it, double-taps another and the full-screen player comes up until Done,
swipes a file to the left and confirms "Delete" (the file leaves the row list and the device),
then pulls the table down and a file put into the folder meanwhile is listed.

    browser_files_test.py --velmora build/velmora --libs build/device-libs --out DIR
"""
import os
import shutil
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures")
MUSIC_BOX = "private/var/mobile/Media/Music Box"

# A drag on the element drawn for a row, with the mouse events a person's drag makes.
DRAG = """
    const [css, text, dx, dy] = arguments;
    const target = css === '#content' ? document.querySelector(css)
        : [...document.querySelectorAll('#content .row')].find(
              r => r.querySelector('.text') && r.querySelector('.text').textContent === text);
    if (!target) return false;
    const box = target.getBoundingClientRect();
    const x = box.left + box.width / 2, y = box.top + 10;
    const fire = (type, px, py, buttons) => target.dispatchEvent(
        new MouseEvent(type, {bubbles: true, clientX: px, clientY: py, buttons: buttons, button: 0}));
    fire('mousedown', x, y, 1);
    fire('mousemove', x + dx / 2, y + dy / 2, 1);
    fire('mousemove', x + dx, y + dy, 1);
    fire('mouseup', x + dx, y + dy, 0);
    return true;"""


def player_state(page):
    return page.script("""
        const audio = document.querySelector('#audio');
        const player = document.querySelector('#player');
        return {
            audio: audio.getAttribute('src'),
            playing: !audio.paused && audio.readyState >= 2,
            player: getComputedStyle(player).display !== 'none',
            playerName: document.querySelector('#player-name').textContent,
        };""")


def played_path(state):
    return urllib.parse.parse_qs(urllib.parse.urlparse(state["audio"]).query)["path"][0]


def run(args, work):
    device = browser.make_demo_device(os.path.join(work, "device"), args.libs)
    # No interstitial comes over the screens while the test works them.
    browser.set_preferences(device, AdsNoFill=True)
    folder = os.path.join(device, MUSIC_BOX)
    with browser.FrontEnd(args, device, work) as page:
        page.wait_state("the first-search prompt", lambda s: s["alert"] == "Start search")
        # A real click (the page may play sound after it): Cancel.
        page.driver.click(page.driver.elements("#modal-layer .alert button")[0])
        page.wait_state("the prompt to go", lambda s: s["alert"] is None)

        # The Files tab opens /var/mobile, with "var" and "/" beneath it; Media, then Music Box.
        page.tap("the Files tab", "#tabs .tab .ttitle", "Files")
        page.wait_state("/var/mobile", lambda s: s["title"] == "mobile" and "Media" in s["rows"])
        nav = page.screen()["nav"]
        if (nav["depth"], nav["backTitle"]) != (3, "var"):
            raise browser.Failure("the Files tab's stack: %r" % nav)
        if "var" not in (page.state()["left"] or {}).get("title", ""):
            raise browser.Failure("the page's back button reads %r" % page.state()["left"])
        page.wait_for("a click on Media", lambda: page.click_row("Media"))
        page.wait_state("Media", lambda s: s["title"] == "Media" and "Music Box" in s["rows"])
        page.wait_for("a click on Music Box", lambda: page.click_row("Music Box"))
        s = page.wait_state("Music Box", lambda s: s["title"] == "Music Box" and "Morning Bell.mp3" in s["rows"])
        for left_out in ("Clip.mp4", "Cover.png", "Lyrics.txt"):
            if left_out in s["rows"]:
                raise browser.Failure("Music Box lists %s: %r" % (left_out, s["rows"]))

        # A tap plays the file in the page.
        page.wait_for("a click on the file", lambda: page.click_row("Morning Bell.mp3"))
        s = page.wait_for("the audio element to play", lambda: (lambda s: s if s["playing"] else None)(player_state(page)))
        if played_path(s) != "/var/mobile/Media/Music Box/Morning Bell.mp3":
            raise browser.Failure("the page plays %r" % played_path(s))

        # A double tap opens the full-screen player; Done takes it down.
        page.wait_for("a double click on another file", lambda: page.click_row("evening chime.m4a", 2))
        s = page.wait_for("the full-screen player", lambda: (lambda s: s if s["player"] else None)(player_state(page)))
        if s["playerName"] != "evening chime.m4a":
            raise browser.Failure("the player shows %r" % s["playerName"])
        page.script("document.querySelector('#player-done').click();")
        page.wait_for("the player to go", lambda: not player_state(page)["player"] and page.state()["title"] == "Music Box")

        # A swipe to the left, then "Delete" in the confirmation: the file goes.
        page.wait_for("a swipe on the file", lambda: page.script(DRAG, "row", "Loud Song.MP3", -120, 0))
        s = page.wait_state("the confirmation", lambda s: s["alert"] is not None)
        if "Loud Song.MP3" not in (s["alertMessage"] or "") or "Delete" not in s["alertButtons"]:
            raise browser.Failure("the confirmation reads %r %r" % (s["alertMessage"], s["alertButtons"]))
        page.tap("Delete in the confirmation", "#modal-layer .alert button", "Delete")
        page.wait_state("the row to go", lambda s: s["alert"] is None and "Loud Song.MP3" not in s["rows"])
        if os.path.lexists(os.path.join(folder, "Loud Song.MP3")):
            raise browser.Failure("the deleted file is still on the device")

        # A file put into the folder shows after a pull.
        shutil.copy(os.path.join(FIXTURES, "tone.wav"), os.path.join(folder, "Arrived Later.wav"))
        if "Arrived Later.wav" in page.state()["rows"]:
            raise browser.Failure("the new file shows before the pull")
        page.wait_for("a pull", lambda: page.script(DRAG, "#content", "", 0, 120))
        page.wait_state("the new file after the pull", lambda s: "Arrived Later.wav" in s["rows"])
        page.save_screenshot("music-box")
        print("the Files tab played, showed the player, deleted a file and listed anew")


if __name__ == "__main__":
    sys.exit(browser.main(run))
