#!/usr/bin/python3
"""Where the page's frames spend their time (not part of the test command): headless Chromium's
sampling profiler (the DevTools protocol's Profiler domain, through selenium) over some seconds of
the treatment an autoplay round reaches at the speed of play, as bench/web/page_bench.py measures
it, with and without the trace. Prints the functions with the most time of their own (self) and in
all they call (total), as shares of the program's busy time.

The program's functions have names when the page was linked with them kept:
    PC_WEB_LINK_FLAGS=--profiling-funcs bash scripts/web-build.sh   (or any build: wasm-function[N])

    /usr/bin/python3 bench/web/page_profile.py --site build/web [--seconds 8] [--top 30]
"""
import argparse
import collections
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "browser"))
import browser_test as bt  # noqa: E402
import page_bench as pb  # noqa: E402

IDLE = {"(idle)", "(program)", "(garbage collector)", "(root)"}


def profile(b, seconds):
    b.driver.execute_cdp_cmd("Profiler.enable", {})
    b.driver.execute_cdp_cmd("Profiler.setSamplingInterval", {"interval": 50})
    b.driver.execute_cdp_cmd("Profiler.start", {})
    time.sleep(seconds)
    return b.driver.execute_cdp_cmd("Profiler.stop", {})["profile"]


def summary(prof, top):
    nodes = {n["id"]: n for n in prof["nodes"]}
    parent = {}
    for n in prof["nodes"]:
        for c in n.get("children", []):
            parent[c] = n["id"]
    deltas = prof.get("timeDeltas", [])
    weight = collections.Counter()
    for sample, dt in zip(prof["samples"], deltas[1:] + [0]):
        weight[sample] += dt
    self_t = collections.Counter()
    total_t = collections.Counter()
    busy = 0
    for node_id, w in weight.items():
        name = nodes[node_id]["callFrame"]["functionName"] or "(anonymous)"
        if name in IDLE:
            continue
        busy += w
        self_t[name] += w
        seen = set()
        at = node_id
        while at is not None:
            n = nodes[at]["callFrame"]["functionName"] or "(anonymous)"
            if n not in seen and n not in IDLE:
                seen.add(n)
                total_t[n] += w
            at = parent.get(at)
    print("  busy %.0f ms of the profile" % (busy / 1000))
    print("  %-7s %-7s %s" % ("self", "total", "function"))
    for name, w in self_t.most_common(top):
        print("  %5.1f%%  %5.1f%%  %s" % (100 * w / busy, 100 * total_t[name] / busy, name[:110]))
    print("  by total:")
    for name, w in total_t.most_common(top):
        print("  %5.1f%%  %s" % (100 * w / busy, name[:110]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--seconds", type=float, default=8.0)
    parser.add_argument("--top", type=int, default=30)
    args = parser.parse_args()
    site = os.path.abspath(args.site)
    pb.Compressing.isolated = True
    served, server, base = pb.serve(site)
    pb.no_banners(served, site, base)
    chromium = bt.find_chromium()
    for trace in (True, False):
        b = bt.Browser(chromium, base)
        try:
            b.console = []
            b.driver.get(base + "?autoplay&rounds=1&realtime&patient=0&window=1280x720" +
                         ("&trace" if trace else "") + "&remote-config=" + base +
                         "remote/config.json")
            if trace:
                b.wait_trace("the treatment", lambda l: l.get("ev") == "scene" and
                             l.get("name") == "6-MainGame", 180)
            else:
                time.sleep(12)  # about when the round reaches the treatment
            print("the page's frames%s:" % (" with the trace" if trace else ", no trace"))
            summary(profile(b, args.seconds), args.top)
        finally:
            b.close()
    server.shutdown()


if __name__ == "__main__":
    main()
