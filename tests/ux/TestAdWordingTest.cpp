// The local network's test ads are seen by children whatever the ad settings: each one is plainly
// a test ad and asks for nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/ads/LocalAdNetwork.h"

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

TEST(TestAdWording, EveryCreativeIsMarkedAsATestAdAndOffersNothingToBuyWinOrSignUpFor) {
    // What a purchase prompt, a prize draw or a sign-up says.
    const char* offers[] = {"buy",  "gems",  "coins", "shop",   "price", "$",        "€",
                            "free", "win",   "prize", "draw",   "sign",  "join",     "register",
                            "now",  "offer", "deal",  "reward", "bonus", "subscribe"};
    for (const ads::LocalCreative& c : ads::LocalCreatives()) {
        SCOPED_TRACE(std::string(c.id));
        const std::string caption = Lower(c.caption);
        EXPECT_EQ(caption.rfind("test ad", 0), 0u) << c.caption;
        for (const char* offer : offers)
            EXPECT_EQ(caption.find(offer), std::string::npos) << c.caption << " says " << offer;
    }
}

}  // namespace
