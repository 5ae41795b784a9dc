#!/usr/bin/python3
"""The page's figures in headless Chromium on a loopback server (not part of the test command):

  - the first drawn frame, in ms after navigation, on a fresh profile: on loopback, and on an
    emulated phone (844x390 at 3 device pixels per CSS pixel, 12 Mbit/s down with 40 ms latency,
    the CPU slowed 4x) with a cold cache, and on that phone from the offline copy the service worker
    keeps (no network at all);
  - the engine step plus the draw per displayed frame, in ms, at 1280x720, over the first seconds
    of the treatment an autoplay round reaches, at the speed of play;
  - the transfer size of everything the page loads (its program, fonts, loader, style, settings,
    icon, manifest and service worker), gzipped, file by file;
  - with --native (the desktop's frontend_bench of the same sources, a release build), the same
    frame natively, measured in the same run, and how many times the page's costs;
  - a whole autoplay round at the speed of play on the emulated phone (844x390, its canvas at the
    page's two device pixels per CSS pixel, the CPU slowed 4x): the frames the page shows a second,
    the share that came late (more than 1.5 frames of 60 Hz after the one before), and the median
    step plus draw, beside the same frame natively on a canvas of the phone's size (with --native);
    --phone-round measures only this;
  - the other scripts' fonts (fetched only when their language is chosen), gzipped, and the first
    frame on loopback in English, Arabic and Chinese (the browser's languages set so), with the
    moment the language's font is in; with --languages only these and the transfer;
  - the cost of queueing analytics events for the studio's collector: each write of the queue's
    item into the browser's storage (one for each event logged, one for each batch acknowledged),
    timed around the loader's storage function over a whole autoplay round, with the collector up
    (the queue stays short) and down (it grows with every event).

    /usr/bin/python3 bench/web/page_bench.py --site build/web --native build/release/bench/frontend_bench
"""
import argparse
import functools
import gzip
import http.server
import json
import os
import re
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "browser"))
import browser_test as bt  # noqa: E402


class Compressing(bt.Handler):
    """The site's files gzipped, as a host that compresses sends them; `isolated`, with the
    headers that isolate the page from other origins, under which the browser's clock counts in
    microseconds instead of tenths of a millisecond."""
    packed = {}
    isolated = False

    def end_headers(self):
        if Compressing.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        name = "index.html" if path == "/" else path.lstrip("/")
        file = os.path.join(self.directory, name)
        if (self.served.offline or path in self.served.documents or not os.path.isfile(file)
                or "gzip" not in self.headers.get("Accept-Encoding", "")):
            return super().do_GET()
        if file not in self.packed:
            with open(file, "rb") as f:
                self.packed[file] = gzip.compress(f.read(), 9)
        body = self.packed[file]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(file))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(site):
    """The site on a loopback server that gzips what it sends: (served, server, base address)."""
    served = bt.Served()
    handler = functools.partial(Compressing, directory=site, served=served)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return served, server, "http://127.0.0.1:%d/" % server.server_address[1]


def no_banners(served, site, base):
    """Serves a remote configuration that switches the banner and the MREC off (the desktop's
    benchmark has no ad network to show them), and settings that let the address name it."""
    served.documents["/remote/config.json"] = (
        b'{"show_banner_ad": false, "show_mrec_ad": false}', None)
    with open(os.path.join(site, "settings.json")) as f:
        settings = json.load(f)
    settings["remoteConfigAllowedOrigins"] = [base.rstrip("/")]
    served.documents["/settings.json"] = (json.dumps(settings).encode(), None)
    return settings


# Notes every frame the page shows (the display's time) and the program's step plus draw of it.
FRAME_SPY = """
(() => {
  window.__frames = [];
  const note = (t) => {
    requestAnimationFrame(note);
    try {  // the program's functions answer only once it runs
      if (window.pocketClinic && window.pocketClinic.frames > 0 &&
          window.pocketClinic.exitCode === null)
        window.__frames.push([t, Module._pc_step_draw_seconds()]);
    } catch (e) {}
  };
  requestAnimationFrame(note);
})();
"""


