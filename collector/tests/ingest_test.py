"""The collector on its own: good batches are stored once, bad ones are refused with a status and
stored nowhere, senders over their rate wait, and the retention job deletes old days."""

import argparse
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

ARGS = None


class Ingest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pg = harness.Postgres()
        cls.collector = harness.Collector(ARGS.collector, cls.pg,
                                          extra=["--allow-origin", "https://game.example"])

    @classmethod
    def tearDownClass(cls):
        cls.collector.stop()
        cls.pg.close()

    def setUp(self):
        self.pg.query("TRUNCATE events")

    def count(self):
        return int(self.pg.query("SELECT count(*) FROM events")[0][0])

    def test_a_batch_is_stored_in_order_and_each_id_once(self):
        batch = {"events": [harness.event(1, name="first", params={"placement": "it's \"x\"; --"}),
                            harness.event(2, name="second", session=3, seq=1, ts=1799000000000,
                                          platform="android"),
                            harness.event(3, name="crash", params={"reason": "signal SIGSEGV"},
                                          breadcrumbs=["opened the menu", "tapped play"])]}
        self.assertEqual(self.collector.post(batch), (200, {"accepted": 3, "duplicates": 0}))
        # The same batch again, as after a kill before the answer: nothing new.
        self.assertEqual(self.collector.post(batch), (200, {"accepted": 0, "duplicates": 3}))
        rows = self.pg.query("SELECT id, name, params->>'placement', session, seq, "
                             "breadcrumbs::text FROM events ORDER BY row_id")
        self.assertEqual([r[1] for r in rows], ["first", "second", "crash"])
        self.assertEqual(rows[0][2], "it's \"x\"; --")  # stored as sent, never read as SQL
        self.assertEqual(rows[1][3:5], ["3", "1"])
        self.assertEqual(rows[2][5], '["opened the menu", "tapped play"]')

    def test_bad_batches_are_refused_and_stored_nowhere(self):
        good = harness.event(10)
        cases = [
            ("not JSON", b"{\"events\": [", 400),
            ("not an object of events", [good], 400),
            ("no events", {"events": []}, 400),
            ("51 events", {"events": [harness.event(100 + i) for i in range(51)]}, 400),
            ("a member too many", {"events": [good], "extra": 1}, 400),
            ("an unknown event member", {"events": [dict(good, device="abc")]}, 400),
            ("an id of capitals", {"events": [dict(good, id="A" * 32)]}, 400),
            ("no name", {"events": [{k: v for k, v in good.items() if k != "name"}]}, 400),
            ("a NUL in the name", {"events": [dict(good, name="a\u0000b")]}, 400),
            ("a day that is no date", {"events": [dict(good, day="2027-02-30")]}, 400),
            ("a parameter that is a number", {"events": [dict(good, params={"n": 1})]}, 400),
            ("a session of 0", {"events": [dict(good, session=0)]}, 400),
            ("breadcrumbs on no crash", {"events": [dict(good, breadcrumbs=["x"])]}, 400),
            # One bad event refuses the whole batch, the good ones with it.
            ("a good and a bad event", {"events": [harness.event(11), dict(good, ts="now")]}, 400),
            ("over 64 KiB", {"events": [harness.event(12, params={"p": "x" * 70000})]}, 413),
        ]
        for what, body, status in cases:
            with self.subTest(what):
                code, answer = self.collector.post(body)
                self.assertEqual(code, status, answer)
        code, _ = self.collector.post({"events": [good]}, content_type="application/xml")
        self.assertEqual(code, 415)
        self.assertEqual(self.count(), 0)

    def test_pages_send_only_from_an_allowed_origin(self):
        page = {"Origin": "https://game.example"}
        seen = {}
        code, _ = self.collector.post(b"", headers=dict(page, **{
            "Access-Control-Request-Method": "POST",
            "Access-Control-Request-Headers": "content-type"}), method="OPTIONS",
            answer_headers=seen)
        self.assertEqual(code, 204)
        self.assertEqual(seen.get("Access-Control-Allow-Origin"), "https://game.example")
        self.assertIn("Content-Type", seen.get("Access-Control-Allow-Headers", ""))
        # A beacon's batch comes as text.
        seen = {}
        self.assertEqual(self.collector.post({"events": [harness.event(40)]},
                                             content_type="text/plain;charset=UTF-8",
                                             headers=page, answer_headers=seen)[0], 200)
        self.assertEqual(seen.get("Access-Control-Allow-Origin"), "https://game.example")
        for method in ("POST", "OPTIONS"):
            with self.subTest(method):
                code, _ = self.collector.post({"events": [harness.event(41)]}, method=method,
                                              headers={"Origin": "https://other.example"})
                self.assertEqual(code, 403)
        self.assertEqual(self.pg.query("SELECT id FROM events"), [["%032x" % 40]])

    def test_the_retention_job_deletes_only_old_days(self):
        self.collector.post({"events": [harness.event(20, day="2001-01-01"), harness.event(21)]})
        done = subprocess.run([ARGS.collector, "--db", self.pg.conninfo, "--retention-days", "30",
                               "--retention-once"], capture_output=True, text=True, timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("deleted 1 events older than 30 days", done.stdout)
        self.assertEqual(self.pg.query("SELECT id FROM events"), [["%032x" % 21]])


class RatePerSender(unittest.TestCase):
    def test_a_sender_over_its_rate_waits_and_nothing_of_it_is_stored(self):
        pg = harness.Postgres()
        try:
            collector = harness.Collector(ARGS.collector, pg, extra=["--rate", "0.01",
                                                                     "--burst", "2"])
            try:
                codes = [collector.post({"events": [harness.event(30 + i)]})[0]
                         for i in range(3)]
                self.assertEqual(codes, [200, 200, 429])
                self.assertEqual(pg.query("SELECT count(*) FROM events"), [["2"]])
            finally:
                collector.stop()
        finally:
            pg.close()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--collector", required=True)
    parser.add_argument("--program", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
