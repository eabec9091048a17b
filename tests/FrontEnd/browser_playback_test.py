#!/usr/bin/python3
"""Playback in a real browser: velmora on a small device with one app holding a WAV and a CAF
tone; the person runs the first search, opens the app, taps the CAF file and the page's audio
element plays it (served decoded to WAV); a double tap opens the full-screen player layer, and
its Done button takes it down. Uses the WebDriver helpers of browser_test.py.

    browser_playback_test.py --velmora build/velmora --libs build/device-libs --out DIR
"""
import argparse
import os
import plistlib
import shutil
import signal
import subprocess
import sys
import tempfile
import urllib.parse

import browser_test as b

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures")
UUID = "B7000000-0000-0000-0000-000000000001"


def make_device(root, libs):
    b.make_device(root, libs)
    folder = os.path.join(root, "private/var/containers/Bundle/Application", UUID)
    os.makedirs(os.path.join(folder, "Tones.app"))
    with open(os.path.join(folder, "Tones.app/Info.plist"), "wb") as f:
        plistlib.dump({"CFBundleIdentifier": "com.example.tones", "CFBundleDisplayName": "Tones"}, f)
    for name in ("tone.wav", "tone.caf"):
        shutil.copy(os.path.join(FIXTURES, name), os.path.join(folder, name))
    # No interstitial comes over the screens while the test works them.
    with open(os.path.join(root, "private/var/mobile/Library/Preferences/com.velmora.plus.plist"), "wb") as f:
        plistlib.dump({"AdsNoFill": True}, f)


def state(driver):
    return driver.script("""
        const alert = document.querySelector('#modal-layer .alert');
        const audio = document.querySelector('#audio');
        const player = document.querySelector('#player');
        return {
            title: document.querySelector('#title').textContent,
            alert: alert ? alert.querySelector('h3').textContent : null,
            rows: [...document.querySelectorAll('#content .row .text')].map(t => t.textContent),
            audio: audio.getAttribute('src'),
            playing: !audio.paused && audio.readyState >= 2,
            error: audio.error ? audio.error.code : null,
            player: getComputedStyle(player).display !== 'none',
            playerName: document.querySelector('#player-name').textContent,
        };""")


def click_row(driver, text, times=1):
    """Clicks the row showing the text (the page draws its rows anew as the screen changes)."""
    return driver.script("""
        const row = [...document.querySelectorAll('#content .row')].find(
            r => r.querySelector('.text') && r.querySelector('.text').textContent === arguments[0]);
        if (!row) return false;
        for (let i = 0; i < arguments[1]; ++i) row.click();
        return true;""", text, times)


def run(args, work):
    device = os.path.join(work, "device")
    make_device(device, args.libs)
    app, port, line = b.start_app(args, device)
    chromedriver = driver = None
    try:
        match = b.re.search(r"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))", line)
        if not match:
            raise b.Failure("velmora printed no address: %r" % line)
        address, token = match.group(1), match.group(3)
        driver_port = b.free_port()
        chromedriver = subprocess.Popen([b.CHROMEDRIVER, "--port=%d" % driver_port], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        driver = b.WebDriver(driver_port)
        b.wait_for("chromedriver", lambda: b._ready(driver))
        driver.start(os.path.join(work, "profile"))
        driver.get(address)

        b.wait_for("the first-search prompt", lambda: state(driver)["alert"] == "Start search")
        driver.click([e for e in driver.elements("#modal-layer .alert button")][1])
        b.wait_for("the summary", lambda: state(driver)["alert"] == "Full Search Complete", 60)
        driver.click(driver.elements("#modal-layer .alert button")[0])
        b.wait_for("the Tones app", lambda: "Tones" in state(driver)["rows"])
        b.wait_for("a click on the app", lambda: click_row(driver, "Tones"))
        b.wait_for("the app's files", lambda: state(driver)["rows"] == ["tone.caf", "tone.wav"])

        # A tap plays the CAF file: the page fetches it decoded and plays it.
        b.wait_for("a click on the file", lambda: click_row(driver, "tone.caf"))
        s = b.wait_for("the audio element to play", lambda: (lambda s: s if s["playing"] else None)(state(driver)))
        path = urllib.parse.parse_qs(urllib.parse.urlparse(s["audio"]).query)["path"][0]
        if not path.endswith("/tone.caf"):
            raise b.Failure("the page plays %r" % path)

        # A double tap opens the full-screen player; Done takes it down.
        b.wait_for("a double click on the other file", lambda: click_row(driver, "tone.wav", 2))
        s = b.wait_for("the full-screen player", lambda: (lambda s: s if s["player"] else None)(state(driver)))
        if s["playerName"] != "tone.wav":
            raise b.Failure("the player shows %r" % s["playerName"])
        with open(os.path.join(args.out, "frontend-playback.png"), "wb") as f:
            f.write(driver.screenshot())
        driver.script("document.querySelector('#player-done').click();")
        b.wait_for("the player to go", lambda: (lambda s: s if not s["player"] and s["title"] == "Tones" else None)(state(driver)))
        print("the page played %s and showed the full-screen player" % path)
    finally:
        if driver:
            driver.quit()
        if chromedriver:
            chromedriver.terminate()
            chromedriver.wait(10)
        app.send_signal(signal.SIGINT)
        try:
            app.wait(15)
        except subprocess.TimeoutExpired:
            app.kill()
            raise b.Failure("velmora did not stop on Ctrl-C")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velmora", required=True)
    parser.add_argument("--libs", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for tool in (b.CHROMEDRIVER, b.CHROMIUM):
        if not os.access(tool, os.X_OK):
            print("missing %s (scripts/install-deps installs it)" % tool, file=sys.stderr)
            return 1
    work = tempfile.mkdtemp(prefix="velmora-playback-")
    try:
        run(args, work)
    except b.Failure as e:
        print("FAILED: %s" % e, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
