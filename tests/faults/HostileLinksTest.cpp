// Links from outside (the remote configuration's promotion, a settings file, an ad's click) as the
// game hands them to the system: every hostile one is refused before any program starts, and the
// good ones on the other side of the line open.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/WebLink.h"
#include "platform/net/SpawnLinkOpener.h"
#include "support/RecordingOpener.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct LinkCase {
    std::string what;
    std::string url;
    bool opens;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c) {
    return out << c.what << ": '" << engine::LoggableLink(c.url) << "'";
}

std::vector<LinkCase> Links() {
    const std::string longPath(engine::kMaxWebLinkBytes - 20, 'a');
    std::string longHost;
    while (longHost.size() < 260) longHost += "abcdefghij.";
    return {
        // Other schemes, in any case.
        {"a local file", "file:///etc/passwd", false},
        {"a local file, upper case", "FILE:///etc/passwd", false},
        {"script", "javascript:alert(1)", false},
        {"script, mixed case", "JavaScript:alert(document.cookie)", false},
        {"script dressed as a web link", "javascript://example.org/%0aalert(1)", false},
        {"inline data", "data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==", false},
        {"an app intent", "intent://scan/#Intent;scheme=zxing;package=com.example;end", false},
        {"a network share", "smb://attacker.example/share/run.exe", false},
        {"file transfer", "ftp://example.org/file", false},
        {"a store scheme", "market://details?id=7", false},
        {"a scheme like http", "httpx://example.org", false},
        {"no scheme", "example.org/privacy", false},
        {"an empty link", "", false},
        // No host.
        {"nothing after the scheme", "https://", false},
        {"a path where the host goes", "https:///etc/passwd", false},
        {"a query where the host goes", "https://?q=1", false},
        {"a fragment where the host goes", "https://#top", false},
        {"only a port", "https://:443/", false},
        {"a lone dot", "http://./", false},
        {"an empty label", "https://example..org/", false},
        {"one slash", "https:/example.org", false},
        {"no slashes", "https:example.org", false},
        // Credentials in the authority.
        {"user and password", "https://user:secret@example.org/", false},
        {"user", "https://user@example.org/", false},
        {"a trusted name before an '@'", "https://pocket-clinic.example@evil.example/", false},
        {"empty credentials", "https://:@example.org/", false},
        {"a backslash before an '@'", "https://good.example\\@evil.example/", false},
        {"backslashes for slashes", "https:\\\\evil.example\\", false},
        // Control characters, newlines, a leading dash.
        {"a control character", "https://example.org/\x01", false},
        {"a tab in the host", "https://exa\tmple.org/", false},
        {"a header after a newline", "https://example.org/\r\nSet-Cookie: a=1", false},
        {"an option after a newline", "https://example.org/\n--flag", false},
        {"delete", "https://example.org/\x7f", false},
        {"a NUL that hides the rest", "https://example.org/\0.evil.example"s, false},
        {"a next-line character", "https://example.org/\xc2\x85", false},
        {"a right-to-left override", "https://example.org/\xe2\x80\xaegnp.exe", false},
        {"a space before the link", " https://example.org", false},
        {"a space in the host", "https://exa mple.org/", false},
        {"an option", "--help", false},
        {"a dash before the link", "-https://example.org/", false},
        {"an option and a link", "--new-window https://example.org/", false},
        {"a label starting with a dash", "https://-oProxyCommand.example/", false},
        // Very long.
        {"a very long path", "https://example.org/" + std::string(8000, 'a'), false},
        {"one character too many", "https://example.org/" + longPath + "a", false},
        {"a label over 63 characters", "https://" + std::string(64, 'a') + ".example/", false},
        {"a host over 253 characters", "https://" + longHost + "/", false},
        // Hosts and ports that do not parse.
        {"a percent-encoded host", "https://exa%6dple.org/", false},
        {"a bracket character in the host", "https://exam<ple.org/", false},
        {"letters for a port", "https://example.org:abc/", false},
        {"a port past 65535", "https://example.org:65536/", false},
        // IPv6 forms.
        {"IPv6 without its closing bracket", "https://[::1/", false},
        {"IPv6 without brackets", "https://::1/", false},
        {"empty brackets", "https://[]/", false},
        {"three colons", "https://[:::1]/", false},
        {"nine groups", "https://[1:2:3:4:5:6:7:8:9]/", false},
        {"two gaps", "https://[1::2::3]/", false},
        {"a group of five digits", "https://[12345::1]/", false},
        {"a group that is not hex", "https://[g::1]/", false},
        {"a zone", "https://[fe80::1%25eth0]/", false},
        {"a name after the brackets", "https://[::1]evil.example/", false},
        {"a second closing bracket", "https://[::1]]/", false},
        {"a bad port after IPv6", "https://[::1]:99999/", false},
        {"IPv4 before the gap", "https://[1.2.3.4::1]/", false},
        // Good links.
        {"https", "https://example.org/apps?id=7", true},
        {"http", "http://example.org", true},
        {"the game's privacy page", "https://pocket-clinic.example/privacy/0", true},
        {"upper-case scheme and host", "HTTPS://EXAMPLE.ORG/", true},
        {"mixed-case scheme", "HtTpS://example.org/", true},
        {"characters a shell acts on", "https://example.org/privacy?a=1&b=$(touch%20x);c", true},
        {"a fragment", "https://example.org/page#part", true},
        {"a query straight after the host", "https://example.org?ref=menu", true},
        {"a name ending in a dot", "https://example.org./", true},
        {"an encoded international name", "https://xn--bcher-kva.example/", true},
        {"IPv4 and a port", "https://127.0.0.1:8443/", true},
        {"IPv6 loopback", "https://[::1]/", true},
        {"IPv6 with a port", "http://[::1]:8080/x", true},
        {"a full IPv6 address", "https://[2001:db8:0:0:0:ff00:42:8329]/", true},
        {"a shortened IPv6 address", "https://[2001:db8::ff00:42:8329]/", true},
        {"IPv4 inside IPv6", "https://[::ffff:192.0.2.1]/", true},
        {"the longest link", "https://example.org/" + longPath, true},
    };
}

