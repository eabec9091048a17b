"""Browser tests of the front end: the real velmora serves a device with --port, and headless
Chromium, driven through chromedriver (WebDriver over HTTP, standard library only), opens the page.

A test script is a run(args, work) function and this module's main:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    import browser

    def run(args, work):
        device = browser.make_demo_device(os.path.join(work, "device"), args.libs)  # or make_device
        with browser.FrontEnd(args, device, work) as page:
            page.wait_for("the prompt", lambda: page.state()["alert"] == "Start search")
            page.click_text("#modal-layer .alert button", "Cancel")
            ...  # page.state(), page.screen(), page.click_row(), page.type_into(), page.script()

    if __name__ == "__main__":
        sys.exit(browser.main(run))

and is added to CTest with velmora_browser_test(NAME SCRIPT) (tests/CMakeLists.txt), which passes
--velmora, --libs and --out (where screenshots and the app's log go; a failing test leaves a
screenshot there). Leaving the `with` block stops velmora with Ctrl-C and checks that it ended well.
browser.Page(args, work, address) is Chromium alone, for a test that serves a page itself.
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
# How long one wait lasts before the test fails. Browser tests run beside the whole test suite, so a
# machine may be slow for a while; a wait ends as soon as its condition holds, so a long limit costs
# a passing test nothing.
WAIT = 90
LONG_WAIT = 4 * WAIT   # for a whole search of a device
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PREFERENCES = "private/var/mobile/Library/Preferences/com.velmora.plus.plist"


class Failure(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def http(method, url, body=None, timeout=WAIT):
    """(status, body bytes); body is sent as JSON when it is not None."""
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(url, data=data, method=method, headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as response:
            return response.status, response.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()


def wait_for(what, check, seconds=WAIT):
    """Calls check until it answers something true, and returns that; fails after seconds."""
    deadline = time.time() + seconds
    last = None
    while time.time() < deadline:
        last = check()
        if last:
            return last
        time.sleep(0.1)
    raise Failure("timed out waiting for " + what + (" (last: %r)" % (last,) if last is not None else ""))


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
    return root


def make_demo_device(root, libs, *options):
    """The demo device of scripts/make-demo-device (options such as "--model", "iPad6,11")."""
    done = subprocess.run([os.path.join(SOURCE, "scripts/make-demo-device"), root, "--libs", libs, *options],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise Failure("make-demo-device failed:\n" + done.stdout[-2000:])
    return root


def set_preferences(root, **values):
    """Adds user defaults of the app to the device (AdsNoFill=True keeps interstitials away)."""
    path = os.path.join(root, PREFERENCES)
    current = {}
    if os.path.exists(path):
        with open(path, "rb") as f:
            current = plistlib.load(f)
    current.update(values)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        plistlib.dump(current, f)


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

    def ready(self):
        try:
            status, raw = http("GET", self.base + "/status", timeout=2)
            return status == 200 and json.loads(raw)["value"]["ready"]
        except (OSError, ValueError, KeyError):
            return False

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

    def clear(self, element):
        self.call("POST", self.s("/element/%s/clear" % element), {})

    def send_keys(self, element, text):
        self.call("POST", self.s("/element/%s/value" % element), {"text": text})

    def screenshot(self):
        return base64.b64decode(self.call("GET", self.s("/screenshot")))

    def quit(self):
        if self.session:
            try:
                self.call("DELETE", self.s(""))
            except Exception:
                pass
            self.session = None


# What the page draws, read from its elements (not from the model).
PAGE_STATE = """
    const texts = (css, root) => [...(root || document).querySelectorAll(css)].map(e => e.textContent);
    const alert = document.querySelector('#modal-layer .alert');
    const sheet = document.querySelector('#modal-layer .sheet');
    const tabs = [...document.querySelectorAll('#tabs .tab')];
    const button = (id) => { const b = document.querySelector(id);
                             return b.textContent ? {title: b.textContent, enabled: !b.disabled} : null; };
    return {
        title: document.querySelector('#title').textContent,
        left: button('#left'),
        right: button('#right'),
        tabs: tabs.map(t => (t.querySelector('.ttitle') || {}).textContent),
        selectedTab: tabs.findIndex(t => t.classList.contains('selected')),
        alert: alert ? alert.querySelector('h3').textContent : null,
        alertMessage: alert ? alert.querySelector('p').textContent : null,
        alertButtons: alert ? texts('button', alert) : [],
        sheet: sheet ? {title: (sheet.querySelector('.stitle') || {}).textContent || null, buttons: texts('button', sheet),
                        popover: sheet.classList.contains('popover')} : null,
        sections: texts('#content .section-title'),
        rows: texts('#content .row .text'),
        details: texts('#content .row .detail'),
        fields: [...document.querySelectorAll('#content input[type=text], #content input:not([type]), #content textarea')]
                .map(i => i.value),
        log: document.querySelector('#log').textContent.split('\\n').filter(l => l),
        error: document.querySelector('#error').textContent,
    };"""


class Page:
    """Chromium showing the page at address (a server of the test's own); the reading and touching
    helpers below. FrontEnd is the usual way in: it starts velmora and gives the address."""

    def __init__(self, args, work, address=None):
        self.args = args
        self.work = work
        self.address = address
        self.name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
        self.chromedriver = self.driver = None

    def __enter__(self):
        try:
            self._start_server()
            driver_port = free_port()
            self.chromedriver = subprocess.Popen([CHROMEDRIVER, "--port=%d" % driver_port],
                                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.driver = WebDriver(driver_port)
            wait_for("chromedriver", self.driver.ready)
            self.driver.start(os.path.join(self.work, "profile"))
            self.driver.get(self.address)
        except BaseException:
            self._stop(failed=True)
            raise
        return self

    def __exit__(self, kind, value, traceback):
        self._stop(failed=kind is not None)
        return False

    def _start_server(self):
        pass

    def _stop_server(self, failed):
        pass

    def _stop(self, failed):
        if self.driver:
            if failed:
                try:
                    self.save_screenshot("failed")
                except Exception:
                    pass
            self.driver.quit()
        if self.chromedriver:
            self.chromedriver.terminate()
            try:
                self.chromedriver.wait(WAIT)
            except subprocess.TimeoutExpired:
                self.chromedriver.kill()
                self.chromedriver.wait()
        self._stop_server(failed)

    # --- reading -----------------------------------------------------------------------------
    def script(self, source, *args):
        return self.driver.script(source, *args)

    def state(self):
        """What the page shows: title, left/right buttons, tabs, alert, sheet, rows, fields, log."""
        return self.driver.script(PAGE_STATE)

    def wait_for(self, what, check, seconds=WAIT):
        return wait_for(what, check, seconds)

    def wait_state(self, what, check, seconds=WAIT):
        """Waits until check(state) holds and returns that state."""
        return wait_for(what, lambda: (lambda s: s if check(s) else None)(self.state()), seconds)

    def save_screenshot(self, what):
        path = os.path.join(self.args.out, "%s-%s.png" % (self.name, what))
        with open(path, "wb") as f:
            f.write(self.driver.screenshot())
        return path

    # --- touching ----------------------------------------------------------------------------
    def click_text(self, css, text, times=1):
        """Clicks (JavaScript clicks, TIMES in a row) the first element matching css whose text is
        text; False when there is none yet. The page draws anew as the screen changes, so wrap it
        in wait_for."""
        return self.driver.script("""
            const e = [...document.querySelectorAll(arguments[0])].find(e => e.textContent.trim() === arguments[1]);
            if (!e) return false;
            for (let i = 0; i < arguments[2]; ++i) e.click();
            return true;""", css, text, times)

    def click_row(self, text, times=1):
        """Clicks the row whose text is text (twice in a row is a double tap)."""
        return self.driver.script("""
            const row = [...document.querySelectorAll('#content .row')].find(
                r => r.querySelector('.text') && r.querySelector('.text').textContent === arguments[0]);
            if (!row) return false;
            for (let i = 0; i < arguments[1]; ++i) row.click();
            return true;""", text, times)

    def click_detail(self, name):
        """Waits until the row whose text is name shows its detail button and clicks it."""
        wait_for("the detail button of " + name, lambda: self.driver.script("""
            const row = [...document.querySelectorAll('#content .row')].find(
                r => r.querySelector('.text') && r.querySelector('.text').textContent === arguments[0]);
            const info = row && row.querySelector('.info');
            if (info) info.click();
            return !!info;""", name))

    def tap(self, what, css, text, times=1):
        """Waits until the element is there and clicks it."""
        wait_for(what, lambda: self.click_text(css, text, times))

    def type_into(self, css, index, text, enter=False, leave=True):
        """Types text into the index-th element matching css as a person would: it selects what the
        input holds and types over it, then presses Enter or leaves the input (which sends the change;
        leave=False stays in it).
        The page may draw the input anew meanwhile (an earlier change came back): then it starts again."""
        for attempt in range(5):
            self.driver.script("const e = document.querySelectorAll(arguments[0])[arguments[1]]; e.focus(); e.select();",
                               css, index)
            try:
                self.driver.send_keys(self.driver.elements(css)[index], text + ("\ue007" if enter else ""))
                break
            except Failure as e:
                if "stale element" not in str(e) or attempt == 4:
                    raise
        if leave and not enter:
            self.driver.script("const e = document.querySelectorAll(arguments[0])[arguments[1]]; if (e) e.blur();",
                               css, index)

class FrontEnd(Page):
    """velmora serving DEVICE on a free port (extra: more options), and Chromium showing its page
    (see the top of the file). On leaving, velmora must end with expect_status (None: any)."""

    def __init__(self, args, device, work, extra=(), expect_status=0):
        super().__init__(args, work)
        self.device = device
        self.extra = list(extra)
        self.expect_status = expect_status
        self.log = os.path.join(args.out, self.name + "-app.log")
        self.app = None

    def _start_server(self):
        """velmora on a free port (another one when the port was taken in the meantime)."""
        for _ in range(3):
            self.port = free_port()
            self.app = subprocess.Popen([self.args.velmora, "--device", self.device, "--port", str(self.port)] + self.extra,
                                        stdout=subprocess.PIPE, stderr=open(self.log, "w"), text=True)
            line = self.app.stdout.readline()
            if line or self.app.wait(WAIT) != 1:
                break
        match = re.search(r"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))", line)
        if not match:
            raise Failure("velmora printed no address: %r" % line)
        self.address, self.token = match.group(1), match.group(3)
        if int(match.group(2)) != self.port:
            raise Failure("velmora listens on %s, not on the port asked for (%d)" % (match.group(2), self.port))
        self.base = "http://127.0.0.1:%d" % self.port

    def _stop_server(self, failed):
        if self.app and self.app.poll() is None:
            self.app.send_signal(signal.SIGINT)
            try:
                self.app.wait(WAIT)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
                if not failed:
                    raise Failure("velmora did not stop on Ctrl-C")
        if self.app and not failed and self.expect_status is not None and self.app.returncode != self.expect_status:
            raise Failure("velmora ended with status %d (log: %s)" % (self.app.returncode, self.log))

    def screen(self):
        """The app's screen model (the driver's `show`), as the page reads it."""
        status, raw = http("GET", self.base + "/api/screen?token=" + self.token)
        if status != 200:
            raise Failure("/api/screen answered %d" % status)
        return json.loads(raw)


def main(run):
    """Parses --velmora, --libs and --out, runs run(args, work) in a fresh folder, prints why it failed."""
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
