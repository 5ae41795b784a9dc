"""The game against the collector, as a studio runs them: whole-app autoplay and monkey runs, the
game and the collector killed with SIGKILL at moments drawn from fixed seeds, the collector down
for a while, family mode and a declined consent, and a crash that reaches the studio."""

import argparse
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

ARGS = None


def session_counter(data_dir):
    path = os.path.join(data_dir, "store.sqlite3")
    if not os.path.exists(path):
        return 0
    db = sqlite3.connect(path)
    try:
        rows = db.execute("SELECT value FROM kv WHERE key = 'analyticsSession'").fetchall()
        return int(rows[0][0]) if rows else 0
    finally:
        db.close()


class Device(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pg = harness.Postgres()

    @classmethod
    def tearDownClass(cls):
        cls.pg.close()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pc-device-")
        self.data = os.path.join(self.work, "data")
        self.collector = harness.Collector(ARGS.collector, self.pg)  # it makes the tables
        self.pg.query("TRUNCATE events")
        self.settings = harness.game_settings(self.work, self.collector.url)

    def tearDown(self):
        self.collector.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def assertRowsAreTheFile(self):
        self.assertEqual(harness.stored_events(self.pg), harness.device_events(self.data))

    def test_autoplay_and_monkey_runs_arrive_as_the_device_logged_them(self):
        harness.run_game(ARGS.program, self.data, self.settings, "--autoplay", "--rounds", "2")
        harness.run_game(ARGS.program, self.data, self.settings, "--autoplay")
        self.assertGreater(len(harness.device_events(self.data)), 6)
        self.assertRowsAreTheFile()
        # Each run is a session of its own, its events numbered in the order they were logged,
        # each with the game's version, the platform and a time.
        rows = self.pg.query("SELECT session, seq, version, platform, ts IS NOT NULL FROM events "
                             "ORDER BY row_id")
        by_session = {}
        for session, seq, version, platform, has_time in rows:
            by_session.setdefault(session, []).append(int(seq))
            self.assertEqual((version, platform, has_time), ("0.1", "android", "t"))
        self.assertEqual(sorted(by_session), ["1", "2"])
        for seqs in by_session.values():
            self.assertEqual(seqs, list(range(1, len(seqs) + 1)))
        # The monkey starts the app again and again on one data folder: a session each time.
        monkey = harness.run_game(ARGS.program, self.data, self.settings, "--monkey", "--seed",
                                  "13", "--seconds", "240")
        self.assertIn("monkey:", monkey.stdout)
        self.assertRowsAreTheFile()

    def test_kills_of_the_game_and_the_collector_lose_nothing_and_send_nothing_twice(self):
        draw = random.Random(20270104)
        segments = []  # (session, events the file gained, whether the run was killed)
        seen = 0
        for run in range(6):
            if run == 3:
                # The collector dies too, and comes back on its port before the next run.
                self.collector.kill()
                self.collector.start(self.collector.port)
            command = harness.game_command(ARGS.program, self.data, self.settings, "--autoplay",
                                           "--rounds", "3")
            game = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            killed = run < 5
            if killed:
                time.sleep(draw.uniform(0.05, 0.7))
                game.send_signal(signal.SIGKILL)
            code = game.wait(timeout=240)
            killed = killed and code == -signal.SIGKILL
            if not killed:
                self.assertEqual(code, 0)
            events = harness.device_events(self.data)
            session = session_counter(self.data)
            if segments and session == segments[-1][0]:
                # Killed before its start counted a session: it logged nothing either.
                self.assertEqual(events[seen:], [])
                continue
            segments.append((session, events[seen:], killed))
            seen = len(events)
        self.assertTrue(any(killed for _, _, killed in segments))
        # Every event the file holds is stored once, in its session in order; a run killed between
        # writing its last line and queueing it may miss that one event.
        for session, logged, killed in segments:
            rows = [(r[0], json.loads(r[1])) for r in self.pg.query(
                "SELECT name, params::text FROM events WHERE session = %d ORDER BY seq" % session)]
            if killed and len(rows) == len(logged) - 1:
                logged = logged[:-1]
            self.assertEqual(rows, logged, "session %d" % session)
        self.assertEqual(self.pg.query("SELECT count(*) FROM (SELECT session, seq FROM events "
                                       "GROUP BY 1, 2 HAVING count(*) > 1) twice"), [["0"]])
        total = sum(len(logged) for _, logged, _ in segments)
        stored = int(self.pg.query("SELECT count(*) FROM events")[0][0])
        self.assertGreaterEqual(stored, total - sum(1 for s in segments if s[2]))

    def test_the_collector_down_for_a_while_then_everything_arrives(self):
        self.collector.kill()
        harness.run_game(ARGS.program, self.data, self.settings, "--autoplay", "--rounds", "2")
        harness.run_game(ARGS.program, self.data, self.settings, "--autoplay")
        self.assertEqual(self.pg.query("SELECT count(*) FROM events"), [["0"]])
        self.collector.start(self.collector.port)
        harness.run_game(ARGS.program, self.data, self.settings, "--autoplay")
        self.assertRowsAreTheFile()

    def test_a_replay_plays_as_recorded_and_stores_nothing_twice(self):
        harness.run_game(ARGS.program, self.data, self.settings, "--autoplay")
        copy = os.path.join(self.work, "copy")
        shutil.copytree(self.data, copy)
        record = os.path.join(self.work, "run.replay")
        harness.run_game(ARGS.program, self.data, self.settings, "--autoplay", "--record", record)
        # The replay starts from the copy, queue and all, and sends its batches again.
        replay = subprocess.run([ARGS.program, "--replay", record, "--data-dir", copy,
                                 "--settings", self.settings], capture_output=True, text=True,
                                timeout=240)
        self.assertEqual(replay.returncode, 0, replay.stderr[-2000:])
        self.assertIn("as recorded", replay.stdout)
        self.assertRowsAreTheFile()

    def test_no_collector_sends_nothing_and_a_collector_the_rule_refuses_stops_the_start(self):
        harness.run_game(ARGS.program, self.data, harness.game_settings(self.work, ""),
                         "--autoplay")
        self.assertTrue(harness.device_events(self.data))
        self.assertFalse(os.path.exists(os.path.join(self.data, "analytics-queue.db")))
        self.assertEqual(session_counter(self.data), 0)
        for url in ("http://collector.example/v1/batch", "ftp://127.0.0.1/v1/batch",
                    "127.0.0.1:8787"):
            with self.subTest(url):
                done = subprocess.run(harness.game_command(
                    ARGS.program, os.path.join(self.work, "refused"),
                    harness.game_settings(self.work, url), "--autoplay"),
                    capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn("'collectorUrl'", done.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.work, "refused",
                                                             "analytics.jsonl")))
        self.assertEqual(self.pg.query("SELECT count(*) FROM events"), [["0"]])

    def test_family_mode_and_a_declined_consent_send_no_identifier(self):
        cases = [("family mode", ["--family-mode"], {"familyMode": True}),
                 ("declined consent", ["--consent", "decline"], {})]
        for what, flags, settings in cases:
            with self.subTest(what):
                self.pg.query("TRUNCATE events")
                data = os.path.join(self.work, what.replace(" ", "-"))
                path = harness.game_settings(self.work, self.collector.url, **settings)
                harness.run_game(ARGS.program, data, path, "--autoplay", *flags)
                self.assertEqual(harness.stored_events(self.pg), harness.device_events(data))
                self.assertEqual(self.pg.query(
                    "SELECT count(*) FROM events WHERE platform IS NOT NULL OR ts IS NOT NULL OR "
                    "session IS NOT NULL OR seq IS NOT NULL"), [["0"]])
                self.assertEqual(self.pg.query(
                    "SELECT count(*) = count(*) FILTER (WHERE day = current_date) FROM events"),
                    [["t"]])
                if settings.get("familyMode"):
                    self.assertEqual(session_counter(data), 0)  # not even kept on the device

    def test_a_crash_reaches_the_studio_with_its_reason_and_breadcrumbs(self):
        logged = harness.crash_a_run(ARGS.program, self.data, self.settings)
        harness.run_game(ARGS.program, self.data, self.settings, "--autoplay")
        rows = self.pg.query("SELECT params->>'reason', breadcrumbs::text, version, session "
                             "FROM events WHERE name = 'crash'")
        self.assertEqual(len(rows), 1)
        reason, breadcrumbs, version, session = rows[0]
        # With the consent kept from the crashed run, the report names that run's session.
        self.assertEqual((reason, version, session), ("signal SIGSEGV", "0.1", "1"))
        # The last breadcrumbs before the crash, oldest first (the signal may have come between a
        # line and its copy kept for the report).
        sent = json.loads(breadcrumbs)
        self.assertGreaterEqual(len(sent), min(len(logged), 64) - 1)
        self.assertTrue(sent)
        self.assertEqual(sent, logged[len(logged) - len(sent):] if len(sent) == len(logged[-64:])
                         else logged[-len(sent) - 1:-1])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--collector", required=True)
    parser.add_argument("--program", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
