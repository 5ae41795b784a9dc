"""The dashboard in headless Chromium, over a collector filled by autoplay runs and a crash: each
plot shows the runs' numbers, and the chosen span decides what is counted."""

import argparse
import collections
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

ARGS = None
SKIP = 77  # ctest reads this exit code as a skip


class Dashboard(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        cls.pg = harness.Postgres()
        cls.collector = harness.Collector(ARGS.collector, cls.pg)
        cls.work = tempfile.mkdtemp(prefix="pc-dashboard-")
        cls.data = os.path.join(cls.work, "data")
        settings = harness.game_settings(cls.work, cls.collector.url)
        # A crashed run first (its report goes with the next start), then two whole runs.
        harness.crash_a_run(ARGS.program, cls.data, settings)
        harness.run_game(ARGS.program, cls.data, settings, "--autoplay", "--rounds", "2")
        harness.run_game(ARGS.program, cls.data, settings, "--autoplay")

        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
        cls.profile = tempfile.mkdtemp(prefix="pc-browser-")
        for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-sync",
                     "--disable-background-networking", "--user-data-dir=" + cls.profile):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses to run as root otherwise
        driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
        cls.driver = webdriver.Chrome(service=Service(driver), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.collector.stop()
        cls.pg.close()
        shutil.rmtree(cls.work, ignore_errors=True)
        shutil.rmtree(cls.profile, ignore_errors=True)

    def plot(self, name):
        """{label: value} of one plot, each value as the mark says it and as it is drawn."""
        from selenium.webdriver.common.by import By
        bars = {}
        for bar in self.driver.find_elements(By.CSS_SELECTOR, "svg#%s g.bar" % name):
            value = int(bar.get_attribute("data-value"))
            drawn = bar.find_elements(By.TAG_NAME, "text")[-1].text
            self.assertEqual(drawn, str(value))
            bars[bar.get_attribute("data-label")] = value
        return bars

    def test_each_plot_shows_the_runs_numbers(self):
        self.driver.get(self.collector.dashboard)
        today = time.strftime("%Y-%m-%d", time.gmtime())
        # What the collector holds of the runs: the device's events, less perhaps the one the
        # crash cut off between the device's own record and the queue.
        events = harness.stored_events(self.pg)
        self.assertIn(len(harness.device_events(self.data)) - len(events), (0, 1))
        logged = collections.Counter(name for name, _ in events)
        # Three sessions today, one of which crashed.
        self.assertEqual(self.plot("sessions"), {today: 3})
        self.assertEqual(self.plot("crashfree"), {today: 2})
        self.assertEqual(self.plot("crashes"), {"signal SIGSEGV": 1})
        from selenium.webdriver.common.by import By
        crumbs = self.driver.find_element(By.ID, "breadcrumbs").text
        self.assertIn("signal SIGSEGV", crumbs)
        self.assertIn("Bannner ad request for load", crumbs)
        funnel = self.plot("funnel")
        self.assertEqual(list(funnel), ["screen_view=0-Logo", "screen_view=2-MainMenu",
                                        "patient_chosen"] +
                         ["stage_start=%d" % n for n in range(1, 8)] + ["screen_view=7-EndScene"])
        for step, count in funnel.items():
            name, _, value = step.partition("=")
            self.assertEqual(count, sum(1 for n, params in events if n == name and
                                        (not value or value in params.values())), step)
        # Three starts pass the logo; every treatment that began at stage 1 and reached its end
        # shows the end screen (the crashed run may stop inside one).
        self.assertEqual(funnel["screen_view=0-Logo"], 3)
        self.assertGreater(funnel["patient_chosen"], 0)
        self.assertGreater(funnel["screen_view=7-EndScene"], 0)
        self.assertEqual(funnel["screen_view=7-EndScene"], logged["treatment_end"])
        self.assertGreaterEqual(funnel["stage_start=1"], funnel["screen_view=7-EndScene"])
        # Per format: the requests, fills and impressions the device counted, and its clicks.
        expected = collections.Counter()
        kinds = {"ad_request": "requests", "ad_fill": "fills", "ad_impression": "impressions"}
        for name, params in events:
            if name in kinds:
                expected[params["placement"] + " " + kinds[name]] += 1
            elif name == "ad_appopenclicked":
                expected["appopen clicks"] += 1
            elif name.startswith("ad_") and name.endswith("_clicked"):
                expected[name[3:-8] + " clicks"] += 1
        formats = {label.split(" ")[0] for label in expected}
        self.assertTrue({"banner", "interstitial", "appopen"} <= formats, formats)
        for f in formats:
            for kind in ("requests", "fills", "impressions", "clicks"):
                expected.setdefault(f + " " + kind, 0)
        ads = self.plot("ads")
        self.assertEqual(ads, dict(expected))
        self.assertGreater(ads["interstitial requests"], 0)
        self.assertGreater(ads["interstitial impressions"], 0)
        self.assertLessEqual(ads["interstitial fills"], ads["interstitial requests"])

    def test_a_span_without_the_runs_shows_nothing_and_a_bad_span_is_refused(self):
        self.driver.get(self.collector.dashboard + "?from=2001-01-01&to=2001-01-31")
        self.assertEqual(self.plot("sessions"), {})
        self.assertEqual(self.plot("crashes"), {})
        self.assertEqual(set(self.plot("funnel").values()), {0})
        import urllib.error
        import urllib.request
        for span in ("from=yesterday", "to=2027-13-01", "from=2027-01-01'--"):
            with self.subTest(span):
                with self.assertRaises(urllib.error.HTTPError) as refused:
                    urllib.request.urlopen(self.collector.dashboard + "?" + span, timeout=10)
                self.assertEqual(refused.exception.code, 400)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--collector", required=True)
    parser.add_argument("--program", required=True)
    ARGS, rest = parser.parse_known_args()
    try:
        import selenium  # noqa: F401
    except ImportError:
        print("dashboard test: python3-selenium is not installed (scripts/install-web-deps.sh)")
        sys.exit(SKIP)
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        print("dashboard test: no Chromium (scripts/install-web-deps.sh installs it)")
        sys.exit(SKIP)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
