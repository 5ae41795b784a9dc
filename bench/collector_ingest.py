"""How fast the collector stores events: batches of 50 posted one after another over one
keep-alive connection to the collector pinned to one core, beside a plain COPY of the same rows
into the same table, the limit of what PostgreSQL can take. Both on a PostgreSQL server of its
own (fsync off, as the tests', so the disk of the machine is not what is measured).

Usage: python3 bench/collector_ingest.py [--collector build/release/collector/pocket-clinic-collector]
                                         [--batches 2000]
"""

import argparse
import http.client
import json
import os
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "collector", "tests"))
import harness  # noqa: E402


def batches(count):
    day = time.strftime("%Y-%m-%d", time.gmtime())
    out = []
    n = 0
    for b in range(count):
        events = []
        for _ in range(50):
            n += 1
            events.append({"id": "%032x" % n, "name": "Send_Ad_Request_On_Play_Button",
                           "params": {"placement": "menu"}, "version": "0.1", "day": day,
                           "platform": "android", "ts": 1799000000000 + n, "session": 1 + b,
                           "seq": 1 + n % 50})
        out.append(events)
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--collector", default="build/release/collector/pocket-clinic-collector")
    parser.add_argument("--batches", type=int, default=2000)
    parser.add_argument("--core", type=int, default=1)
    args = parser.parse_args()
    work = batches(args.batches)
    bodies = [json.dumps({"events": events}).encode() for events in work]
    total = 50 * len(work)
    pg = harness.Postgres()
    try:
        # The collector on one core, with one request thread; it makes the tables.
        log = tempfile.TemporaryFile(mode="w+")
        proc = subprocess.Popen(["taskset", "-c", str(args.core), args.collector, "--db",
                                 pg.conninfo, "--port", "0", "--dashboard-port", "-1",
                                 "--threads", "1", "--rate", "1000000", "--burst", "1000000"],
                                stdout=subprocess.PIPE, stderr=log, text=True)
        line = proc.stdout.readline()
        port = int(line.split("127.0.0.1:")[1].split("/")[0])
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        connection.connect()
        # The client's header and body go out at once, as the game's do.
        connection.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        start = time.perf_counter()
        for body in bodies:
            connection.request("POST", "/v1/batch", body, {"Content-Type": "application/json"})
            answer = connection.getresponse()
            answer.read()
            if answer.status != 200:
                raise SystemExit("a batch was refused: %d" % answer.status)
        ingest = time.perf_counter() - start
        proc.terminate()
        proc.wait(timeout=10)
        stored = int(pg.query("SELECT count(*) FROM events")[0][0])
        if stored != total:
            raise SystemExit("stored %d of %d events" % (stored, total))

        # The same rows by COPY, into the emptied table.
        pg.query("TRUNCATE events")
        rows = tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False)
        for events in work:
            for e in events:
                rows.write("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%d\t%d\n" % (
                    e["id"], e["name"], json.dumps(e["params"]), e["version"], e["day"],
                    e["platform"], time.strftime("%Y-%m-%d %H:%M:%S+00", time.gmtime(e["ts"] / 1000)),
                    e["session"], e["seq"]))
        rows.close()
        start = time.perf_counter()
        subprocess.run([harness.pg_bin("psql"), "-X", "-q", pg.conninfo, "-c",
                        "\\copy events (id, name, params, version, day, platform, ts, session, "
                        "seq) FROM '%s'" % rows.name], check=True)
        copy = time.perf_counter() - start
        os.unlink(rows.name)
        print("collector: %d events in %.2f s: %.0f events/s (batches of 50, one core)"
              % (total, ingest, total / ingest))
        print("COPY:      %d events in %.2f s: %.0f events/s" % (total, copy, total / copy))
        print("ratio:     the collector takes %.0f%% of COPY's rate" % (100 * copy / ingest))
    finally:
        pg.close()


if __name__ == "__main__":
    main()
