#!/usr/bin/python3
"""The page in a real browser: headless Chromium, driven through its WebDriver, against a loopback
server this test starts on 127.0.0.1 (the page's static folder with the headers scripts/web-serve.py
sends, its content security policy among them, plus the documents a case serves: a remote
configuration, a settings file). Every case fails on a content security policy violation.

    /usr/bin/python3 tests/browser/browser_test.py --site build/web [--program PATH] [-k NAME]

--program is the desktop program of the same sources: with it, the whole round's trace and a
picture are compared with the program's own headless run and --screenshot. Chromium is found on
PATH (chromium, chromium-browser) unless PC_CHROMIUM names it. Prints "N passed, N failed".
"""
import argparse
import base64
import functools
import http.server
import importlib.util
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
ROUND_SECONDS = 240  # wall time one autoplay round may take at most, on a slow machine


def load_web_serve():
    spec = importlib.util.spec_from_file_location(
        "web_serve", os.path.join(HERE, "..", "..", "scripts", "web-serve.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# The static host of the page, as scripts/web-serve.py serves it: its types and its headers.
WEB_SERVE = load_web_serve()
CSP_VIOLATIONS = []  # what the browser refused under the page's policy, in any case so far


# ---------------------------------------------------------------------------------------------
# The loopback server: the site's files, and per-case documents under their own paths.


class Served:
    """What the server answers besides the site's files: path -> (body bytes, ETag or None[,
    content type: JSON unless named])."""

    def __init__(self):
        self.documents = {}
        self.requests = []
        self.offline = False  # every request is dropped unanswered, as with no network
        self.lock = threading.Lock()
        # The studio's collector on the same origin: the batches posted to /v1/batch, each
        # answered with collector_status.
        self.batches = []
        self.collector_status = 200


class Handler(WEB_SERVE.StaticFiles):
    def __init__(self, *args, served=None, **kwargs):
        self.served = served
        super().__init__(*args, **kwargs)

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        with self.served.lock:
            self.served.requests.append((path, self.headers.get("If-None-Match")))
            document = self.served.documents.get(path)
            offline = self.served.offline
        if offline:
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if document is None:
            return super().do_GET()
        body, etag = document[:2]
        kind = document[2] if len(document) > 2 else "application/json"
        if body is None:
            self.send_error(404)
            return
        if etag and self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        if etag:
            self.send_header("ETag", etag)
        self.end_headers()
        self.wfile.write(body)


    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if self.path != "/v1/batch":
            self.send_error(404)
            return
        with self.served.lock:
            status = self.served.collector_status
            self.served.batches.append((status, json.loads(body)["events"]))
        answer = b'{"accepted": 1}'
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)


def start_server(site, served):
    handler = functools.partial(Handler, directory=site, served=served)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# ---------------------------------------------------------------------------------------------
# The browser.


def find_chromium():
    named = os.environ.get("PC_CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    raise SystemExit("browser tests: no Chromium found on PATH (set PC_CHROMIUM)")


class Browser:
    """One headless Chromium with a profile of its own (so its storage starts empty and lasts
    across reloads until close)."""

    def __init__(self, chromium, base, width=1280, height=720):
        self.base = base
        self.profile = tempfile.mkdtemp(prefix="pc-browser-")
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--autoplay-policy=user-gesture-required",
                     "--user-data-dir=" + self.profile,
                     "--window-size=%d,%d" % (width, height)):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses to run as root otherwise
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
        try:
            self.driver = webdriver.Chrome(service=Service(driver_path), options=options)
        except BaseException:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.driver.set_script_timeout(60)
        self.console = []  # (level, text) in order

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def before_each_page(self, script):
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})

    def drain(self):
        for entry in self.driver.get_log("browser"):
            text = console_text(entry["message"])
            self.console.append((entry["level"], text))
            if "Content Security Policy" in text:
                CSP_VIOLATIONS.append(text)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, what, condition, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.drain()
            value = self.js("return " + condition)
            if value:
                return value
            time.sleep(0.25)
        self.drain()
        raise AssertionError("timed out after %d s waiting for %s; console ends with:\n%s" % (
            seconds, what, "\n".join("  %s %s" % c for c in self.console[-15:])))

    def open(self, url, until="window.pocketClinic && window.pocketClinic.exitCode !== null",
             seconds=ROUND_SECONDS):
        self.console = []
        self.driver.get(url)
        self.wait(until, until, seconds)
        self.drain()

    def wait_trace(self, what, predicate, seconds):
        """Waits for a trace line on the console that `predicate` accepts."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.drain()
            for line in self.trace():
                if predicate(line):
                    return line
            time.sleep(0.2)
        raise AssertionError("timed out after %d s waiting for %s" % (seconds, what))

    def tap(self, x, y):
        """A mouse click at (x, y) of a 1920x1080 canvas (y up, as the engine counts), through
        the browser's own pointer input."""
        from selenium.webdriver.common.action_chains import ActionChains
        canvas = self.driver.find_element("id", "canvas")
        box = self.js("const r = arguments[0].getBoundingClientRect();"
                      "return [r.width, r.height, arguments[0].width, arguments[0].height];", canvas)
        scale = min(box[0] / box[2], box[1] / box[3])
        left, top = (box[0] - box[2] * scale) / 2, (box[1] - box[3] * scale) / 2
        cx, cy = left + x * scale, top + (box[3] - y) * scale
        ActionChains(self.driver).move_to_element_with_offset(
            canvas, int(round(cx - box[0] / 2)), int(round(cy - box[1] / 2))).click().perform()

    def stored(self):
        """The store of a test visit: its throw-away folder is the tab's own storage."""
        return json.loads(self.js("return sessionStorage.getItem('pocket-clinic.store')") or "{}")

    def console_has(self, words):
        return any(words in text for _, text in self.console)

    def wait_console(self, words, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.drain()
            if self.console_has(words):
                return
            time.sleep(0.1)
        raise AssertionError("timed out after %d s waiting for %r on the console; it ends with:\n%s"
                             % (seconds, words, "\n".join("  %s %s" % c for c in self.console[-15:])))

    def kept(self):
        """Everything the browser keeps for the page's origin (its local storage, and every record
        of every IndexedDB database), read from another page of the site that runs no game."""
        self.driver.get(self.base + "LICENSE-DejaVu.txt")
        text = self.driver.execute_async_script(KEPT_SCRIPT)
        expect(not text.startswith("error"), "the kept data cannot be read: %s" % text)
        return json.loads(text)

    def seed(self, records, store):
        """Puts records into the kept data folder's database, as the page keeps its files (and
        the store's item into the local storage), from a page of the site that runs no game."""
        self.driver.get(self.base + "LICENSE-DejaVu.txt")
        result = self.driver.execute_async_script(SEED_SCRIPT, records, store)
        expect(result == "ok", "the kept data cannot be written: %s" % result)


    def trace(self):
        lines = []
        # The page hands the trace to the console a frame at a time: one line of a message for
        # each line of the trace.
        for level, message in self.console:
            for text in message.split("\n"):
                if not text.startswith("{"):
                    continue
                try:
                    line = json.loads(text)
                except ValueError:
                    continue
                if isinstance(line, dict) and "ev" in line:
                    lines.append(line)
        return lines

# Reads every local storage item and IndexedDB record of the origin as JSON (bytes as text).
KEPT_SCRIPT = """
const done = arguments[arguments.length - 1];
const wait = (r) => new Promise((ok, no) => { r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
const plain = (v) => JSON.parse(JSON.stringify(v, function (k, x) {
  const raw = this[k];
  if (raw instanceof Date) return "date:" + raw.getTime();
  if (ArrayBuffer.isView(raw)) return "bytes:" + new TextDecoder().decode(raw);
  return x;
}));
(async () => {
  const out = { local: {}, databases: {} };
  for (let i = 0; i < localStorage.length; i++) out.local[localStorage.key(i)] = localStorage.getItem(localStorage.key(i));
  for (const { name } of await indexedDB.databases()) {
    const db = await wait(indexedDB.open(name));
    const records = {};
    for (const storeName of db.objectStoreNames) {
      const st = db.transaction(storeName).objectStore(storeName);
      const keys = await wait(st.getAllKeys());
      const values = await wait(st.getAll());
      keys.forEach((k, i) => (records[storeName + " " + k] = plain(values[i])));
    }
    db.close();
    out.databases[name] = records;
  }
  done(JSON.stringify(out));
})().catch((e) => done("error: " + e));
"""

# Writes records (path -> {"mode", "text"} for a file, or any other JSON value as it stands, for a
# damaged one) into the page's data folder database, and the store's item (if given).
SEED_SCRIPT = """
const [records, store, done] = arguments;
const wait = (r) => new Promise((ok, no) => { r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
(async () => {
  const open = indexedDB.open("/data", 21);
  open.onupgradeneeded = () => open.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp", { unique: false });
  const db = await wait(open);
  const tx = db.transaction("FILE_DATA", "readwrite");
  const st = tx.objectStore("FILE_DATA");
  for (const [path, r] of Object.entries(records)) {
    if (r && typeof r === "object" && "text" in r) {
      st.put({ timestamp: new Date(), mode: r.mode, contents: new TextEncoder().encode(r.text) }, path);
    } else {
      st.put(r, path);
    }
  }
  await new Promise((ok, no) => { tx.oncomplete = ok; tx.onabort = () => no(tx.error); });
  db.close();
  if (store !== null) localStorage.setItem("pocket-clinic.store", store);
  done("ok");
})().catch((e) => done("error: " + e));
"""



def console_text(message):
    """The logged text of a WebDriver console entry: 'URL LINE:COL "text"' for console calls."""
    parts = message.split(" ", 2)
    if len(parts) == 3 and parts[2][:1] == '"':
        try:
            return json.loads(parts[2])
        except ValueError:
            pass
    return message


# ---------------------------------------------------------------------------------------------
# Checks shared with the desktop's whole-app test.


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def check_whole_app_trace(trace, rounds):
    scenes, steps, warnings, consent, banner = [], [], [], [], []
    scale, opened, closed, close_pending = 1.0, 0, 0, False
    for line in trace:
        ev = line.get("ev")
        if ev == "scene":
            scenes.append(line["name"])
        if ev == "autoplay":
            steps.append(line["step"])
        if ev == "consent":
            consent.append(line["op"])
        if ev == "log" and line.get("level") == "warning":
            warnings.append(line["text"])
        if ev == "adsdk" and line.get("format") == "banner":
            banner.append(line["event"])
        if ev == "timescale":
            scale = line["value"]
            expect(not close_pending or scale == 1.0, "time stayed held after a full-screen ad")
            close_pending = False
        if ev == "adsdk" and line.get("format") in ("interstitial", "app-open", "rewarded"):
            if line.get("event") == "opened":
                opened += 1
                expect(scale == 0.0, "game time ran behind a full-screen ad: %s" % line)
            if line.get("event") == "closed":
                closed += 1
                close_pending = True
    one = ["5-PatientDetail", "6-MainGame", "7-EndScene"]
    expected = ["0-Logo", "0-EmptyScene", "1-PreLoading", "2-MainMenu", "4-CharacterSelection"]
    expected += one + one[0:0]
    for _ in range(rounds - 1):
        expected += one
    expected += ["2-MainMenu"]
    expect(scenes == expected, "scenes %s, not %s" % (scenes, expected))
    expect(steps[-2:] == ["menu: back key", "menu: quit, yes"], "the run ended with %s" % steps[-2:])
    expect(not warnings, "warnings in the trace: %s" % warnings[:3])
    expect(consent.count("form") == 1 and consent.count("answer") == 1,
           "consent operations %s" % consent)
    expect("loaded" in banner, "no banner loaded")
    expect(opened > 0 and opened == closed, "%d full-screen ads opened, %d closed" % (opened, closed))
    expect(scale == 1.0 and not close_pending, "game time held at the end")


def comparable(trace):
    """The trace as the fixed clock makes it, in its order: everything but the wall clock's own
    readings."""
    out = []
    for line in trace:
        line = dict(line)
        if line.get("ev") == "text" and line.get("node") == "FPSMonitor/FPSTXT":
            continue  # the frames-per-second display measures the wall clock
        out.append(json.dumps(line, sort_keys=True))
    return out


def native_run(program, args, work, env=None):
    data = os.path.join(work, "data")
    os.makedirs(data, exist_ok=True)
    env = dict(os.environ, XDG_DATA_HOME=work, **(env or {}))
    result = subprocess.run([program, "--data-dir", data] + args, cwd=work, env=env,
                            capture_output=True, text=True, timeout=300)
    expect(result.returncode == 0, "the desktop program failed: %s" % result.stderr[-2000:])
    return result


def native_trace(program, args, env=None):
    """The trace of the desktop program run with `args` in a folder of its own, line by line."""
    work = tempfile.mkdtemp(prefix="pc-native-")
    try:
        native_run(program, args + ["--trace", "trace.jsonl"], work, env)
        with open(os.path.join(work, "trace.jsonl")) as f:
            return [json.loads(line) for line in f if line.strip()]
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# A small PNG reader (8-bit RGB or RGBA, not interlaced), for the desktop's screenshot.


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    expect(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is no PNG" % path)
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunk = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            expect(depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG format")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += chunk
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        previous = line
    pixels = bytearray()
    for line in rows:
        if channels == 4:
            pixels += line
        else:
            for i in range(0, len(line), 3):
                pixels += line[i:i + 3] + b"\xff"
    return width, height, bytes(pixels)


# ---------------------------------------------------------------------------------------------
# The cases.


class Context:
    def __init__(self, args, base, served):
        self.args = args
        self.base = base
        self.served = served
        self.chromium = find_chromium()

    def browser(self):
        return Browser(self.chromium, self.base)

    def origin(self):
        return self.base.rstrip("/")

    def serve_settings(self, **changes):
        """Serves the site's settings file with `changes` in place of the shipped one."""
        with open(os.path.join(self.args.site, "settings.json")) as f:
            settings = json.load(f)
        settings.update(changes)
        self.served.documents["/settings.json"] = (json.dumps(settings).encode(), None)

    def shipped_settings(self):
        self.served.documents.pop("/settings.json", None)


def test_whole_round(ctx):
    """?autoplay&rounds=2&trace&trace-hashes plays from the logo through a treatment on each route
    and quits, at the page's own canvas: the trace is the desktop's (checked as its whole-app test
    checks it, and line for line, in order, against the desktop program's own headless run of the
    same command line on a screen of the canvas's size, with the scene state's digest alike after
    every frame), and the title tells the exit. Both read one calendar (the first run's date is
    in the store), in one time zone."""
    b = ctx.browser()
    try:
        start = time.monotonic()
        calendar = "1767225600"  # 2026-01-01 00:00 UTC
        b.driver.execute_cdp_cmd("Emulation.setTimezoneOverride", {"timezoneId": "UTC"})
        b.open(ctx.base + "?autoplay&rounds=2&patient=3&trace&trace-hashes&calendar=" + calendar)
        took = time.monotonic() - start
        expect(b.driver.title == "Pocket Clinic: exit 0", "title %r" % b.driver.title)
        trace = b.trace()
        check_whole_app_trace(trace, 2)
        steps = [l.get("step") for l in trace if l.get("ev") == "autoplay"]
        expect("put the plate under the microscope" in steps and
               "put the injection into the blood tube" in steps, "not both routes: %s" % steps)
        # The digest after every frame, one line each.
        hashed = [l["f"] for l in trace if l.get("ev") == "state"]
        expect(hashed == list(range(1, trace[-1]["f"] + 1)), "frames without their digest")
        # Nothing threw, and sound, never unlocked by a gesture here, complained of nothing.
        errors = [t for level, t in b.console if level == "SEVERE" and
                  ("Uncaught" in t or "Audio" in t or "page:" in t)]
        expect(not errors, "errors on the console: %s" % errors[:3])
        # A phone gives a page at most 256 MB: the program is built not to ask for more, and the
        # round played within it.
        _, most = wasm_memory_pages(os.path.join(ctx.args.site, "pocket-clinic.wasm"))
        expect(most is not None and most * 65536 <= 256 << 20, "memory may grow to %s pages" % most)
        used = b.js("return Module.HEAPU8.length")
        expect(used <= most * 65536, "the round used %d bytes" % used)
        print("  round played in %.1f s of wall time, %d trace lines, %d MB of memory" % (
            took, len(trace), used >> 20))
        if ctx.args.program:
            canvas = b.js("const c = document.querySelector('canvas'); return [c.width, c.height]")
            native = native_trace(ctx.args.program,
                                  ["--headless", "--autoplay", "--rounds", "2", "--patient", "3",
                                   "--trace-hashes", "--calendar", calendar,
                                   "--window", "%dx%d" % tuple(canvas)], {"TZ": "UTC"})
            ours, theirs = comparable(trace), comparable(native)
            for i, (a, n) in enumerate(zip(ours, theirs)):
                expect(a == n, "the traces part at line %d:\n  page:    %s\n  desktop: %s" % (i, a, n))
            expect(len(ours) == len(theirs), "page %d lines, desktop %d" % (len(ours), len(theirs)))
    finally:
        b.close()


def wasm_memory_pages(path):
    """The (initial, maximum) 64 KiB pages of the memory a WebAssembly file defines."""
    with open(path, "rb") as f:
        data = f.read()

    def leb(at):
        value = shift = 0
        while True:
            byte = data[at]
            at += 1
            value |= (byte & 127) << shift
            shift += 7
            if byte < 128:
                return value, at

    at = 8
    while at < len(data):
        kind = data[at]
        size, body = leb(at + 1)
        if kind == 5:
            _, at = leb(body)
            flags = data[at]
            initial, at = leb(at + 1)
            return initial, (leb(at)[0] if flags & 1 else None)
        at = body + size
    raise AssertionError("%s defines no memory" % path)


def test_reload_keeps_the_game(ctx):
    """The choices of one visit are there after a reload: the patient chosen on the carousel and
    the sound switched off in the menu's settings (the key-value store), and the consent answer
    (the data folder). These are test visits, so both live in the tab's throw-away folder, which
    lasts across the tab's reloads (the player's own are checked in test_addresses_keep_nothing)."""
    b = ctx.browser()
    try:
        b.open(ctx.base + "?autoplay&rounds=1&patient=5&consent=decline&trace")
        expect(b.driver.title == "Pocket Clinic: exit 0", "first visit: title %r" % b.driver.title)
        first = b.trace()
        expect(any(l.get("ev") == "consent" and l.get("op") == "form" for l in first),
               "the first visit showed no consent form")
        expect(b.stored().get("musicVolume") == {"int": 1}, "sound is not on at first")

        # A second visit played by hand, at the speed of play: tap to start, close the app-open
        # ad, then the settings button and the sound button of the menu.
        b.open(ctx.base + "?trace&window=1920x1080",
               until="window.pocketClinic && window.pocketClinic.frames > 0", seconds=30)
        to_the_settings_panel(b)
        b.tap(1830, 870)  # sound
        end = time.monotonic() + 10
        while b.stored().get("musicVolume") != {"int": 0} and time.monotonic() < end:
            time.sleep(0.2)
        expect(b.stored().get("musicVolume") == {"int": 0}, "the sound switch was not kept")

        # A reload without a patient: the autoplay goes to the stored one; nothing asked again.
        b.open(ctx.base + "?autoplay&rounds=1&trace")
        expect(b.driver.title == "Pocket Clinic: exit 0", "after reload: title %r" % b.driver.title)
        again = b.trace()
        expect(not any(l.get("ev") == "consent" and l.get("op") == "form" for l in again),
               "the consent form was shown again after the reload")
        stored = b.stored()
        expect(stored.get("CharacterSelected") == {"int": 5}, "stored patient %s" %
               stored.get("CharacterSelected"))
        # Had the store been lost, the first-run defaults would have switched the sound on again.
        expect(stored.get("musicVolume") == {"int": 0}, "sound after the reload: %s" %
               stored.get("musicVolume"))
        nexts = [l for l in again if l.get("ev") == "autoplay" and l.get("step") == "carousel: next"]
        # Told no patient, the autoplay walks the carousel to the stored one, from the first.
        expect(len(nexts) == 5, "the carousel was walked %d steps, not to the stored patient 5"
               % len(nexts))
    finally:
        b.close()


def canvas_pixels(b):
    """The canvas's width, height and RGBA bytes, read back from the page."""
    encoded = b.js("""
        const c = document.getElementById('canvas');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
        return [c.width, c.height, btoa(s)];""")
    return encoded[0], encoded[1], base64.b64decode(encoded[2])


FROZEN = "window.pocketClinic && window.pocketClinic.frozenAt !== null"


def test_same_picture(ctx):
    """A fixed moment drawn in the page is the picture the desktop program's --screenshot makes
    of that moment, within SDL's blending rounding: the canvas's own pixels are read back."""
    if not ctx.args.program:
        print("  skipped: no --program to compare with")
        return
    size, at = SAME_SIZE, SAME_AT
    b = ctx.browser()
    try:
        b.open(ctx.base + "?at=%g&window=%dx%d" % (at, size[0], size[1]), until=FROZEN,
               seconds=120)
        b.wait("a drawn frame", "window.pocketClinic.frames > 0", 10)
        width, height, page_pixels = canvas_pixels(b)
    finally:
        b.close()
    expect((width, height) == size, "canvas %dx%d" % (width, height))
    expect_desktop_picture(ctx, size, at, page_pixels)


def expect_desktop_picture(ctx, size, at, page_pixels, env=None):
    """The page's picture is the desktop's --screenshot of the same moment at the same size (run
    with `env`), within SDL's blending rounding."""
    work = tempfile.mkdtemp(prefix="pc-native-")
    try:
        native_run(ctx.args.program, ["--screenshot", "shot.png", "--at", "%g" % at, "--window",
                                      "%dx%d" % size], work, env)
        w, h, native_pixels = read_png(os.path.join(work, "shot.png"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    expect((w, h) == size, "the desktop's picture is %dx%d" % (w, h))
    # The tolerance: SDL blends with vector instructions on the desktop's x86 and with its portable
    # C code in WebAssembly, and the two round a blended channel differently, by at most a few
    # levels. Everything else (layout, text, which frame) must agree, so: no channel more than
    # kBlendRounding levels apart, and only the odd pixel more than one level apart.
    blend_rounding, far_share = 3, 0.02
    worst, far = 0, 0
    for i in range(0, len(native_pixels), 4):
        d = max(abs(native_pixels[i + k] - page_pixels[i + k]) for k in range(3))
        worst = max(worst, d)
        far += d > 1
    if (worst > blend_rounding or far > far_share * w * h) and ctx.args.keep_pictures:
        with open(os.path.join(ctx.args.keep_pictures, "page.rgba"), "wb") as f:
            f.write(page_pixels)
    expect(worst <= blend_rounding, "a channel is %d levels off the desktop's picture" % worst)
    expect(far <= far_share * w * h, "%d of %d pixels are more than one level off" % (far, w * h))
    print("  at most %d levels apart, %d pixels more than one level" % (worst, far))


def test_fills_a_phone_screen(ctx):
    """On a landscape phone (844 x 390, 19.5:9, in Chromium's mobile emulation) the game fills the
    screen to every edge, the very picture the desktop draws in a window of that shape (where the
    screen-shape tests hold every control to the screen and clear of the banner). With a notch's
    safe-area insets the controls move in out of them: only the backgrounds go on under them."""
    width, height, at, inset = 844, 390, 14.5, 44
    b = ctx.browser()
    try:
        b.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": True})
        b.open(ctx.base + "?at=%g" % at, until=FROZEN, seconds=120)
        b.wait("a drawn frame", "window.pocketClinic.frames > 0", 10)
        w, h, plain = canvas_pixels(b)
        expect((w, h) == (width, height), "the canvas is %dx%d, not the screen's" % (w, h))

        def rgb(pixels, x, y):
            i = (y * w + x) * 4
            return tuple(pixels[i:i + 3])

        edges = [(x, y) for x in range(w) for y in (0, h - 1)] + \
                [(x, y) for y in range(h) for x in (0, w - 1)]
        bars = sum(rgb(plain, x, y) == (0, 0, 0) for x, y in edges)
        expect(bars == 0, "%d pixels along the edges are bars" % bars)

        # The rows of the strip along the right edge that are not one colour: a control, or part
        # of a picture other than a background's stretched edge.
        def busy_rows(pixels):
            rows = 0
            for y in range(h):
                row = [rgb(pixels, x, y) for x in range(w - inset, w)]
                rows += any(max(abs(a - b) for a, b in zip(p, row[0])) > 2 for p in row)
            return rows

        expect(busy_rows(plain) > 0, "no control near the right edge to move in")
        try:
            b.driver.execute_cdp_cmd("Emulation.setSafeAreaInsetsOverride", {
                "insets": {"top": 0, "left": inset, "bottom": 0, "right": inset}})
        except Exception as e:  # an older Chromium: the insets cannot be emulated
            print("  no safe-area emulation here: %s" % str(e).splitlines()[0])
            notched = None
        else:
            b.open(ctx.base + "?at=%g" % at, until=FROZEN, seconds=120)
            b.wait("a drawn frame", "window.pocketClinic.frames > 0", 10)
            shares = b.js("return Module.pcSafeInsets()")
            expect(abs(shares[2] * width - inset) < 0.5, "the page read the insets as %s" % shares)
            _, _, notched = canvas_pixels(b)
    finally:
        b.close()
    if notched is not None:
        expect(busy_rows(notched) == 0, "%d rows of the notch's strip show more than background"
               % busy_rows(notched))
    if ctx.args.program:
        expect_desktop_picture(ctx, (width, height), at, plain)


SAME_SIZE, SAME_AT = (640, 360), 14.5
FONTS = {"ar": "NotoSansArabic-Game.ttf", "hi": "NotoSansDevanagari-Game.ttf",
         "zh_CN": "NotoSansSC-Game.otf"}


def test_languages(ctx):
    """The page speaks the browser's language on a player's visit and a test visit's lang=, with
    the words drawn as the desktop draws them in that language (Arabic joined right to left,
    Hindi's Devanagari, Chinese in its CFF font); each fetches its script's font, and no other,
    only then."""
    def fonts_asked(since):
        with ctx.served.lock:
            return sorted({r[0].rsplit("/", 1)[1] for r in ctx.served.requests[since:]
                           if r[0].startswith("/fonts/")})

    # A player's visit follows navigator.languages; the first the game speaks wins.
    b = ctx.browser()
    try:
        b.before_each_page("Object.defineProperty(navigator, 'languages', "
                           "{get: () => ['sw-KE', 'ar-EG', 'en-US']});")
        since = len(ctx.served.requests)
        b.open(ctx.base, until="window.pocketClinic && window.pocketClinic.frames > 0", seconds=30)
        b.wait_console("the game speaks 'ar'", 20)
        b.wait("the Arabic font", "window.pocketClinic.fontsLoaded.length > 0", 20)
        expect(fonts_asked(since) == [FONTS["ar"]], "fonts fetched: %s" % fonts_asked(since))
    finally:
        b.close()
    if not ctx.args.program:
        print("  skipped the pictures: no --program to compare with")
        return
    # A test visit's words follow lang= alone, whatever the browser's languages.
    for language in ("ar", "hi", "zh_CN"):
        b = ctx.browser()
        try:
            b.before_each_page("Object.defineProperty(navigator, 'languages', "
                               "{get: () => ['hi-IN']});")
            since = len(ctx.served.requests)
            b.open(ctx.base + "?lang=%s&at=%g&window=%dx%d" % (language, SAME_AT, *SAME_SIZE),
                   until=FROZEN, seconds=120)
            b.wait("the font", "window.pocketClinic.fontsLoaded.length > 0", 20)
            drawn = b.js("return window.pocketClinic.frames")
            b.wait("frames with the font", "window.pocketClinic.frames > %d" % (drawn + 2), 10)
            expect(fonts_asked(since) == [FONTS[language]],
                   "%s: fonts fetched: %s" % (language, fonts_asked(since)))
            _, _, page_pixels = canvas_pixels(b)
        finally:
            b.close()
        expect_desktop_picture(ctx, SAME_SIZE, SAME_AT, page_pixels, {"LANGUAGE": language})


def test_remote_values_reach_the_game(ctx):
    """A remote configuration served on loopback is fetched, activated and used: with the banner
    switched off remotely, no banner is asked for. The answer lands on the frame after its request,
    as on the desktop's fixed clock, however long the fetch takes, so the first banner request
    never goes out on the defaults."""
    doc = json.dumps({"show_banner_ad": False, "show_mrec_ad": False}).encode()
    ctx.served.documents["/remote/config.json"] = (doc, '"rc-1"')
    ctx.serve_settings(remoteConfigAllowedOrigins=[ctx.origin()])
    b = ctx.browser()
    try:
        url = ctx.base.rstrip("/") + "/remote/config.json"
        b.open(ctx.base + "?autoplay&rounds=1&trace&remote-config=" + url)
        expect(b.driver.title == "Pocket Clinic: exit 0", "title %r" % b.driver.title)
        trace = b.trace()
        fetches = [l for l in trace if l.get("ev") == "remoteconfig" and l.get("op") == "fetch"]
        expect(fetches and fetches[0]["status"] == "Success" and "show_banner_ad" in fetches[0]["keys"],
               "remote configuration fetches: %s" % fetches)
        loads = [l for l in trace if l.get("ev") == "adsdk" and l.get("format") == "banner"
                 and l.get("event") == "loaded"]
        expect(not loads, "a banner loaded although the served configuration switched it off")
        with ctx.served.lock:
            asked = [r for r in ctx.served.requests if r[0] == "/remote/config.json"]
        expect(asked, "the page never asked the loopback server")
        if ctx.args.program:
            native = native_trace(ctx.args.program, ["--headless", "--autoplay", "--rounds", "1",
                                                     "--remote-config", url])
            moments = lambda t: [(l["f"], l.get("op")) for l in t if l.get("ev") == "remoteconfig"]
            expect(moments(trace) == moments(native),
                   "the remote configuration's steps by frame: page %s, desktop %s" % (
                       moments(trace), moments(native)))
    finally:
        b.close()
        ctx.served.documents.pop("/remote/config.json", None)
        ctx.shipped_settings()


def test_remote_config_rules(ctx):
    """The desktop's rules hold for the page's fetch: a document over the body cap is a failed
    fetch and the game goes on with its defaults; a plain-http address that is not this machine
    is refused before anything is sent, and the page says so."""
    ctx.served.documents["/remote/big.json"] = (
        json.dumps({"cross_promo_game_id": "x" * (300 * 1024)}).encode(), None)
    ctx.serve_settings(remoteConfigAllowedOrigins=[ctx.origin()])
    b = ctx.browser()
    try:
        url = ctx.base.rstrip("/") + "/remote/big.json"
        b.open(ctx.base + "?trace&remote-config=" + url,
               until="window.pocketClinic && window.pocketClinic.frames > 0", seconds=30)
        end = time.monotonic() + 30
        fetches = []
        while not fetches and time.monotonic() < end:
            time.sleep(0.5)
            b.drain()
            fetches = [l for l in b.trace() if l.get("ev") == "remoteconfig" and l.get("op") == "fetch"]
        expect(fetches and fetches[0]["status"] == "Failure" and "over" in fetches[0].get("error", ""),
               "an oversized document: %s" % fetches)
        expect(b.js("return window.pocketClinic.exitCode") is None, "the game stopped")

        b.open(ctx.base + "?remote-config=http://pocket-clinic.example/config.json")
        expect(b.driver.title == "Pocket Clinic: exit 2", "title %r" % b.driver.title)
        text = b.js("return document.getElementById('ended').textContent")
        expect("refused" in text and "loopback" in text, "the page shows %r" % text)
    finally:
        b.close()
        ctx.served.documents.pop("/remote/big.json", None)
        ctx.shipped_settings()


def shown(node):
    """A trace line that switches `node` on."""
    return lambda l: l.get("ev") == "active" and l.get("node") == node and l.get("on")


def to_the_settings_panel(b):
    """By hand, at the speed of play, from the logo of a 1920 x 1080 canvas with the consent form
    already answered: tap to start, close the app-open ad, then the menu's settings button, until
    its buttons have slid out."""
    b.wait_trace("the tap button", shown("canvas/TapBttn"), 30)
    b.tap(960, 220)
    b.wait_trace("the app-open ad's close button", shown("LocalAd/closeButton"), 40)
    b.tap(1830, 990)
    b.wait_trace("the menu", lambda l: l.get("ev") == "scene" and l.get("name") == "2-MainMenu",
                 20)
    b.wait_trace("the ad gone", lambda l: l.get("ev") == "active" and
                 l.get("node") == "LocalAd/closeButton" and not l.get("on"), 20)
    time.sleep(0.5)
    b.tap(1830, 990)  # settings
    b.wait_trace("the panel out", lambda l: l.get("ev") == "clip" and
                 l.get("clip") == "SoundDownAnim", 10)
    time.sleep(0.6)


def test_sound_starts_with_the_first_tap(ctx):
    """Before any gesture the page has no sound output and nothing complains; the first tap opens
    it, the browser lets it run, and the game goes on sounding without an error."""
    from selenium.webdriver.common.action_chains import ActionChains
    b = ctx.browser()
    try:
        b.open(ctx.base, until="window.pocketClinic && window.pocketClinic.frames > 5", seconds=30)
        expect(not b.js("return !!(Module.SDL2 && Module.SDL2.audioContext)"),
               "a sound output was opened before any gesture")
        canvas = b.driver.find_element("id", "canvas")
        ActionChains(b.driver).move_to_element_with_offset(canvas, 5, 5).click().perform()
        b.wait("the sound output running",
               "Module.SDL2 && Module.SDL2.audioContext && "
               "Module.SDL2.audioContext.state === 'running'", 10)
        time.sleep(1.0)  # a second of sound: the output's callbacks run
        b.drain()
        errors = [t for level, t in b.console if level == "SEVERE" and
                  ("Uncaught" in t or "Audio" in t)]
        expect(not errors, "errors on the console: %s" % errors[:3])
    finally:
        b.close()


def test_links(ctx):
    """In family mode the autoplay asks for the privacy page through the parental gate: a good
    link opens in a new tab; a hostile one in the settings file stops the start, naming the key,
    and nothing opens."""
    with open(os.path.join(ctx.args.site, "settings.json")) as f:
        settings = json.load(f)
    hostile = "javascript:alert(document.cookie)//https://pocket-clinic.example/"
    cases = [
        ("a good link", settings["privacyPolicyLinks"], True),
        ("a hostile link", [hostile] * len(settings["privacyPolicyLinks"]), False),
    ]
    for name, links, opens in cases:
        served = dict(settings, privacyPolicyLinks=links)
        ctx.served.documents["/settings.json"] = (json.dumps(served).encode(), None)
        b = ctx.browser()
        try:
            b.before_each_page("window.__opened = []; window.open = function (u) {"
                               " window.__opened.push(String(u)); return null; };")
            b.open(ctx.base + "?autoplay&rounds=1&family-mode&trace")
            opened = b.js("return window.__opened")
            if opens:
                expect(len(opened) == 1 and opened[0] in links, "%s: opened %s" % (name, opened))
            else:
                expect(opened == [], "%s: the browser was asked to open %s" % (name, opened))
                # The settings' links are checked when they are read, as on the desktop.
                expect(b.driver.title == "Pocket Clinic: exit 2", "%s: title %r" % (name, b.driver.title))
                text = b.js("return document.getElementById('ended').textContent")
                expect("privacyPolicyLinks" in text and "javascript" in text,
                       "%s: the page shows %r" % (name, text))
        finally:
            b.close()
            ctx.served.documents.pop("/settings.json", None)


def test_page_sends_to_the_collector(ctx):
    """With a collector in the settings the page sends every event it logs, in order, through
    fetch and at its end through the beacon; while the collector fails the events wait with the
    visit's kept data, and the next visit sends them under the same ids."""
    with open(os.path.join(ctx.args.site, "settings.json")) as f:
        settings = json.load(f)
    settings["collectorUrl"] = ctx.base + "v1/batch"
    ctx.served.documents["/settings.json"] = (json.dumps(settings).encode(), None)

    def taken(status=200):
        """Every event of the batches answered with `status`, each id once, in order."""
        seen, events = set(), []
        with ctx.served.lock:
            batches = list(ctx.served.batches)
        for answered, batch in batches:
            for e in batch:
                if answered == status and e["id"] not in seen:
                    seen.add(e["id"])
                    events.append(e)
        return events

    def logged(trace):
        return [(t["event"], t["params"]) for t in trace if t.get("ev") == "analytics"]

    b = ctx.browser()
    try:
        ctx.served.batches.clear()
        ctx.served.collector_status = 200
        b.open(ctx.base + "?autoplay&rounds=1&trace")
        expect(b.driver.title == "Pocket Clinic: exit 0", "title %r" % b.driver.title)
        events = logged(b.trace())
        expect(events, "the run logged no event")
        deadline = time.monotonic() + 10
        while len(taken()) < len(events) and time.monotonic() < deadline:
            time.sleep(0.05)
        got = taken()
        expect([(e["name"], e["params"]) for e in got] == events,
               "the collector got %s, the page logged %s" % (got, events))
        # Before the consent answer an event carries only its name, parameter, version and day:
        # the first visit's logo screen, shown before the consent form.
        unanswered = [e for e in got if "session" not in e]
        expect([(e["name"], e["params"]) for e in unanswered] ==
               [("screen_view", {"screen": "0-Logo"})] and
               all("platform" not in e and "ts" not in e and "seq" not in e for e in unanswered),
               "events without their session: %s" % unanswered)
        expect(all(e.get("session") == 1 and e.get("platform") == "web" for e in got
                   if e not in unanswered), "events without their session: %s" % got[:2])

        # The last events of a visit may have gone only with the beacon, which no answer
        # acknowledges: they stay queued, and the collector keeps them once by their ids.
        first_ids = {e["id"] for e in got}

        # The collector down: the next visit's events wait with its kept data (a test visit's is
        # the tab's own storage) ...
        ctx.served.collector_status = 503
        ctx.served.batches.clear()
        b.open(ctx.base + "?autoplay&rounds=1&trace")
        second = logged(b.trace())
        # A test visit keeps its data in the tab's own storage.
        kept = [json.loads(body) for _, body in json.loads(b.js(
            "return sessionStorage.getItem('pocket-clinic.analytics-queue')"))["events"]]
        kept = [e for e in kept if e["id"] not in first_ids]
        expect([e["name"] for e in kept] == [n for n, _ in second],
               "the queue kept by the visit holds %s" % kept)
        expect(b.js("return localStorage.getItem('pocket-clinic.analytics-queue')") is None,
               "a test visit's queue went into the player's kept data")
        tried = [e for e in taken(503) if e["id"] not in first_ids]
        expect(tried, "nothing was tried while the collector was down")
        # ... and the visit after sends them first, with the ids they were tried with.
        ctx.served.collector_status = 200
        b.open(ctx.base + "?autoplay&rounds=1&trace")
        third = logged(b.trace())
        deadline = time.monotonic() + 10
        while len(taken()) < len(second) + len(third) and time.monotonic() < deadline:
            time.sleep(0.05)
        got = [e for e in taken() if e["id"] not in first_ids]
        expect([(e["name"], e["params"]) for e in got] == second + third,
               "after the outage the collector got %s" % [e["name"] for e in got])
        expect([e["id"] for e in got[:len(tried)]] == [e["id"] for e in tried],
               "the events were sent again under other ids")
    finally:
        b.close()
        ctx.served.documents.pop("/settings.json", None)
        ctx.served.collector_status = 200


def test_error_page(ctx):
    """When the browser has no WebAssembly, or a file of the game fails (missing, blocked by the
    browser, sent as the wrong type, no memory for the program), the page says in words what
    failed and what to try, and the game does not start."""
    no_memory = ("WebAssembly.instantiate = () => Promise.reject(new RangeError("
                 "'WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new "
                 "instance'));")
    cases = [
        # (name, script before the page, served in place, blocked, words on the page)
        ("no WebAssembly", "delete window.WebAssembly;", {}, None, ["no WebAssembly"]),
        ("the program's script missing", "", {"/pocket-clinic.js": (None, None)}, None,
         ["pocket-clinic.js cannot be loaded", "reload"]),
        ("the program missing", "", {"/pocket-clinic.wasm": (None, None)}, None,
         ["pocket-clinic.wasm is missing", "HTTP 404", "Reload"]),
        ("the fonts blocked", "", {}, "*pocket-clinic.data",
         ["pocket-clinic.data cannot be loaded", "blocked", "Check the connection"]),
        ("the program sent as a page", "", {"/pocket-clinic.wasm": (b"<html></html>", None,
                                                                 "text/html")}, None,
         ["pocket-clinic.wasm came as 'text/html'", "application/wasm"]),
        ("the settings sent as a page", "", {"/settings.json": (b"<html></html>", None,
                                                             "text/html")}, None,
         ["settings.json came as 'text/html'"]),
        ("no memory for the program", no_memory, {}, None,
         ["not enough free memory", "Close other apps"]),
    ]
    for name, script, documents, blocked, words in cases:
        ctx.served.documents.update(documents)
        b = ctx.browser()
        try:
            if script:
                b.before_each_page(script)
            if blocked:
                b.driver.execute_cdp_cmd("Network.enable", {})
                b.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": [blocked]})
            b.open(ctx.base, until="window.pocketClinic && window.pocketClinic.error", seconds=30)
            text = b.js("return document.getElementById('status').textContent")
            for word in words:
                expect(word in text, "%s: the page shows %r" % (name, text))
            expect(b.js("return window.pocketClinic.frames") == 0, "%s: the game started" % name)
        finally:
            b.close()
            for path in documents:
                ctx.served.documents.pop(path, None)


def test_loading_shows_the_bytes(ctx):
    """On a slow network the page shows at once a bar and the bytes loaded so far, rising, before
    the program runs; the files are asked for together, the settings with the program."""
    b = ctx.browser()
    try:
        b.driver.execute_cdp_cmd("Network.enable", {})
        b.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 40, "downloadThroughput": 1_000_000,
            "uploadThroughput": 1_000_000})
        with ctx.served.lock:
            asked = len(ctx.served.requests)
        b.driver.get(ctx.base)
        seen = []
        end = time.monotonic() + 30
        while time.monotonic() < end:
            state = b.js("const p = document.getElementById('progress');"
                         "const t = document.getElementById('progress-text');"
                         "return [window.pocketClinic.bytesLoaded || 0, !!p && p.offsetWidth > 0,"
                         " t ? t.textContent : '', window.pocketClinic.frames, typeof Module.asm,"
                         " performance.now()];")
            if state[3] > 0:
                break
            seen.append(state)
            time.sleep(0.1)
        expect(seen and seen[0][1], "no bar drawn at the start: %s" % seen[:1])
        loading = [s for s in seen if s[0] > 0 and s[4] == "undefined"]
        expect(len(set(s[0] for s in loading)) >= 3,
               "the bytes loaded did not rise before the program ran: %s" % seen[:20])
        expect(all(" MB" in s[2] for s in loading), "the bytes were not shown: %s" % loading[:3])
        b.wait("the first frame", "window.pocketClinic.frames > 0", 60)
        with ctx.served.lock:
            order = [r[0] for r in ctx.served.requests[asked:]]
        wasm_at = order.index("/pocket-clinic.wasm")
        expect("/settings.json" in order[:wasm_at + 3] and "/pocket-clinic.data" in
               order[:wasm_at + 3], "the files were not asked for together: %s" % order)
    finally:
        b.close()


CONSENT_FORM = "consent: the consent form is shown"
CONSENT_GIVEN = "Consent allows ad requests"  # consent was answered or kept
UNKNOWN_PARAMETERS = "not the game's and"


def plain_visit(b, url, expect_form):
    """A player's visit: the consent form is shown, or (with an answer kept) the game goes on to
    ask for ads without it."""
    b.open(url, until="window.pocketClinic && window.pocketClinic.frames > 0", seconds=30)
    b.wait_console(CONSENT_FORM if expect_form else CONSENT_GIVEN, 20)
    expect(b.console_has(CONSENT_FORM) == expect_form,
           "the consent form was%s shown" % ("" if b.console_has(CONSENT_FORM) else " not"))


def test_addresses_keep_nothing(ctx):
    """No address changes what a later plain visit finds: each crafted address (a configuration
    on another site, one on the page's own site, autoplay answering consent, each test flag) runs,
    and the browser's kept data is byte for byte what the player's own visit left; a configuration
    on another site is never asked for; the next plain visit shows the consent form again and asks
    for no configuration; parameters that are not the game's are named on one console line."""
    foreign_served = Served()
    foreign = start_server(ctx.args.site, foreign_served)
    foreign_base = "http://127.0.0.1:%d/" % foreign.server_address[1]
    doc = lambda site: json.dumps({"show_banner_ad": False, "cross_promo_game_image":
                                   site + "promo.png", "cross_promo_game_id": site + "game"}).encode()
    ctx.served.documents["/remote/config.json"] = (doc(ctx.base), None)
    foreign_served.documents["/remote/config.json"] = (doc(foreign_base), None)
    ctx.serve_settings(remoteConfigAllowedOrigins=[ctx.origin()])
    own_config = ctx.base + "remote/config.json"
    asked_own = lambda: [r for r in ctx.served.requests if r[0] == "/remote/config.json"]
    running = "window.pocketClinic && window.pocketClinic.frames > 0"
    frozen = "window.pocketClinic && window.pocketClinic.frozenAt !== null"
    cases = [
        # (name, address, what shows it is under way on the console or in the page)
        ("another site's configuration", "?remote-config=" + foreign_base + "remote/config.json",
         ("console", "is refused")),
        ("the page's own site's configuration", "?remote-config=" + own_config,
         ("requested", None)),
        ("autoplay answering consent", "?autoplay&rounds=1&consent=accept",
         ("console", "the player answered 'consent'")),
        ("a consent answer and a patient without autoplay", "?consent=decline&patient=4",
         ("page", "window.pocketClinic && window.pocketClinic.exitCode === 2")),
        ("a consent answer and a patient", "?autoplay&consent=decline&patient=4",
         ("page", running)),
        ("trace", "?trace", ("page", running)),
        ("a fixed moment", "?at=2", ("page", frozen)),
        ("a fixed canvas", "?window=640x360", ("page", running)),
        ("a gate seed", "?gate-seed=7", ("page", running)),
        ("realtime", "?realtime", ("page", running)),
    ]
    b = ctx.browser()
    try:
        plain_visit(b, ctx.base, expect_form=True)
        time.sleep(1.2)  # the data folder is written once a second
        before = b.kept()
        expect(before["local"].get("pocket-clinic.store"), "the plain visit kept no store")
        expect("/data" in before["databases"], "the plain visit keeps no data folder")
        for name, address, (kind, what) in cases:
            asked = len(asked_own())
            b.open(ctx.base + address, until="window.pocketClinic", seconds=30)
            if kind == "console":
                b.wait_console(what, 30)
            elif kind == "page":
                b.wait(what, what, 30)
            else:
                end = time.monotonic() + 30
                while len(asked_own()) == asked and time.monotonic() < end:
                    time.sleep(0.1)
                expect(len(asked_own()) > asked, "%s: the allowed configuration was not asked for"
                       % name)
            time.sleep(1.2)
            b.drain()
            expect(b.js("return window.pocketClinic.error") is None, "%s: the page failed" % name)
            expect(b.console_has("a test visit: it plays on a throw-away data folder"),
                   "%s: not played as a test visit" % name)
            after = b.kept()
            expect(after == before, "%s: the kept data changed:\n  before %s\n  after  %s" % (
                name, json.dumps(before)[:600], json.dumps(after)[:600]))
        expect(not foreign_served.requests, "another site was asked: %s" % foreign_served.requests)

        asked = len(asked_own())
        plain_visit(b, ctx.base, expect_form=True)
        time.sleep(1.2)
        expect(len(asked_own()) == asked, "a plain visit asked for the address's configuration")
        expect(b.js("return document.getElementById('notice').hidden"), "a notice on a plain visit")

        plain_visit(b, ctx.base + "?utm_source=mail&fbclid=x1", expect_form=True)
        lines = [t for _, t in b.console if UNKNOWN_PARAMETERS in t]
        expect(len(lines) == 1 and "'utm_source'" in lines[0] and "'fbclid'" in lines[0],
               "the parameters that are not the game's: %s" % lines)
        expect(not b.console_has("throw-away"), "unknown parameters made a test visit")

        # The page runs under its policy, the one a host is asked to send (less the framing rule,
        # which only a header can carry): an inline script put into it does not run.
        meta = b.js("return document.querySelector('meta[http-equiv=Content-Security-Policy]')"
                    ".content")
        expect(meta + "; frame-ancestors 'none'" == WEB_SERVE.CONTENT_SECURITY_POLICY,
               "the page's policy %r is not the served one" % meta)
        # Nor do its scripts turn text into code anywhere, on paths these cases take or not.
        for name in ("page.js", "pocket-clinic.js"):
            with open(os.path.join(ctx.args.site, name)) as f:
                found = re.findall(r"(?<![\w.$])eval\(|new Function\(", f.read())
            expect(not found, "%s turns text into code: %s" % (name, found[:3]))
        b.js("const s = document.createElement('script'); s.textContent = 'window.__inline = 1';"
             "document.body.appendChild(s);")
        expect(b.js("return window.__inline") is None, "an inline script ran in the page")
        b.drain()
        expect(any("inline script" in v for v in CSP_VIOLATIONS), "no violation reported")
        CSP_VIOLATIONS[:] = [v for v in CSP_VIOLATIONS if "inline script" not in v]
    finally:
        b.close()
        foreign.shutdown()
        ctx.served.documents.pop("/remote/config.json", None)
        ctx.shipped_settings()


def test_damaged_saved_file(ctx):
    """One damaged record among the browser's saved files (and one damaged value in the store)
    costs only itself: a kept consent answer is still read (no form), the good store values stand,
    and the damaged record is set aside, not lost."""
    b = ctx.browser()
    try:
        # The game's own files, made by a test visit in its throw-away folder.
        b.open(ctx.base + "?autoplay&rounds=1&consent=accept", until="window.pocketClinic",
               seconds=30)
        b.wait_console("the player answered 'consent'", 30)
        time.sleep(1.2)
        folder = json.loads(b.js("return sessionStorage.getItem('pocket-clinic.test-data')"))
        store = json.loads(b.js("return sessionStorage.getItem('pocket-clinic.store')"))
        consent = [p for p in folder if "consent" in p]
        expect(consent, "the test visit kept no consent answer: %s" % list(folder))
        records = {p: {"mode": folder[p]["mode"], "text": base64.b64decode(
            folder[p]["contents"]).decode()} for p in consent}
        records["/data/a-broken.json"] = "not a saved file"
        records["/data/z-no-bytes.json"] = {"mode": 33188, "timestamp": 0}
        store["musicVolume"] = {"int": 0}
        store["aBrokenKey"] = {"int": "x"}
        b.seed(records, json.dumps(store))

        plain_visit(b, ctx.base, expect_form=False)
        for path in ("/data/a-broken.json", "/data/z-no-bytes.json"):
            expect(b.console_has("the saved file '%s' is damaged" % path), "%s not named" % path)
        expect(b.console_has("the stored settings are damaged"), "the damaged store value unnamed")
        time.sleep(1.2)
        kept = b.kept()
        files = kept["databases"].get("/data", {})
        expect(any(k.startswith("FILE_DATA damaged:/data/a-broken.json@") for k in files),
               "the damaged record was not set aside: %s" % list(files))
        expect("FILE_DATA /data/a-broken.json" not in files, "the damaged record is still read")
        expect(all("FILE_DATA " + p in files for p in consent), "the consent answer was lost")
        stored = json.loads(kept["local"]["pocket-clinic.store"])
        expect(stored.get("musicVolume") == {"int": 0}, "the good values were lost: sound %s"
               % stored.get("musicVolume"))
        expect("aBrokenKey" in kept["local"].get("pocket-clinic.store.damaged", ""),
               "the damaged store value was not set aside")
    finally:
        b.close()


def test_parents_corner_deletes_everything(ctx):
    """A parent, by hand: the consent form answered, the menu's settings, the parents button, the
    gate answered, "Save a copy" (a download of one JSON document), then "Delete everything" twice:
    the game closes, the browser keeps nothing of it (no store item, no queue of events for the
    studio's collector, which is down, no file in the data folder), nothing more is sent, and the
    next visit is a first visit."""
    WORDS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
    ctx.serve_settings(collectorUrl=ctx.base + "v1/batch")
    ctx.served.collector_status = 503
    b = ctx.browser()
    try:
        b.before_each_page("window.__blobs = []; const made = URL.createObjectURL;"
                           " URL.createObjectURL = (o) => { window.__blobs.push(o); return made(o); };")
        b.open(ctx.base + "?trace&window=1920x1080",
               until="window.pocketClinic && window.pocketClinic.frames > 0", seconds=30)
        b.wait_trace("the consent form", lambda l: l.get("ev") == "consent" and
                     l.get("op") == "form", 30)
        time.sleep(0.3)
        b.tap(700, 330)  # consent
        b.wait_trace("the answer", lambda l: l.get("ev") == "consent" and l.get("op") == "answer",
                     10)
        to_the_settings_panel(b)
        expect(b.stored().get("settingsDone110") is not None, "no first run was kept")
        b.tap(1680, 870)  # parents
        question = b.wait_trace("the gate", lambda l: l.get("ev") == "text" and
                                l.get("node") == "ParentalGate/question", 10)["text"]
        a, c = [WORDS.index(w.strip("?")) for w in question.split() if w.strip("?") in WORDS]
        time.sleep(0.3)
        for i in range(4):
            label = [l for l in b.trace() if l.get("ev") == "text" and
                     l.get("node") == "ParentalGate/answer%d" % i][-1]["text"]
            if label == str(a * c):
                b.tap(960 + (i - 1.5) * 290, 440)
        b.wait_trace("the corner", lambda l: l.get("ev") == "corner" and l.get("op") == "shown", 10)
        time.sleep(0.3)
        b.tap(630, 250)  # save a copy
        saved = b.wait_trace("the copy", lambda l: l.get("ev") == "corner" and
                             l.get("op") == "save", 10)
        expect(saved.get("saved"), "no copy: %s" % saved)
        names = b.js("return window.pocketClinic.downloads || []")
        expect(len(names) == 1 and names[0].startswith("pocket-clinic-data-") and
               names[0].endswith(".json"), "downloads %s" % names)
        copy = json.loads(b.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; window.__blobs[0].text().then(done);"))
        expect(copy["store"].get("settingsDone110") is not None and copy["consent"]["answer"] == "consent",
               "the copy holds %s" % sorted(copy))
        queued = json.loads(b.js("return sessionStorage.getItem('pocket-clinic.analytics-queue')"))
        expect([json.loads(body)["name"] for _, body in queued["events"]] ==
               [e["name"] for e in copy["analyticsNotYetSent"]] and queued["events"],
               "the copy's events not yet sent: %s" % copy["analyticsNotYetSent"])
        b.tap(1290, 250)  # delete
        b.wait_trace("the question", lambda l: l.get("ev") == "corner" and l.get("op") == "confirm",
                     10)
        time.sleep(0.3)
        with ctx.served.lock:
            tried = len(ctx.served.batches)
        b.tap(1290, 250)  # yes
        # The game closes, and the tap that closed it takes the page back to where it came from,
        # as an app is left, once the folder is written.
        b.wait("the page left", "!window.pocketClinic", 10)
        time.sleep(0.5)
        # The address's trace and canvas make it a test visit: its kept data is the tab's own,
        # read from a page of the site that runs no game.
        b.driver.get(ctx.base + "LICENSE-DejaVu.txt")
        expect(b.js("return sessionStorage.getItem('pocket-clinic.store')") is None,
               "the store's item is still there")
        expect(b.js("return sessionStorage.getItem('pocket-clinic.analytics-queue')") is None,
               "the queue's item is still there")
        folder = json.loads(b.js("return sessionStorage.getItem('pocket-clinic.test-data')") or "{}")
        files = [p for p in folder if p.startswith("/data/")]
        expect(files == [], "the data folder still holds %s" % files)
        with ctx.served.lock:
            expect(len(ctx.served.batches) == tried, "a batch was sent after the delete")

        b.open(ctx.base + "?trace&window=1920x1080",
               until="window.pocketClinic && window.pocketClinic.frames > 0", seconds=30)
        b.wait_trace("the consent form of a first visit", lambda l: l.get("ev") == "consent" and
                     l.get("op") == "form", 30)
    finally:
        b.close()
        ctx.shipped_settings()
        ctx.served.collector_status = 200


def test_storage_full_or_blocked(ctx):
    """A full storage, or a browser that blocks the page's storage, is said once on the page and
    once on the console, and the game goes on."""
    full = """
        const full = () => new DOMException("the disk is full", "QuotaExceededError");
        Storage.prototype.setItem = function () { throw full(); };
        IDBObjectStore.prototype.put = function () { throw full(); };
    """
    blocked = """
        const no = () => { throw new DOMException("storage is blocked", "SecurityError"); };
        Object.defineProperty(window, "localStorage", { get: no });
        Object.defineProperty(window, "sessionStorage", { get: no });
        IDBFactory.prototype.open = no;
    """
    cases = [("a full storage", full, "storage for this page is full"),
             ("blocked storage", blocked, "its storage is blocked")]
    for name, script, words in cases:
        b = ctx.browser()
        try:
            b.before_each_page(script)
            plain_visit(b, ctx.base, expect_form=True)
            frames = b.js("return window.pocketClinic.frames")
            time.sleep(2.2)  # two of the data folder's writes
            b.drain()
            said = [t for _, t in b.console if words in t]
            expect(len(said) == 1, "%s: said %d times on the console" % (name, len(said)))
            notice = b.js("const n = document.getElementById('notice');"
                          "return n.hidden ? '' : n.textContent")
            expect(words in notice, "%s: the page shows %r" % (name, notice))
            expect(b.js("return window.pocketClinic.frames") > frames and
                   b.js("return window.pocketClinic.exitCode") is None, "%s: the game stopped" % name)
        finally:
            b.close()


def test_second_tab(ctx):
    """A second tab of the game says so and plays without writing over the first tab's progress;
    once the first tab is closed, the next visit keeps its progress again, and a reload is not
    taken for a second tab."""
    b = ctx.browser()
    try:
        plain_visit(b, ctx.base, expect_form=True)
        first = b.driver.current_window_handle
        time.sleep(1.2)
        store = lambda: b.js("return localStorage.getItem('pocket-clinic.store')")
        # With the store's item gone, a start writes the first day's values again: the second tab
        # must not.
        b.js("localStorage.removeItem('pocket-clinic.store')")
        b.driver.switch_to.new_window("tab")
        plain_visit(b, ctx.base, expect_form=True)
        notice = b.js("return document.getElementById('notice').textContent")
        expect("already open in another tab" in notice, "the second tab shows %r" % notice)
        time.sleep(1.5)
        expect(store() is None, "the second tab wrote over the first one's store")
        expect(b.js("return window.pocketClinic.exitCode") is None, "the second tab stopped")
        second = b.driver.current_window_handle
        b.driver.switch_to.window(first)
        b.driver.close()
        b.driver.switch_to.window(second)
        plain_visit(b, ctx.base, expect_form=True)
        time.sleep(1.2)
        expect(not b.js("return document.getElementById('notice').textContent"),
               "the tab left alone still says another holds the game")
        expect(store() is not None, "the tab left alone keeps nothing")
        # A reload is no second tab: the page it replaces lets go of the game as it goes.
        b.driver.refresh()
        b.wait("the reloaded game", "window.pocketClinic && window.pocketClinic.frames > 0", 30)
        expect(not b.js("return document.getElementById('notice').textContent"),
               "a reload was taken for a second tab")
    finally:
        b.close()

def go_offline(ctx, b, offline):
    """No network for the page (the browser's emulation) nor for its service worker, which the
    emulation does not reach (the server drops every request)."""
    ctx.served.offline = offline
    b.driver.execute_cdp_cmd("Network.enable", {})
    b.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": offline, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})


WORKER_CACHES = """
const done = arguments[arguments.length - 1];
caches.keys().then((names) => done(names), (e) => done(["error: " + e]));
"""


def test_offline_and_the_next_build(ctx):
    """After one visit the page is installable and plays with no network: offline, a reload plays
    a whole autoplay round from the kept files, asking the server for nothing. A new build on the
    host (a new worker version) is fetched in the background of the next start and used from the
    start after it; the old build's cache is gone."""
    with open(os.path.join(ctx.args.site, "sw.js")) as f:
        worker = f.read()
    version = re.search(r'const VERSION = "([0-9a-f]{16})";', worker)
    expect(version, "the worker names no build version")
    version = version.group(1)
    b = ctx.browser()
    try:
        b.open(ctx.base, until="window.pocketClinic && window.pocketClinic.offlineReady", seconds=30)
        errors = b.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        expect(errors.get("installabilityErrors") == [], "not installable: %s" % errors)
        caches = b.driver.execute_async_script(WORKER_CACHES)
        expect(caches == ["pocket-clinic-" + version], "the caches: %s" % caches)

        go_offline(ctx, b, True)
        with ctx.served.lock:
            asked = len(ctx.served.requests)
        b.open(ctx.base + "?autoplay&rounds=1&trace")
        expect(b.driver.title == "Pocket Clinic: exit 0", "offline: title %r" % b.driver.title)
        check_whole_app_trace(b.trace(), 1)
        with ctx.served.lock:
            tried = set(r[0] for r in ctx.served.requests[asked:])
        # Only the worker tries the network, for the settings an operator may have changed and for
        # a new build; the page's own requests never leave the browser.
        expect(tried <= {"/settings.json", "/sw.js"}, "offline, the server was asked for %s" % tried)
        go_offline(ctx, b, False)

        # The next build: another version of the worker, and a page that says which it is.
        with open(os.path.join(ctx.args.site, "index.html"), "rb") as f:
            index = f.read().replace(b"<head>", b'<head>\n<meta name="pc-build" content="next">')
        ctx.served.documents["/sw.js"] = (
            worker.replace(version, "feedfacefeedface").encode(), None, "text/javascript")
        ctx.served.documents["/index.html"] = (index, None, "text/html")
        ctx.served.documents["/"] = (index, None, "text/html")
        marked = "document.querySelector('meta[name=pc-build]') !== null"
        b.open(ctx.base, until="window.pocketClinic && window.pocketClinic.frames > 0", seconds=30)
        expect(not b.js("return " + marked), "the new build was used at once, not from the next start")
        end = time.monotonic() + 30
        while time.monotonic() < end:
            caches = b.driver.execute_async_script(WORKER_CACHES)
            if caches == ["pocket-clinic-feedfacefeedface"]:
                break
            time.sleep(0.25)
        expect(caches == ["pocket-clinic-feedfacefeedface"], "the caches after an update: %s" % caches)
        b.open(ctx.base, until="window.pocketClinic && window.pocketClinic.frames > 0", seconds=30)
        expect(b.js("return " + marked), "the next start did not use the new build")
    finally:
        b.close()
        for path in ("/sw.js", "/index.html", "/"):
            ctx.served.documents.pop(path, None)


# Notes each pointer event the page hands the game (action, x, y in canvas pixels). The runtime
# replaces its export on the first call: the setter keeps the spy in front of the new one.
POINTER_SPY = """
window.__pointers = [];
let inner = Module._pc_pointer;
const spy = (action, x, y) => {
  window.__pointers.push([action, Math.round(x), Math.round(y)]);
  return inner(action, x, y);
};
Object.defineProperty(Module, "_pc_pointer", { configurable: true, get: () => spy,
                                               set: (f) => { inner = f; } });
"""


def touch(b, kind, points):
    b.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in points]})


FOCUS_SPY = """
window.__focus = [];
let innerFocus = Module._pc_focus;
const focusSpy = (on) => { window.__focus.push(on); return innerFocus(on); };
Object.defineProperty(Module, "_pc_focus", { configurable: true, get: () => focusSpy,
                                             set: (f) => { innerFocus = f; } });
"""


def test_second_finger(ctx):
    """A finger drags; a second finger put down, moved and lifted during the drag neither moves the
    pointer the game follows nor ends the drag; the first finger's lift ends it. A long press
    opens no menu. Turned to portrait, the page shows the picture asking to turn the device and
    the game goes to the background; back in landscape, the picture goes and the game comes
    back."""
    b = ctx.browser()
    try:
        b.open(ctx.base + "?at=1&window=1920x1080",
               until="window.pocketClinic && window.pocketClinic.frames > 0", seconds=30)
        b.js(POINTER_SPY + "window.__menus = 0; document.addEventListener('contextmenu', (e) => "
             "{ if (!e.defaultPrevented) window.__menus++; });")
        first, second = (200, 200), (900, 500)
        x0, y0, w, h = b.js("const r = document.getElementById('canvas').getBoundingClientRect();"
                            "return [r.left, r.top, r.width, r.height]")
        touch(b, "touchStart", [(0, first)])
        touch(b, "touchMove", [(0, (240, 220))])
        touch(b, "touchStart", [(0, (240, 220)), (1, second)])
        touch(b, "touchMove", [(0, (280, 240)), (1, (1000, 600))])
        touch(b, "touchMove", [(0, (320, 260))])  # the second finger lifts
        touch(b, "touchMove", [(0, (360, 280))])
        touch(b, "touchEnd", [])
        # A long press: the finger held still for longer than a menu waits.
        touch(b, "touchStart", [(0, (600, 300))])
        time.sleep(1.2)
        touch(b, "touchEnd", [])
        got = b.js("return window.__pointers")
        # The window's points on the canvas's 1920x1080 pixels, letterboxed in the window.
        scale = min(w / 1920, h / 1080)
        left, top = x0 + (w - 1920 * scale) / 2, y0 + (h - 1080 * scale) / 2
        at = lambda a, x, y: [a, round((x - left) / scale), round((y - top) / scale)]
        drag = [at(0, *first), at(1, 240, 220), at(1, 280, 240), at(1, 320, 260), at(1, 360, 280),
                at(2, 360, 280)]
        expect(got[:len(drag)] == drag, "the drag the game was given: %s, not %s" % (got, drag))
        press = got[len(drag):]
        expect([p[0] for p in press] == [0, 2] and press[0][1:] == press[1][1:],
               "the long press: %s" % press)
        expect(b.js("return window.__menus") == 0, "a long press opened a menu")

        b.js(FOCUS_SPY)
        turn = "document.getElementById('turn').offsetWidth > 0"
        expect(not b.js("return " + turn), "the picture to turn the device shows in landscape")
        for width, height, shows, focus in ((390, 844, True, [0]), (844, 390, False, [0, 1])):
            b.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 2, "mobile": True})
            b.wait("the page at %dx%d" % (width, height), "innerWidth === %d" % width, 10)
            time.sleep(0.2)
            expect(b.js("return " + turn) == shows, "at %dx%d the picture %s" % (
                width, height, "is missing" if shows else "stays"))
            expect(b.js("return window.__focus") == focus, "at %dx%d the game's focus: %s" % (
                width, height, b.js("return window.__focus")))
    finally:
        b.close()


