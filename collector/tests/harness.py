"""What the collector's tests share: a PostgreSQL server of their own in a temporary folder on a
loopback port, the collector started against it, batches posted to it, and runs of the game."""

import glob
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def pg_bin(name):
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/" + name))
    if not found:
        raise SystemExit("collector tests: PostgreSQL's %s is not installed "
                         "(scripts/install-deps.sh installs it)" % name)
    return found[-1]


class Postgres:
    """A throw-away server: initdb and pg_ctl in a temporary folder, on 127.0.0.1 only. PostgreSQL
    refuses to run as root, so as root the server runs as the unprivileged user `nobody`."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="pc-pg-")
        self.port = free_port()
        self.as_user = []
        if os.geteuid() == 0:
            shutil.chown(self.dir, "nobody", "nogroup")
            self.as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        data = os.path.join(self.dir, "data")
        self._run([pg_bin("initdb"), "-D", data, "-U", "pc", "-A", "trust", "--no-sync",
                   "-E", "UTF8", "--locale=C"])
        self._run([pg_bin("pg_ctl"), "-D", data, "-l", os.path.join(self.dir, "log"), "-w",
                   "-o", "-p %d -k %s -c listen_addresses=127.0.0.1 -c fsync=off "
                   "-c synchronous_commit=on" % (self.port, self.dir), "start"])
        self.conninfo = "host=127.0.0.1 port=%d user=pc dbname=postgres" % self.port

    def _run(self, command):
        subprocess.run(self.as_user + command, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=60, cwd=self.dir)

    def query(self, sql):
        """Rows of a query, each a list of column texts."""
        out = subprocess.run([pg_bin("psql"), "-X", "-q", "-At", "-F", "\t", "-v",
                              "ON_ERROR_STOP=1", self.conninfo, "-c", sql],
                             check=True, capture_output=True, text=True, timeout=30).stdout
        return [line.split("\t") for line in out.splitlines() if line]

    def close(self):
        subprocess.run(self.as_user + [pg_bin("pg_ctl"), "-D", os.path.join(self.dir, "data"),
                                       "-m", "immediate", "stop"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        shutil.rmtree(self.dir, ignore_errors=True)


class Collector:
    """The collector program on loopback ports; `port` 0 picks free ones."""

    def __init__(self, program, pg, port=0, extra=()):
        self.program, self.pg, self.extra = program, pg, list(extra)
        self.start(port)

    def start(self, port=0):
        self.log = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen(
            [self.program, "--db", self.pg.conninfo, "--port", str(port), "--dashboard-port", "0"]
            + self.extra, stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.proc.stdout.readline()
        if "batches on" not in line:
            self.proc.wait(timeout=10)
            self.log.seek(0)
            raise AssertionError("the collector did not start: %r %s" % (line, self.log.read()))
        # collector: batches on http://127.0.0.1:P/v1/batch, dashboard on http://127.0.0.1:D/
        self.url = line.split("batches on ")[1].split(",")[0].strip()
        self.port = int(self.url.split(":")[2].split("/")[0])
        self.dashboard = line.split("dashboard on ")[1].strip()

    def kill(self):
        self.proc.kill()
        self._closed()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self._closed()

    def _closed(self):
        self.proc.wait(timeout=10)
        self.proc.stdout.close()
        self.log.close()

    def post(self, body, content_type="application/json", headers=None, method="POST",
             answer_headers=None):
        """(status, answer) of one batch; `body` is bytes or an object sent as JSON. The answer's
        headers go into `answer_headers` (a dict) when it is given."""
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        request = urllib.request.Request(self.url, data=data if method == "POST" else None,
                                         method=method,
                                         headers=dict({"Content-Type": content_type},
                                                      **(headers or {})))
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                if answer_headers is not None:
                    answer_headers.update(answer.headers.items())
                return answer.status, json.loads(answer.read() or b"{}")
        except urllib.error.HTTPError as e:
            if answer_headers is not None:
                answer_headers.update(e.headers.items())
            text = e.read()
            try:
                return e.code, json.loads(text)
            except ValueError:
                return e.code, {"raw": text.decode("utf-8", "replace")}


def event(i, **fields):
    """A well-formed event with the id made from `i`."""
    e = {"id": "%032x" % i, "name": "test_event", "params": {}, "version": "0.1",
         "day": time.strftime("%Y-%m-%d", time.gmtime())}
    e.update(fields)
    return e


def game_settings(folder, collector_url, **more):
    path = os.path.join(folder, "settings-%d.json" % len(os.listdir(folder)))
    settings = {"collectorUrl": collector_url}
    settings.update(more)
    with open(path, "w") as f:
        json.dump(settings, f)
    return path


def game_command(program, data_dir, settings, *args):
    return [program, "--headless", "--data-dir", data_dir, "--settings", settings] + list(args)


def run_game(program, data_dir, settings, *args):
    """A whole run of the game to its end; fails on a non-zero exit."""
    done = subprocess.run(game_command(program, data_dir, settings, *args),
                          capture_output=True, text=True, timeout=240)
    if done.returncode != 0:
        raise AssertionError("the game failed (%d): %s" % (done.returncode, done.stderr[-3000:]))
    return done


def crash_a_run(program, data_dir, settings):
    """A whole-app run that crashes (SIGSEGV) once it has logged some breadcrumbs and an analytics
    event; returns the breadcrumbs its crash log holds."""
    game = subprocess.Popen(game_command(program, data_dir, settings, "--autoplay", "--rounds",
                                         "30"),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    crumbs = os.path.join(data_dir, "crashlog.jsonl")
    events = os.path.join(data_dir, "analytics.jsonl")
    deadline = time.time() + 60
    while time.time() < deadline and not (os.path.exists(crumbs) and
                                          os.path.getsize(crumbs) > 2000 and
                                          os.path.exists(events) and os.path.getsize(events)):
        time.sleep(0.005)
    game.send_signal(signal.SIGSEGV)
    code = game.wait(timeout=30)
    if code != -signal.SIGSEGV:
        raise AssertionError("the run did not crash: exit %d" % code)
    with open(crumbs) as f:
        return [json.loads(line)["breadcrumb"] for line in f if '"breadcrumb"' in line]


def device_events(data_dir):
    """The events of the device's own analytics file, older turned-over part first."""
    events = []
    for name in ("analytics.jsonl.1", "analytics.jsonl"):
        path = os.path.join(data_dir, name)
        if os.path.exists(path):
            with open(path) as f:
                events += [json.loads(line) for line in f if line.strip()]
    return [(e["event"], e["params"]) for e in events]


def stored_events(pg, where="name NOT IN ('crash', 'dropped')"):
    """(name, params) of the stored events in their order of arrival."""
    rows = pg.query("SELECT name, params::text FROM events WHERE %s ORDER BY row_id" % where)
    return [(r[0], json.loads(r[1])) for r in rows]
