#!/usr/bin/python3
"""Playback in a real browser: velmora on a small device with one app holding a WAV and a CAF
tone; the person runs the first search, opens the app, taps the CAF file and the page's audio
element plays it (served decoded to WAV); a double tap opens the full-screen player layer, and
its Done button takes it down.

    browser_playback_test.py --velmora build/velmora --libs build/device-libs --out DIR
"""
import os
import plistlib
import shutil
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures")
UUID = "B7000000-0000-0000-0000-000000000001"


def make_device(root, libs):
    browser.make_device(root, libs)
    folder = os.path.join(root, "private/var/containers/Bundle/Application", UUID)
    os.makedirs(os.path.join(folder, "Tones.app"))
    with open(os.path.join(folder, "Tones.app/Info.plist"), "wb") as f:
        plistlib.dump({"CFBundleIdentifier": "com.example.tones", "CFBundleDisplayName": "Tones"}, f)
    for name in ("tone.wav", "tone.caf"):
        shutil.copy(os.path.join(FIXTURES, name), os.path.join(folder, name))
    # No interstitial comes over the screens while the test works them.
    browser.set_preferences(root, AdsNoFill=True)
    return root


def player_state(page):
    return page.script("""
        const audio = document.querySelector('#audio');
        const player = document.querySelector('#player');
        return {
            audio: audio.getAttribute('src'),
            // A one-second tone can have ended by the time a loaded machine looks, so a
            // stretch of it played counts as well as playing now.
            playing: (!audio.paused && audio.readyState >= 2) ||
                     (audio.played.length > 0 && audio.played.end(audio.played.length - 1) > 0),
            error: audio.error ? audio.error.code : null,
            player: getComputedStyle(player).display !== 'none',
            playerName: document.querySelector('#player-name').textContent,
        };""")


def run(args, work):
    device = make_device(os.path.join(work, "device"), args.libs)
    with browser.FrontEnd(args, device, work) as page:
        page.wait_state("the first-search prompt", lambda s: s["alert"] == "Start search")
        page.driver.click(page.driver.elements("#modal-layer .alert button")[1])
        page.wait_state("the summary", lambda s: s["alert"] == "Full Search Complete", browser.LONG_WAIT)
        page.driver.click(page.driver.elements("#modal-layer .alert button")[0])
        page.wait_state("the Tones app", lambda s: "Tones" in s["rows"])
        page.wait_for("a click on the app", lambda: page.click_row("Tones"))
        page.wait_state("the app's files", lambda s: s["rows"] == ["tone.caf", "tone.wav"])

        # A tap plays the CAF file: the page fetches it decoded and plays it.
        page.wait_for("a click on the file", lambda: page.click_row("tone.caf"))
        s = page.wait_for("the audio element to play", lambda: (lambda s: s if s["playing"] else None)(player_state(page)))
        path = urllib.parse.parse_qs(urllib.parse.urlparse(s["audio"]).query)["path"][0]
        if not path.endswith("/tone.caf"):
            raise browser.Failure("the page plays %r" % path)

        # A double tap opens the full-screen player; Done takes it down.
        page.wait_for("a double click on the other file", lambda: page.click_row("tone.wav", 2))
        s = page.wait_for("the full-screen player", lambda: (lambda s: s if s["player"] else None)(player_state(page)))
        if s["playerName"] != "tone.wav":
            raise browser.Failure("the player shows %r" % s["playerName"])
        page.save_screenshot("player")
        page.script("document.querySelector('#player-done').click();")
        page.wait_for("the player to go", lambda: not player_state(page)["player"] and page.state()["title"] == "Tones")
        print("the page played %s and showed the full-screen player" % path)


if __name__ == "__main__":
    sys.exit(browser.main(run))