def test_back_gesture_and_hidden(ctx):
    """Played by hand on a page opened from another: hidden (another tab in front), the page falls
    silent and the game goes to the background; shown again, the sound resumes and the game comes
    to the foreground. The browser's back is the back key: in the menu it opens the quit dialog,
    again it closes it, and the page stays; quitting with yes leaves the page for the one before."""
    # No app-open ads, which would stand between the taps and the menu.
    ctx.served.documents["/remote/config.json"] = (b'{"show_appopen_ad": false}', None)
    ctx.serve_settings(remoteConfigAllowedOrigins=[ctx.origin()])
    page = ctx.base + "?trace&window=1920x1080&remote-config=" + ctx.base + "remote/config.json"
    b = ctx.browser()
    try:
        # A first visit answers the consent form (the tab's test folder keeps the answer).
        b.open(ctx.base + "?autoplay&rounds=1&consent=accept")
        before = ctx.base + "LICENSE-DejaVu.txt"
        b.driver.get(before)
        b.open(page, until="window.pocketClinic && window.pocketClinic.frames > 0", seconds=30)
        shown = lambda node, on=True: (lambda l: l.get("ev") == "active" and
                                       l.get("node") == node and bool(l.get("on")) == on)
        b.wait_trace("the tap button", shown("canvas/TapBttn"), 30)
        b.tap(960, 220)
        b.wait_trace("the menu", lambda l: l.get("ev") == "scene" and l.get("name") == "2-MainMenu",
                     20)
        b.wait("the sound running", "Module.SDL2.audioContext.state === 'running'", 10)

        b.js("window.__sound = []; const a = Module.SDL2.audioContext;"
             "a.onstatechange = () => window.__sound.push(a.state);")
        game = b.driver.current_window_handle
        b.driver.switch_to.new_window("tab")
        time.sleep(0.5)
        b.driver.close()
        b.driver.switch_to.window(game)
        b.wait("the sound back", "window.__sound.length >= 2", 10)
        expect(b.js("return window.__sound") == ["suspended", "running"],
               "the sound while hidden and shown: %s" % b.js("return window.__sound"))
        b.wait_trace("the game in the foreground", lambda l: l.get("ev") == "focus" and l["on"], 10)
        focus = [l["on"] for l in b.trace() if l.get("ev") == "focus"]
        expect(focus == [False, True], "the game's focus: %s" % focus)
        b.wait_console("App State changed to : Foreground", 10)
        expect(b.console_has("App State changed to : Background"), "no background state")
        quit_dialogs = lambda: [l["on"] for l in b.trace() if l.get("ev") == "active" and
                                l.get("node") == "canvas/quit"]
        for opened in (True, False, True):
            b.driver.back()
            end = time.monotonic() + 10
            while (not quit_dialogs() or quit_dialogs()[-1] != opened) and time.monotonic() < end:
                time.sleep(0.1)
                b.drain()
            expect(quit_dialogs() and quit_dialogs()[-1] == opened,
                   "back %s no quit dialog: %s" % ("opened" if opened else "closed",
                                                   quit_dialogs()))
            expect(b.driver.current_url == page and b.js("return !!window.pocketClinic"),
                   "the back gesture left the page for %s" % b.driver.current_url)
            time.sleep(0.7)  # the dialog's animation
        b.tap(735, 418)  # yes
        end = time.monotonic() + 10
        while b.driver.current_url != before and time.monotonic() < end:
            time.sleep(0.1)
        expect(b.driver.current_url == before, "after the quit the page is %s" %
               b.driver.current_url)
    finally:
        b.close()
        ctx.served.documents.pop("/remote/config.json", None)
        ctx.shipped_settings()


