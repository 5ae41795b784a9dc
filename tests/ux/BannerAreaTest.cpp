// No control sits under the banner: on every screen, on every stage of every patient's treatment
// and on the dialogs over them, each thing a child can tap or drag lies wholly outside the strip
// the banner ad takes, at the window sizes a player uses and for both banner sizes.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ads/LocalAdNetwork.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "support/EveryScreen.h"
#include "support/PatientNumbers.h"
#include "support/World.h"

namespace {

using testing_support::World;

// Where the local network puts the bottom banner in scene units, in a window of this size.
engine::Rect BannerArea(int width, int height, ads::AdSize size) {
    World world;
    world.engine().screen().SetSize(width, height);
    ads::LocalAdSettings settings;
    settings.banner.loadLatency = 0.0;
    ads::LocalAdNetwork network(world.engine(), settings);
    if (size.kind == ads::AdSize::Kind::AnchoredAdaptive)
        size = ads::AdSize::AnchoredAdaptive(engine::Orientation::Landscape, width);
    auto view = network.CreateBannerView("banner", size, ads::AdPosition::Bottom);
    view->LoadAd({});
    view->Show();
    world.Frame(3);
    engine::Node* banner = world.Find("LocalAdBanner");
    EXPECT_NE(banner, nullptr);
    return banner ? banner->WorldRect() : engine::Rect{};
}

// The highest top edge the banner reaches, over the window sizes and both kinds of banner.
float BannerTop() {
    float top = 0;
    // The banner scales with the canvas: a small window, where it used to keep its pixels and
    // cover the next-patient button, is no different.
    const std::pair<int, int> windows[] = {
        {480, 270}, {560, 315}, {960, 540}, {1280, 720}, {1920, 1080}};
    for (auto [w, h] : windows) {
        for (ads::AdSize size :
             {ads::AdSize::Banner(), ads::AdSize{ads::AdSize::Kind::AnchoredAdaptive, 0, 0}}) {
            const engine::Rect r = BannerArea(w, h, size);
            top = std::max(top, r.center.y + r.size.y * 0.5f);
        }
    }
    return top;
}

bool Clickable(const engine::Node& node) {
    return node.IsRaycastTarget() || node.GetComponent<engine::Button>() != nullptr;
}

// Every clickable under `node`, shown or not, that reaches below `top`; a dim over the whole
// screen, which takes touches only to keep them from what is under it, is no control.
void Offenders(const engine::Node& node, float top, std::vector<std::string>& out) {
    for (const auto& child : node.children()) {
        const engine::Rect r = child->WorldRect();
        const bool dim = r.size.x >= engine::Screen::kReferenceWidth - 1 &&
                         r.size.y >= engine::Screen::kReferenceHeight - 1;
        const float bottom = r.center.y - r.size.y * 0.5f;
        if (Clickable(*child) && !dim && bottom < top) {
            std::ostringstream line;
            line << child->Path() << " reaches down to " << bottom;
            out.push_back(line.str());
        }
        Offenders(*child, top, out);
    }
}

TEST(BannerArea, NoControlOfAnyScreenOrStageLiesUnderTheBanner) {
    const float top = BannerTop();
    EXPECT_GT(top, 40.0f) << "the banner was never placed";
    const auto screens = testing_support::EveryScreenOfEveryPatient();
    for (const testing_support::ScreenVisit& s : screens) {
        SCOPED_TRACE(std::string(s.scene) + " patient " + std::to_string(s.patient));
        World world;
        world.store().SetInt("CharacterSelected", s.patient);
        world.store().Save();
        world.LoadScene(s.scene);
        world.Frame(2);
        std::vector<std::string> offenders;
        Offenders(world.engine().sceneRoot(), top, offenders);
        Offenders(world.engine().persistentRoot(), top, offenders);  // the dialogs over it
        EXPECT_EQ(offenders, std::vector<std::string>{}) << "the banner reaches up to " << top;
    }
}

}  // namespace
