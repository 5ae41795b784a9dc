#!/usr/bin/python3
"""The page's figures in headless Chromium on a loopback server (not part of the test command):

  - the first drawn frame, in ms after navigation, on a fresh profile;
  - the engine step plus the draw per displayed frame, in ms, at 1280x720, over the first seconds
    of the treatment an autoplay round reaches, at the speed of play;
  - the transfer size of the page (.wasm + .js + data + page files), gzipped;
  - with --native (the desktop's frontend_bench of the same sources, a release build), the same
    frame natively, measured in the same run, and how many times the page's costs;
  - the cost of queueing analytics events for the studio's collector: each write of the queue's
    item into the browser's storage (one for each event logged, one for each batch acknowledged),
    timed around the loader's storage function over a whole autoplay round, with the collector up
    (the queue stays short) and down (it grows with every event).

    /usr/bin/python3 bench/web/page_bench.py --site build/web --native build/release/bench/frontend_bench
"""
import argparse
import gzip
import json
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "browser"))
import browser_test as bt  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--native", help="frontend_bench of a release build, run beside the page")
    args = parser.parse_args()
    site = os.path.abspath(args.site)

    total = raw = 0
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        raw += len(data)
        total += len(gzip.compress(data, 9))
    print("transfer: %.2f MB gzipped (%.2f MB as files)" % (total / 1e6, raw / 1e6))

    served = bt.Served()
    server = bt.start_server(site, served)
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    chromium = bt.find_chromium()
    firsts = []
    for _ in range(3):
        b = bt.Browser(chromium, base)
        try:
            b.driver.get(base)
            firsts.append(b.wait("the first frame", "window.pocketClinic.firstFrameMs", 30))
        finally:
            b.close()
    print("first frame: %.0f ms after navigation (median of %d: %s)" % (
        statistics.median(firsts), len(firsts), ", ".join("%.0f" % f for f in firsts)))

    b = bt.Browser(chromium, base)
    try:
        # The treatment of patient 0 as the whole app's autoplay reaches it at the speed of play:
        # the frames from its first on are the ones measured (the desktop's BM_PageFrame plays the
        # same treatment).
        # No banner or MREC, which the desktop's benchmark has no ad network to show: the page's
        # remote configuration, served here, switches them off.
        served.documents["/remote/config.json"] = (
            b'{"show_banner_ad": false, "show_mrec_ad": false}', None)
        # The address may name it: the served settings allow the page's own origin.
        with open(os.path.join(site, "settings.json")) as f:
            settings = json.load(f)
        settings["remoteConfigAllowedOrigins"] = [base.rstrip("/")]
        served.documents["/settings.json"] = (json.dumps(settings).encode(), None)
        b.console = []
        b.driver.get(base + "?autoplay&rounds=1&realtime&patient=0&trace&window=1280x720"
                     "&remote-config=" + base + "remote/config.json")
        b.wait_trace("the treatment", lambda l: l.get("ev") == "scene" and
                     l.get("name") == "6-MainGame", 180)
        samples = []
        end = time.monotonic() + args.seconds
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
    step_draw = [s[0] * 1000 for s in samples]
    draw = [s[1] * 1000 for s in samples]
    print("step+draw at 1280x720: median %.2f ms, mean %.2f ms, 95th percentile %.2f ms (draw "
          "alone median %.2f ms) over %d frames; the page's clock counts in steps of up to 0.1 ms"
          % (statistics.median(step_draw), statistics.mean(step_draw),
                                      sorted(step_draw)[int(len(step_draw) * 0.95)],
                                      statistics.median(draw), len(step_draw)))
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
    server.shutdown()

    if args.native:
        out = subprocess.run([args.native, "--benchmark_filter=BM_PageFrame"], check=True,
                             capture_output=True, text=True).stdout
        found = re.search(r"the page's frame, natively .*: median ([0-9.]+) ms, mean ([0-9.]+) ms",
                          out)
        if not found:
            sys.exit("no native figure in the output of " + args.native)
        median, mean = float(found.group(1)), float(found.group(2))
        print("the same frames natively: median %.3f ms, mean %.3f ms; the page costs %.1fx "
              "native by the median, %.1fx by the mean (goal: at most 3x)" % (
                  median, mean, statistics.median(step_draw) / median,
                  statistics.mean(step_draw) / mean))


if __name__ == "__main__":
    main()