CASES = [test_whole_round, test_reload_keeps_the_game, test_same_picture, test_languages,
         test_fills_a_phone_screen, test_remote_values_reach_the_game, test_remote_config_rules, test_sound_starts_with_the_first_tap, test_links,
         test_error_page, test_loading_shows_the_bytes, test_addresses_keep_nothing,
         test_damaged_saved_file, test_storage_full_or_blocked, test_second_tab,
         test_parents_corner_deletes_everything, test_page_sends_to_the_collector,
         test_offline_and_the_next_build, test_second_finger, test_back_gesture_and_hidden]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--program")
    parser.add_argument("--keep-pictures")
    parser.add_argument("-k", dest="only",
                        help="run only the cases whose name holds this (or one of a,b,...)")
    parser.add_argument("--skip", help="leave out the cases whose name holds this (or one of a,b,...)")
    args = parser.parse_args()
    args.site = os.path.abspath(args.site)
    if args.program:
        args.program = os.path.abspath(args.program)
    served = Served()
    server = start_server(args.site, served)
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    ctx = Context(args, base, served)
    passed = failed = 0
    for case in CASES:
        name = case.__name__
        holds = lambda words: any(word in name for word in words.split(","))
        if (args.only and not holds(args.only)) or (args.skip and holds(args.skip)):
            continue
        start = time.monotonic()
        try:
            del CSP_VIOLATIONS[:]
            case(ctx)
            expect(not CSP_VIOLATIONS, "the page broke its content security policy: %s"
                   % CSP_VIOLATIONS[:3])
            passed += 1
            print("PASS %s (%.1f s)" % (case.__name__, time.monotonic() - start), flush=True)
        except Exception:
            failed += 1
            print("FAIL %s (%.1f s)" % (case.__name__, time.monotonic() - start), flush=True)
            traceback.print_exc()
    server.shutdown()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


def in_scratch_folder(run):
    """Runs `run` with the temporary folder pointed at a folder of its own, for this process and
    the browsers and drivers it starts, and removes that folder at the end, passed or failed: what
    a case that broke off left there (a profile, a native run's data, a browser's scratch files)
    goes with it."""
    scratch = tempfile.mkdtemp(prefix="pc-browser-test-")
    # A stop from outside (the test command's end) unwinds through the removal too.
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(128 + signum))
    saved = os.environ.get("TMPDIR")
    os.environ["TMPDIR"] = scratch
    tempfile.tempdir = scratch
    try:
        return run()
    finally:
        tempfile.tempdir = None
        if saved is None:
            del os.environ["TMPDIR"]
        else:
            os.environ["TMPDIR"] = saved
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(in_scratch_folder(main))
