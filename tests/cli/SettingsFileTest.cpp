/*
 * Starts the built program headless with settings files written for the purpose and judges how it
 * read them from the outside: by exit code, stderr and, where the start is refused, the absence of
 * the data folder. Two outcomes are told apart: a value that can't be used ends the start with
 * code 2 and a message, while an unknown key brings only a warning and the run ends with 0. The
 * fixture supplies a temporary folder and the usual command line; tests that need other flags, or
 * no settings file at all, call cli_test::Run themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Program.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using cli_test::Outcome;
using cli_test::WriteFile;

// GoogleTest builds a new fixture object for each TEST_F, so tests don't see each other's files.
// The cases looped over inside one test do share a folder, which is why the loops name files after
// the case or write the same file again before each run.
class SettingsFile : public ::testing::Test {
  protected:
    fs::path work() const { return work_.path(); }
    // Only named here, not created: a test can then take its existence after a run as proof that
    // the program got as far as writing.
    fs::path data() const { return work() / "data"; }

    // A tenth of a second is asked for because the settings are read at the start; a good file
    // gives a short run ending with 0, a bad one ends before play. The settings path need not
    // exist, which the "missing" case relies on.
    Outcome RunWith(const fs::path& settings) const {
        return cli_test::Run({"--headless", "--seconds", "0.1", "--settings", settings.string(),
                              "--data-dir", data().string()},
                             work());
    }

  private:
    testing_support::TempDir work_;
};

// Each case feeds one faulty file to a new process and looks for fragments of the message instead
// of its full wording, so the text may be reworded as long as the file, the key and the cause stay
// in it. Numeric cases sit just past a limit where they can: 11 and -1 for a store range of 0 to
// 10, 86401 for a poll limit of 86400, 61 for a latency of 0 to 60.
TEST_F(SettingsFile, BadFileStopsTheStartNamingTheFileTheKeyAndTheProblem) {
    struct Case {
        const char* name;
        std::string text;  // the file's contents; none written for "missing"
        // Fragments that must each appear somewhere in stderr; their order doesn't matter.
        std::vector<std::string> said;
    };
    // Eleven entries, the length the link tables must have, so the table's size is not what stops
    // the case using it.
    const std::string eleven = R"(["a","b","c","d","e","f","g","h","i","j","k"])";
    const auto https = [](int count) {
        std::string list;
        for (int i = 0; i < count; ++i)
            list += R"(, "https://pages.example/)" + std::to_string(i) + "\"";
        return list;
    };
    // One bad link ahead of these ten makes eleven entries, so the length check passes and the
    // message must blame entry 0.
    const std::string tenHttps = https(10);
    // Dropping the first two characters removes the leading comma, and the one added at the end
    // makes room for the entry that follows. Three links before the bad one and seven after make
    // eleven again, with the bad one at index 3, the "entry 3" the case expects.
    const std::string threeHttps = https(3).substr(2) + ", ";
    const std::string sevenHttps = https(7);
    // Two of the literals use the delimiters x and j because their text holds `)"` after alert(1),
    // which would end a plain R"( literal too early. A new case needs a name of its own, since it
    // becomes the file name, and "folder" and "missing" are treated specially in the loop below.
    const Case cases[] = {
        {"missing", "", {"cannot be read"}},
        {"folder", "", {"cannot be read", "folder"}},
        {"not-json", "{\"selectStore\": 0,", {"is not JSON"}},
        {"number-out-of-range",
         R"({"remoteConfigPollSeconds": 1e400})",
         {"is not JSON", "number overflow", "1e400"}},
        {"not-an-object", "[1, 2]", {"JSON object", "array"}},
        {"text-as-flag", R"({"usingBannerAd": "yes"})", {"'usingBannerAd'", "true or false"}},
        {"number-as-text", R"({"adBannerID": 7})", {"'adBannerID'", "text", "number"}},
        {"text-as-store", R"({"selectStore": "3"})", {"'selectStore'", "whole number"}},
        {"fraction-as-store", R"({"selectStore": 2.5})", {"'selectStore'", "whole number"}},
        {"store-above", R"({"selectStore": 11})", {"'selectStore'", "0 to 10", "11"}},
        {"store-below", R"({"selectStore": -1})", {"'selectStore'", "0 to 10", "-1"}},
        {"short-table", R"({"privacyPolicyLinks": ["a"]})", {"'privacyPolicyLinks'", "11"}},
        {"table-entry",
         R"({"developerPageLinks": ["a","b","c","d","e","f","g","h","i","j",5]})",
         {"'developerPageLinks'", "entry 10"}},
        {"table-as-text", R"({"privacyPolicyLinks": "a"})", {"'privacyPolicyLinks'", "list"}},
        {"anchor", R"({"selectAdPosition": "Middle"})", {"'selectAdPosition'", "Middle"}},
        {"platform", R"({"platform": "console"})", {"'platform'", "android"}},
        {"platform-as-flag", R"({"platform": true})", {"'platform'", "boolean"}},
        {"null-page", R"({"storeDetailsPage": null})", {"'storeDetailsPage'", "null"}},
        {"config-url-number", R"({"remoteConfigUrl": 8000})", {"'remoteConfigUrl'", "text"}},
        {"config-url-refused",
         R"({"remoteConfigUrl": "http://config.example/c.json"})",
         {"'remoteConfigUrl'", "loopback"}},
        {"allowed-origin-with-path",
         R"({"remoteConfigAllowedOrigins": ["https://config.example/c.json"]})",
         {"'remoteConfigAllowedOrigins'", "no path"}},
        {"allowed-origin-scheme",
         R"x({"remoteConfigAllowedOrigins": ["javascript:alert(1)"]})x",
         {"'remoteConfigAllowedOrigins'", "not an http or https origin"}},
        {"allowed-origins-as-text",
         R"({"remoteConfigAllowedOrigins": "https://config.example"})",
         {"'remoteConfigAllowedOrigins'", "list of origins"}},
        {"poll-zero",
         R"({"remoteConfigPollSeconds": 0})",
         {"'remoteConfigPollSeconds'", "above 0"}},
        {"poll-negative", R"({"remoteConfigPollSeconds": -5})", {"'remoteConfigPollSeconds'"}},
        {"poll-over-a-day",
         R"({"remoteConfigPollSeconds": 86401})",
         {"'remoteConfigPollSeconds'", "86400"}},
        {"poll-as-text", R"({"remoteConfigPollSeconds": "60"})", {"'remoteConfigPollSeconds'"}},
        {"geography",
         R"({"consentDebugGeography": "moon"})",
         {"'consentDebugGeography'", "\"notEea\"", "moon"}},
        {"fail-form-as-text",
         R"({"consentFailForm": "no"})",
         {"'consentFailForm'", "true or false"}},
        {"local-ads-as-list", R"({"localAds": []})", {"'localAds'", "object", "array"}},
        {"fill-above-one",
         R"({"localAds": {"banner": {"fillRate": 1.5}}})",
         {"'localAds'", "'banner'", "'fillRate'", "0 to 1", "1.5"}},
        {"fill-below-zero",
         R"({"localAds": {"appOpen": {"fillRate": -0.1}}})",
         {"'appOpen'", "'fillRate'"}},
        {"latency-over-a-minute",
         R"({"localAds": {"rewarded": {"loadLatency": 61}}})",
         {"'rewarded'", "'loadLatency'", "0 to 60"}},
        {"format-as-number", R"({"localAds": {"mrec": 1}})", {"'mrec'", "object"}},
        {"ready-as-text", R"({"localAds": {"adapterReady": "yes"}})", {"'adapterReady'"}},
        {"close-delay-as-text",
         R"({"localAds": {"interstitialCloseDelay": "3"}})",
         {"'interstitialCloseDelay'", "number"}},
        {"negative-seed", R"({"localAds": {"seed": -1}})", {"'seed'", "whole number"}},
        {"plain-click-url",
         R"({"localAds": {"clickUrl": "http://ads.example/x"}})",
         {"'clickUrl'", "https"}},
        // Every page that leaves the app is an https link the opener takes, checked at load.
        {"script-privacy-link",
         R"j({"privacyPolicyLinks": ["javascript:alert(1)")j" + tenHttps + "]}",
         {"'privacyPolicyLinks'", "https link", "javascript:alert(1)", "entry 0"}},
        {"file-developer-link",
         R"({"developerPageLinks": [)" + threeHttps + R"("file:///etc/passwd")" + sevenHttps + "]}",
         {"'developerPageLinks'", "file:///etc/passwd", "entry 3"}},
        {"plain-store-page",
         R"({"storeDetailsPage": "http://store.example/details?id="})",
         {"'storeDetailsPage'", "https link"}},
        {"package-breaking-the-link",
         R"({"packageId": "a b"})",
         {"'packageId'", "cannot be opened"}},
        {"click-url-without-host",
         R"({"localAds": {"clickUrl": "https://"}})",
         {"'clickUrl'", "cannot be opened"}},
        // The first bad key stops the start, whatever good keys came with it.
        {"good-then-bad",
         R"({"privacyPolicyLinks": )" + eleven + R"(, "IsDebuging": 1})",
         {"'IsDebuging'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = work() / (std::string(c.name) + ".json");
        // A directory stands where the file should be, so the path exists but can't be read as a
        // file.
        if (std::string(c.name) == "folder") {
            fs::create_directory(file);
        } else if (std::string(c.name) != "missing") {
            WriteFile(file, c.text);
        }
        const Outcome outcome = RunWith(file);
        // Separates an orderly refusal from a crash or a run killed at the time limit, where
        // `exited` stays false.
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exitCode, 2);
        // The full path is required, so an operator can tell which file was read.
        EXPECT_NE(outcome.err.find(file.string()), std::string::npos) << outcome.err;
        for (const auto& part : c.said) {
            EXPECT_NE(outcome.err.find(part), std::string::npos) << outcome.err;
        }
        // The data folder is shared by the cases and not removed between them, so once one case
        // lets it be created, the later ones fail here too; look at the first failing case.
        EXPECT_FALSE(fs::exists(data())) << "nothing is written before the settings are checked";
    }
}

// Bytes from the file that are not text (invalid UTF-8, control characters) are shown escaped, so
// the message cannot garble the terminal or forge a line of its own.
TEST_F(SettingsFile, BytesThatAreNotTextAreShownEscaped) {
    const fs::path file = work() / "binary.json";
    // An ordinary literal, not a raw one, so that \xff and \xfe become real bytes in the file.
    // They are not valid UTF-8, which makes the file unreadable as JSON and ends the start with 2.
    WriteFile(file, "{\"selectStore\": 0, \"store\xff\xfe\": 1}");
    const Outcome outcome = RunWith(file);
    EXPECT_EQ(outcome.exitCode, 2);
    // Looks for the four printed characters \xff, a backslash and three more, while the next check
    // looks for the single byte itself.
    EXPECT_NE(outcome.err.find("store\\xff"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\xff'), std::string::npos) << "a raw byte reached the terminal";

    // A key that holds a control character, through a JSON escape, is warned about escaped.
    WriteFile(file, R"({"\u001b[2Jsneaky": 1})");
    const Outcome warned = RunWith(file);
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_NE(warned.err.find("unknown key '\\x1b[2Jsneaky'"), std::string::npos) << warned.err;
    EXPECT_EQ(warned.err.find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
}

// The consent and ad settings reach the services the program starts with.
TEST_F(SettingsFile, ConsentSettingsReachTheConsentFlow) {
    const fs::path file = work() / "settings.json";
    WriteFile(file, R"({"consentFailUpdate": true, "localAds": {"initLatency": 0.2,
                        "banner": {"fillRate": 0.5, "loadLatency": 2}, "seed": 7}})");
    // A failed consent update must not stop the game: the error line on stderr shows the setting
    // arrived, and the exit code is still 0.
    const Outcome outcome = RunWith(file);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("Failed to gather consent with error: "), std::string::npos)
        << outcome.err;
}

// A misspelt key is warned about once, with the key it most likely meant, and the game starts; the
// keys spelt right are read as usual.
TEST_F(SettingsFile, UnknownKeyIsWarnedAboutOnceWithTheNearestKeyAndTheGameStarts) {
    // The misspellings cover swapped letters, letter case and a missing letter, at the top level
    // and inside nested objects. A nested key is reported by its bare name, and its suggestion
    // comes from the keys valid at that place, as fillRate does for filRate within banner.
    const struct {
        const char* name;
        std::string text;
        std::string warned;  // the unknown key as the warning shows it
        std::string nearest;
    } cases[] = {
        {"swapped-letters", R"({"selectStore": 4, "selectStroe": 5, "platform": "ios"})",
         "selectStroe", "selectStore"},
        {"letter-case", R"({"isdebuging": true})", "isdebuging", "IsDebuging"},
        {"a-letter-missing", R"({"consentFailUpdte": false})", "consentFailUpdte",
         "consentFailUpdate"},
        {"in-the-ad-network", R"({"localAds": {"interstitalCloseDelay": 2}})",
         "interstitalCloseDelay", "interstitialCloseDelay"},
        {"in-an-ad-format", R"({"localAds": {"banner": {"filRate": 0.5}}})", "filRate", "fillRate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = work() / (std::string(c.name) + ".json");
        WriteFile(file, c.text);
        const Outcome outcome = RunWith(file);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        const std::string warning = "unknown key '" + c.warned +
                                    "' is ignored; the nearest known key is '" + c.nearest + "'";
        const std::size_t at = outcome.err.find(warning);
        EXPECT_NE(at, std::string::npos) << outcome.err;
        // The search starts one past the first match, so that match isn't found again, and it uses
        // only the beginning of the warning so that a second one with a different ending counts
        // too.
        EXPECT_EQ(outcome.err.find("unknown key '" + c.warned + "'", at + 1), std::string::npos)
            << "warned more than once:\n"
            << outcome.err;
    }
}

// An unknown key beside a value of the wrong kind: the warning, then the stop.
TEST_F(SettingsFile, UnknownKeyBesideAWrongTypeStillStopsTheStart) {
    const fs::path file = work() / "settings.json";
    WriteFile(file, R"({"usingBanerAd": false, "usingMREC": "no"})");
    const Outcome outcome = RunWith(file);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.err;
    // The misspelt key's warning has to survive the refusal, so both mistakes can be corrected
    // after one run.
    EXPECT_NE(outcome.err.find("the nearest known key is 'usingBannerAd'"), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("'usingMREC'"), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(data())) << "nothing is written before the settings are checked";
}

// The file's http address on config.example is the one refused with code 2 in the bad-file test.
// Here the same value passes once --remote-config is given, so the flag has to replace it before
// it is checked. An empty flag value counts as given and also overrides the file.
TEST_F(SettingsFile, RemoteConfigurationSourceFromTheFileOrTheFlagOverIt) {
    const fs::path file = work() / "settings.json";
    const fs::path document = work() / "config.json";
    // A local document for the first case, whose source is a plain file path, not a URL.
    WriteFile(document, R"({"show_banner_ad": false})");
    const struct {
        const char* name;
        std::string settings;
        std::vector<std::string> flags;
    } cases[] = {
        {"file-source",
         R"({"remoteConfigUrl": ")" + document.string() + R"(", "remoteConfigPollSeconds": 0.5})",
         {}},
        {"flag-over-a-refused-url",
         R"({"remoteConfigUrl": "http://config.example/c.json"})",
         {"--remote-config", "http://127.0.0.1:9/config.json"}},
        {"flag-clears-the-source",
         R"({"remoteConfigUrl": "http://config.example/c.json"})",
         {"--remote-config", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(file, c.settings);
        // RunWith takes no further flags, so the same command line is built here and the case's
        // own are added at the end.
        std::vector<std::string> args = {"--headless",  "--seconds",  "0.1",          "--settings",
                                         file.string(), "--data-dir", data().string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const Outcome outcome = cli_test::Run(args, work());
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    }
}

// A link's scheme is read in any case, as the opener reads it: "HTTPS://" is an https link.
TEST_F(SettingsFile, LinksAndOriginsAreTakenWhateverTheCaseOfTheirScheme) {
    const fs::path file = work() / "settings.json";
    // Host names are in mixed case as well, and the second origin is plain http on the loopback
    // address, which is accepted where the click link has to be https.
    WriteFile(file, R"({"storeDetailsPage": "HTTPS://Store.Example/details?id=",
                        "localAds": {"clickUrl": "Https://ads.example/x"},
                        "remoteConfigAllowedOrigins": ["HTTPS://Config.Example", "Http://127.0.0.1:9"]})");
    const Outcome outcome = RunWith(file);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

// RunWith would pass --settings, so the command is spelt out without it and the program has to
// find its own file. Silence about a "settings file" on stderr is the sign that nothing was wrong
// with it.
TEST_F(SettingsFile, ShippedFileIsFoundBesideTheProgram) {
    const Outcome outcome =
        cli_test::Run({"--headless", "--seconds", "0.1", "--data-dir", data().string()}, work());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("settings file"), std::string::npos) << outcome.err;
}

}  // namespace