def phone_round(chromium, base, served, site, native, slowdown):
    """A whole autoplay round on the emulated phone, at the speed of play."""
    no_banners(served, site, base)
    b = bt.Browser(chromium, base)
    try:
        b.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True})
        b.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": slowdown})
        # The pace the browser keeps here with nothing to do: a page that only counts its frames.
        b.driver.get(base + "LICENSE-DejaVu.txt")
        idle = b.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const times = [];
            const take = (t) => {
              times.push(t);
              if (t - times[0] < 10000) requestAnimationFrame(take); else done(times);
            };
            requestAnimationFrame(take);""")
        b.before_each_page(FRAME_SPY)
        start = time.monotonic()
        b.driver.get(base + "?autoplay&rounds=1&realtime&patient=0&remote-config=" + base +
                     "remote/config.json")
        b.wait("the round's end", "window.pocketClinic && window.pocketClinic.exitCode !== null",
               600)
        took = time.monotonic() - start
        canvas = b.js("const c = document.getElementById('canvas'); return [c.width, c.height]")
        frames = b.js("return window.__frames")
        title = b.driver.title
    finally:
        served.documents.pop("/remote/config.json", None)
        served.documents.pop("/settings.json", None)
        b.close()
    idle_gaps = [b - a for a, b in zip(idle, idle[1:])]
    print("the browser's own pace on that phone, a page doing nothing: %.1f frames a second, "
          "%.1f %% late" % ((len(idle) - 1) * 1000 / (idle[-1] - idle[0]),
                           100.0 * sum(g > 1.5 * 1000 / 60 for g in idle_gaps) / len(idle_gaps)))
    if title != "Pocket Clinic: exit 0" or len(frames) < 120:
        sys.exit("the round did not play through: %r, %d frames" % (title, len(frames)))
    # The frames the program drew (the first few, while it starts, have no step yet).
    frames = [f for f in frames if f[1] > 0]
    times = [f[0] for f in frames]
    gaps = [b - a for a, b in zip(times, times[1:])]
    late = sum(g > 1.5 * 1000 / 60 for g in gaps)
    seconds = (times[-1] - times[0]) / 1000
    step_draw = [f[1] * 1000 for f in frames]
    median = statistics.median(step_draw)
    print("a whole round on the phone (%dx%d canvas, CPU %gx slower), %.0f s of wall time: %.1f "
          "frames a second over %.0f s (goal: 60), %d of %d frames late (%.1f %%), step+draw "
          "median %.2f ms, 95th percentile %.2f ms" % (
              canvas[0], canvas[1], slowdown, took, (len(times) - 1) / seconds, seconds, late, len(gaps),
              100.0 * late / max(1, len(gaps)), median,
              sorted(step_draw)[int(len(step_draw) * 0.95)]))
    if native:
        out = subprocess.run([native, "--benchmark_filter=BM_PageFrame/1688/780"], check=True,
                             capture_output=True, text=True).stdout
        found = re.search(r"on a phone's 1688x780 canvas, natively: median ([0-9.]+) ms", out)
        if not found:
            sys.exit("no native figure in the output of " + native)
        mine = float(found.group(1))
        print("the same canvas natively (the treatment's first 20 s, CPU not slowed): median "
              "%.3f ms; the slowed page costs %.1fx native, %.1fx with the slowdown taken out "
              "(goal: at most 2x; the page's clock counts in steps of up to 0.1 ms)"
              % (mine, median / mine, median / slowdown / mine))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--native", help="frontend_bench of a release build, run beside the page")
    parser.add_argument("--phone-round", action="store_true",
                        help="only the whole round on the emulated phone")
    parser.add_argument("--cpu-slowdown", type=float, default=4.0,
                        help="how many times slower the phone's CPU is emulated (4)")
    parser.add_argument("--languages", action="store_true",
                        help="only the transfer and the first frame in each language")
    parser.add_argument("--frames-only", action="store_true",
                        help="only the frames' figures (and the native ones with --native)")
    args = parser.parse_args()
    site = os.path.abspath(args.site)
    if args.phone_round:
        served, server, base = serve(site)
        phone_round(bt.find_chromium(), base, served, site, args.native, args.cpu_slowdown)
        server.shutdown()
        return
    if args.frames_only:
        served, server, base = serve(site)
        chromium = bt.find_chromium()
        step_draw = frames(chromium, base, served, site, args.seconds, True)
        frames(chromium, base, served, site, args.seconds, False)
        server.shutdown()
        native(args, step_draw)
        return

    total = raw = 0
    # What a visit loads: the files the service worker keeps (it names them), and the worker.
    with open(os.path.join(site, "sw.js")) as f:
        names = json.loads("[" + re.search(r"const FILES = \[(.*)\];", f.read()).group(1) + "]")
    for name in sorted(names + ["sw.js"]):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        raw += len(data)
        packed = len(gzip.compress(data, 9))
        total += packed
        print("  %-28s %9d bytes, %8d gzipped" % (name, len(data), packed))
    print("transfer: %.0f kB gzipped (%.0f kB as files; goal: at most 800 kB)" % (
        total / 1e3, raw / 1e3))
    with open(os.path.join(site, "sw.js")) as f:
        listed = re.search(r"const LAZY = \[(.*)\];", f.read())
    lazy = json.loads("[" + listed.group(1) + "]") if listed else []
    for name in sorted(lazy):
        with open(os.path.join(site, name), "rb") as f:
            packed = len(gzip.compress(f.read(), 9))
        print("  %-28s %8d gzipped, only when its language is chosen: %.0f kB in all" % (
            name, packed, (total + packed) / 1e3))

    served, server, base = serve(site)
    chromium = bt.find_chromium()
    for language in ("en-US", "ar-EG", "zh-CN"):
        frames, fonts = [], []
        for _ in range(3):
            b = bt.Browser(chromium, base)
            try:
                b.before_each_page("Object.defineProperty(navigator, 'languages', "
                                   "{get: () => ['%s']});" % language)
                b.driver.get(base)
                frames.append(b.wait("the first frame", "window.pocketClinic.firstFrameMs", 30))
                if not language.startswith("en"):
                    fonts.append(b.wait("the font", "window.pocketClinic.fontsLoaded.length && "
                                        "window.pocketClinic.fontsLoaded[0][1]", 30))
            finally:
                b.close()
        print("first frame on loopback in %s: median %.0f ms of %s%s" % (
            language, statistics.median(frames), ", ".join("%.0f" % f for f in frames),
            "; its font in at median %.0f ms" % statistics.median(fonts) if fonts else ""))
    if args.languages:
        server.shutdown()
        return
    firsts, phone, offline = [], [], []
    for _ in range(3):
        b = bt.Browser(chromium, base)
        try:
            b.driver.get(base)
            firsts.append(b.wait("the first frame", "window.pocketClinic.firstFrameMs", 30))
        finally:
            b.close()
        b = bt.Browser(chromium, base)
        try:
            b.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True})
            b.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 4})
            b.driver.execute_cdp_cmd("Network.enable", {})
            b.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
            b.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": 40, "downloadThroughput": 12e6 / 8,
                "uploadThroughput": 6e6 / 8})
            b.driver.get(base)
            phone.append(b.wait("the first frame", "window.pocketClinic.firstFrameMs", 60))
            b.wait("the offline copy", "window.pocketClinic.offlineReady", 60)
            served.offline = True
            b.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
            b.driver.get(base)
            offline.append(b.wait("the first frame", "window.pocketClinic.firstFrameMs", 60))
        finally:
            served.offline = False
            b.close()
    show = lambda figures: "median %.0f ms of %d: %s" % (
        statistics.median(figures), len(figures), ", ".join("%.0f" % f for f in figures))
    print("first frame on loopback: " + show(firsts))
    print("first frame on a phone (12 Mbit/s, 40 ms, CPU 4x slower), cold: %s (goal: at most "
          "2500 ms)" % show(phone))
    print("first frame on that phone from the offline copy: %s (goal: at most 500 ms)"
          % show(offline))

    step_draw = frames(chromium, base, served, site, args.seconds, True)
    settings = json.loads(served.documents["/settings.json"][0])
    # The queue's writes, timed in the page around the storage function the program calls.
    for status in (200, 503):
        served.collector_status = status
        settings["collectorUrl"] = base + "v1/batch"
        served.documents["/settings.json"] = (json.dumps(settings).encode(), None)
        b = bt.Browser(chromium, base)
        try:
            b.before_each_page("""
                window.__queueWrites = [];
                const watch = setInterval(() => {
                  if (!window.Module || !Module.pcStoreWrite) return;
                  clearInterval(watch);
                  const write = Module.pcStoreWrite;
                  Module.pcStoreWrite = function (item, text) {
                    const t = performance.now();
                    const r = write.call(this, item, text);
                    if (item === "pocket-clinic.analytics-queue")
                      window.__queueWrites.push([performance.now() - t, text.length]);
                    return r;
                  };
                }, 0);""")
            b.driver.get(base + "?autoplay&rounds=1&trace")
            b.wait("the round's end", "window.pocketClinic.exitCode !== null", 180)
            writes = b.js("return window.__queueWrites")
        finally:
            b.close()
        if not writes:
            sys.exit("no write of the queue was seen")
        ms = [w[0] for w in writes]
        print("the page's queue written to storage (once per event logged, once per batch "
              "acknowledged), collector %s: median %.3f ms, mean %.3f ms, max %.3f ms over %d "
              "writes (the item up to %.1f kB; the page's clock counts in steps of up to 0.1 ms)"
              % ("up" if status == 200 else "down",
                                            statistics.median(ms), statistics.mean(ms), max(ms),
                                            len(ms), max(w[1] for w in writes) / 1000))
    phone_round(chromium, base, served, site, args.native, args.cpu_slowdown)
    server.shutdown()

    native(args, step_draw)


def frames(chromium, base, served, site, seconds, trace):
    """The page's step+draw per displayed frame, in ms, over `seconds` of the treatment; prints
    them with the draw alone, and returns them."""
    # The frames are timed on a page isolated from other origins: a frame costs less than the
    # browser's clock counts otherwise (0.1 ms).
    Compressing.isolated = True
    b = bt.Browser(chromium, base)
    try:
        # The treatment of patient 0 as the whole app's autoplay reaches it at the speed of play:
        # the frames from its first on are the ones measured (the desktop's BM_PageFrame plays the
        # same treatment).
        # No banner or MREC, which the desktop's benchmark has no ad network to show: the page's
        # remote configuration, served here, switches them off.
        no_banners(served, site, base)
        b.console = []
        b.driver.get(base + "?autoplay&rounds=1&realtime&patient=0&window=1280x720" +
                     ("&trace" if trace else "") + "&remote-config=" + base + "remote/config.json")
        if trace:
            b.wait_trace("the treatment", lambda l: l.get("ev") == "scene" and
                         l.get("name") == "6-MainGame", 180)
        else:
            # Without the trace the treatment's start is not seen: the round reaches it in about
            # 12 s of play at the speed of play.
            time.sleep(12)
        isolated = b.js("return window.crossOriginIsolated === true")
        samples = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            samples += b.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                const out = [];
                const take = () => {
                  out.push([Module._pc_step_draw_seconds(), Module._pc_draw_seconds()]);
                  if (out.length < 60) requestAnimationFrame(take); else done(out);
                };
                requestAnimationFrame(take);""")
    finally:
        b.close()
        Compressing.isolated = False
    step_draw = [s[0] * 1000 for s in samples]
    draw = [s[1] * 1000 for s in samples]
    print("step+draw at 1280x720%s: median %.3f ms, mean %.3f ms, 95th percentile %.3f ms (draw "
          "alone median %.3f ms) over %d frames; %s"
          % (" with the trace" if trace else ", no trace", statistics.median(step_draw),
             statistics.mean(step_draw), sorted(step_draw)[int(len(step_draw) * 0.95)],
                                      statistics.median(draw), len(step_draw),
                                      "the page isolated, its clock in microseconds" if isolated
                                      else "the page's clock counts in steps of up to 0.1 ms"))
    return step_draw


def native(args, step_draw):
    """With --native, the same frames natively, in the same run, and the page's cost against them."""
    if not args.native:
        return
    out = subprocess.run([args.native, "--benchmark_filter=BM_PageFrame"], check=True,
                         capture_output=True, text=True).stdout
    found = re.search(r"the page's frame, natively .*: median ([0-9.]+) ms, mean ([0-9.]+) ms",
                      out)
    if not found:
        sys.exit("no native figure in the output of " + args.native)
    median, mean = float(found.group(1)), float(found.group(2))
    print("the same frames natively: median %.3f ms, mean %.3f ms; the page costs %.1fx "
          "native by the median, %.1fx by the mean (goal: at most 2x by the median)" % (
              median, mean, statistics.median(step_draw) / median,
              statistics.mean(step_draw) / mean))


if __name__ == "__main__":
    main()