// Every line the log took, and whether one of them was split by what it showed.
bool OneLineEach(const std::vector<nlohmann::json>& logs) {
    for (const auto& line : logs) {
        const std::string text = line.value("text", "");
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x7f) return false;
        }
    }
    return true;
}

class HostileLinks : public testing::TestWithParam<LinkCase> {};

// The game's own door: the application passes on only what its opener may open, and what it
// refuses it logs on one line, whatever the link holds.
TEST_P(HostileLinks, TheApplicationPassesOnOnlyWebLinks) {
    const LinkCase& link = GetParam();
    testing_support::World world;
    testing_support::RecordingOpener opener;
    world.engine().application().SetLinkOpener(&opener);

    EXPECT_EQ(world.engine().application().OpenURL(link.url), link.opens);

    const auto links = world.Trace("link");
    if (link.opens) {
        EXPECT_EQ(opener.opened, std::vector<std::string>{link.url});
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0]["url"], link.url);
    } else {
        EXPECT_TRUE(opener.opened.empty());
        EXPECT_TRUE(links.empty());
        const auto logs = world.Trace("log");
        ASSERT_FALSE(logs.empty()) << "a refused link is logged";
        EXPECT_TRUE(OneLineEach(logs)) << logs.back().dump();
        EXPECT_LT(logs.back().value("text", "").size(), 400u) << "the log shows the link whole";
    }
    world.engine().application().SetLinkOpener(nullptr);
}

// The system's opener, replaced by a script that notes every start: a hostile link starts no
// program at all, a good one reaches it as one argument, as it is.
TEST_P(HostileLinks, TheOpenerStartsNoProgramForAHostileLink) {
    const LinkCase& link = GetParam();
    testing_support::TempDir folder;
    const fs::path program = folder.path() / "opener";
    const fs::path started = folder.path() / "started";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> \"$(dirname \"$0\")/started.part\"\n"
                  "mv \"$(dirname \"$0\")/started.part\" \"$(dirname \"$0\")/started\"\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    net::SpawnLinkOpener opener(program.string());

    EXPECT_EQ(opener.Open(link.url), link.opens);

    if (!link.opens) {
        EXPECT_FALSE(fs::exists(started) || fs::exists(folder.path() / "started.part"));
        return;
    }
    // The program runs detached from the game: wait for its note, at most ten seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(started) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(started);
    std::stringstream note;
    note << in.rdbuf();
    EXPECT_EQ(note.str(), "1:" + link.url + "\n");
}

INSTANTIATE_TEST_SUITE_P(Links, HostileLinks, testing::ValuesIn(Links()),
                         [](const testing::TestParamInfo<LinkCase>& info) {
                             std::string name = (info.param.opens ? "Opens_" : "Refused_");
                             for (char c : info.param.what) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
