/*
 * Calls OpenURL with accepted and refused addresses and checks three results together: the
 * returned flag, what reaches the link opener, and what the world's trace records. Each case
 * builds its own world and installs a mock opener before the call, so the mock sees whatever gets
 * through.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "support/World.h"

namespace {

using testing::_;
using testing::Return;

class MockLinkOpener : public engine::LinkOpener {
  public:
    MOCK_METHOD(bool, Open, (const std::string& url), (override));
};

struct LinkCase {
    const char* url;
    bool opened;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class OpenUrlTest : public testing::TestWithParam<LinkCase> {};

TEST_P(OpenUrlTest, OpensOnlyWebLinks) {
    testing_support::World world;
    MockLinkOpener opener;
    world.engine().application().SetLinkOpener(&opener);
    const std::string url = GetParam().url;
    if (GetParam().opened) {
        EXPECT_CALL(opener, Open(url)).WillOnce(Return(true));
    } else {
        // Checking the return value alone would miss a link that was opened and then reported as
        // refused.
        EXPECT_CALL(opener, Open(_)).Times(0);
    }

    EXPECT_EQ(world.engine().application().OpenURL(url), GetParam().opened);

    const auto links = world.Trace("link");
    if (GetParam().opened) {
        // Fatal on failure, since the next line indexes the first entry and an empty trace has
        // none.
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0]["url"], url);
    } else {
        EXPECT_TRUE(links.empty());
        EXPECT_FALSE(world.Trace("log").empty()) << "a refused link is logged";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, OpenUrlTest,
    testing::Values(
        LinkCase{"https://example.org/apps?id=7", true}, LinkCase{"http://example.org", true},
        LinkCase{"HTTPS://EXAMPLE.ORG/", true}, LinkCase{"ftp://example.org/file", false},
        LinkCase{"file:///etc/passwd", false}, LinkCase{"javascript:alert(1)", false},
        LinkCase{"market://details?id=7", false}, LinkCase{"", false}, LinkCase{"https://", false},
        LinkCase{" https://example.org", false}, LinkCase{"https://example.org/a b", false},
        LinkCase{"https://example.org/\n--flag", false}, LinkCase{"httpx://example.org", false}));

}  // namespace
