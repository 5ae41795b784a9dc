// The local network's test ads are seen by children whatever the ad settings: each one is plainly
// a test ad and asks for nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>

#include "platform/ads/LocalAdNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Text.h"
#include "support/World.h"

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

// A full-screen test ad, in a window of the game's default size and in a tall one: its caption
// is written under the picture, inside the window, never over the picture.
TEST(TestAdWording, TheFullScreenCaptionSitsUnderThePictureInsideTheWindow) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{900, 1200}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        testing_support::World world;
        world.engine().screen().SetSize(w, h);
        ads::LocalAdSettings settings;
        settings.interstitial.loadLatency = 0.0;
        ads::LocalAdNetwork network(world.engine(), settings);
        std::shared_ptr<ads::InterstitialAd> ad;
        network.LoadInterstitialAd("i", {}, [&](auto loaded, auto) { ad = loaded; });
        world.Frame(2);
        ASSERT_NE(ad, nullptr);
        ad->Show();
        world.Frame(2);
        const engine::Rect picture = world.Get("LocalAd/creative").WorldRect();
        engine::Node& captionNode = world.Get("LocalAd/caption");
        const engine::Rect caption = captionNode.WorldRect();
        EXPECT_EQ(Lower(captionNode.GetComponent<engine::Text>()->text()).rfind("test ad", 0), 0u);
        EXPECT_LE(caption.center.y + caption.size.y * 0.5f,
                  picture.center.y - picture.size.y * 0.5f)
            << "the caption runs over the picture";
        const engine::Vec2 lo = world.engine().screen().ScreenToWorld({0, 0});
        EXPECT_GE(caption.center.y - caption.size.y * 0.5f, lo.y) << "below the window";
        EXPECT_LE(caption.size.x, picture.size.x);
    }
}

}  // namespace
