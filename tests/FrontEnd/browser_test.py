#!/usr/bin/python3
"""The front end in a real browser: starts velmora on a small test device with --port, drives
headless Chromium through chromedriver (WebDriver over HTTP, standard library only), opens the
printed address, sees the four tabs with their icons, clicks the Files tab and sees the screen
change, checks that requests without the token or for a file the screen does not show are
refused, and keeps a screenshot of the page as an artifact.

    browser_test.py --velmora build/velmora --libs build/device-libs --out DIR
"""
import argparse
import base64
import json
import os
import plistlib
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

CHROMEDRIVER = "/usr/bin/chromedriver"
CHROMIUM = "/usr/bin/chromium"
TABS = ["Apps", "Files", "Queue", "About"]


class Failure(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_device(root, libs):
    """The smallest device the app starts on: system version, the app's home with its caches
    and preferences, /var as a link to /private/var, and the app-list library."""
    for folder in ("System/Library/CoreServices", "private/var/mobile/Library/Caches",
                   "private/var/mobile/Library/Preferences", "private/var/mobile/Media", "private/var/tmp", "tmp",
                   "usr/lib", "Applications"):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    os.symlink("private/var", os.path.join(root, "var"))
    with open(os.path.join(root, "System/Library/CoreServices/SystemVersion.plist"), "wb") as f:
        plistlib.dump({"ProductName": "iPhone OS", "ProductVersion": "10.3.3"}, f)
    shutil.copy(os.path.join(libs, "libapplist.dylib"), os.path.join(root, "usr/lib/libapplist.dylib"))


def http(method, url, body=None, timeout=30):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(url, data=data, method=method, headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as response:
            return response.status, response.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()


class WebDriver:
    def __init__(self, port):
        self.base = "http://127.0.0.1:%d" % port
        self.session = None

    def call(self, method, path, body=None):
        status, raw = http(method, self.base + path, body)
        value = json.loads(raw or b"{}").get("value")
        if status != 200:
            raise Failure("WebDriver %s %s: %s" % (method, path, value))
        return value

    def start(self, profile):
        args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--window-size=420,800",
                "--user-data-dir=" + profile]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        caps = {"capabilities": {"alwaysMatch": {"browserName": "chrome",
                                                 "goog:chromeOptions": {"binary": CHROMIUM, "args": args}}}}
        self.session = self.call("POST", "/session", caps)["sessionId"]

    def s(self, path):
        return "/session/%s%s" % (self.session, path)

    def get(self, url):
        self.call("POST", self.s("/url"), {"url": url})

    def script(self, source, *args):
        return self.call("POST", self.s("/execute/sync"), {"script": source, "args": list(args)})

    def elements(self, css):
        found = self.call("POST", self.s("/elements"), {"using": "css selector", "value": css})
        return [list(e.values())[0] for e in found]

    def click(self, element):
        self.call("POST", self.s("/element/%s/click" % element), {})

    def screenshot(self):
        return base64.b64decode(self.call("GET", self.s("/screenshot")))

    def quit(self):
        if self.session:
            try:
                self.call("DELETE", self.s(""))
            except Exception:
                pass


def wait_for(what, check, seconds=20):
    deadline = time.time() + seconds
    last = None
    while time.time() < deadline:
        last = check()
        if last:
            return last
        time.sleep(0.1)
    raise Failure("timed out waiting for " + what + (" (last: %r)" % (last,) if last is not None else ""))


def page_state(driver):
    return driver.script("""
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


def start_app(args, device):
    """velmora on a free port (another one when the port was taken in the meantime)."""
    for _ in range(3):
        port = free_port()
        app = subprocess.Popen([args.velmora, "--device", device, "--port", str(port)], stdout=subprocess.PIPE,
                               stderr=open(os.path.join(args.out, "frontend-browser-app.log"), "w"), text=True)
        line = app.stdout.readline()
        if line or app.wait(10) != 1:
            return app, port, line
    return app, port, line


def run(args, work):
    device = os.path.join(work, "device")
    make_device(device, args.libs)
    app, port, line = start_app(args, device)
    chromedriver = None
    driver = None
    try:
        match = re.search(r"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))", line)
        if not match:
            raise Failure("velmora printed no address: %r" % line)
        address, token = match.group(1), match.group(3)
        if int(match.group(2)) != port:
            raise Failure("velmora listens on %s, not on the port asked for (%d)" % (match.group(2), port))

        # Without the token, or with a wrong one, nothing is served; nor is a file the screen
        # does not show.
        base = "http://127.0.0.1:%d" % port
        for url in (base + "/", base + "/api/screen", base + "/?token=" + "0" * len(token)):
            status, _ = http("GET", url)
            if status != 403:
                raise Failure("%s answered %d without the token" % (url, status))
        status, _ = http("GET", base + "/file?token=%s&path=%s" % (token, urllib.parse.quote(
            "/System/Library/CoreServices/SystemVersion.plist")))
        if status != 403:
            raise Failure("a file the screen does not show was served (%d)" % status)

        driver_port = free_port()
        chromedriver = subprocess.Popen([CHROMEDRIVER, "--port=%d" % driver_port], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        driver = WebDriver(driver_port)
        wait_for("chromedriver", lambda: _ready(driver))
        driver.start(os.path.join(work, "profile"))
        driver.get(address)

        state = wait_for("the four tabs", lambda: (lambda s: s if s["tabs"] == TABS else None)(page_state(driver)))
        state = wait_for("the tab icons", lambda: (lambda s: s if all(s["icons"]) else None)(page_state(driver)))
        if state["selected"] != 0 or state["title"] != "Apps":
            raise Failure("the app did not start on the Apps tab: %r" % state)

        # On a device without a catalogue the Apps screen soon asks for the first search; the
        # person declines, then opens the Files tab.
        wait_for("the first-search prompt", lambda: page_state(driver)["alert"] == "Start search")
        driver.click(driver.elements("#modal-layer .alert button.cancel")[0])
        wait_for("the prompt to go", lambda: page_state(driver)["alert"] is None)
        driver.click(driver.elements("#tabs .tab")[1])
        state = wait_for("the Files tab", lambda: (lambda s: s if s["selected"] == 1 and s["title"] == "mobile" else None)(
            page_state(driver)))
        # The banner arrives a moment after start-up and sits at the bottom, below the tab bar.
        wait_for("the banner at the bottom", lambda: page_state(driver)["banner"])
        with open(os.path.join(args.out, "frontend-browser.png"), "wb") as f:
            f.write(driver.screenshot())
        print("the page shows %s; the Files tab opened %r" % (state["tabs"], state["title"]))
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
            raise Failure("velmora did not stop on Ctrl-C")
    if app.returncode != 0:
        raise Failure("velmora ended with status %d" % app.returncode)


def _ready(driver):
    try:
        status, raw = http("GET", driver.base + "/status", timeout=2)
        return status == 200 and json.loads(raw)["value"]["ready"]
    except (OSError, ValueError, KeyError):
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velmora", required=True)
    parser.add_argument("--libs", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for tool in (CHROMEDRIVER, CHROMIUM):
        if not os.access(tool, os.X_OK):
            print("missing %s (scripts/install-deps installs it)" % tool, file=sys.stderr)
            return 1
    work = tempfile.mkdtemp(prefix="velmora-browser-")
    try:
        run(args, work)
    except Failure as e:
        print("FAILED: %s" % e, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
