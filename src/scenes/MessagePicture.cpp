/*
 * Shows a message as a centred row of up to four pictures with arrows between them, and chooses
 * which pictures fit the moment. Build creates the places once and works out their positions for
 * each possible count; OnEnable then calls the stored chooser, fills the places it needs and
 * clears the rest. The choosers at the end read the game's state when called, not when made, and
 * pass it to AfterStage or Complaint, which turn it into sprite names.
 */
#include "scenes/MessagePicture.h"

#include <spdlog/spdlog.h>

#include "game/GameManager.h"
#include "game/StoredSettings.h"
#include "platform/engine/Image.h"
#include "platform/engine/Lookup.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/SceneKit.h"
#include "services/Patients.h"

namespace scenes {

namespace {

using engine::Vec2;

using Steps = std::vector<std::string>;

// The arrow between two pictures, as wide as this share of a place, with this gap each side.
constexpr float kArrowShare = 0.4f;
constexpr float kGapShare = 0.12f;

// A place of the row: an image that takes no touch, clear until a picture is put in it.
engine::Node* Place(engine::Node& card, const std::string& name, Vec2 at, Vec2 size) {
    engine::Node* place = SceneKit::Add(card, name, at, size);
    auto* image = place->AddComponent<engine::Image>();
    image->SetRaycastTarget(false);
    image->SetAlpha(0.0f);
    return place;
}

// An empty name clears the place but leaves its node switched on. Alpha is set both ways because
// an earlier showing may have cleared the place.
void Show(engine::Node& node, const std::string& sprite) {
    auto& image = engine::RequireComponent<engine::Image>(node);
    image.SetSprite(sprite.empty() ? nullptr : ArtCatalogue::Get(sprite));
    image.SetAlpha(sprite.empty() ? 0.0f : 1.0f);
}

}  // namespace

MessagePicture& MessagePicture::Build(engine::Node& parent, Vec2 at, Vec2 size, float step,
                                      Chooser choose) {
    engine::Node* card = SceneKit::Add(parent, "picture", at, size, "picture-card");
    auto* picture = card->AddComponent<MessagePicture>();
    picture->choose_ = std::move(choose);
    const float arrow = step * kArrowShare, gap = step * kGapShare;
    for (int i = 0; i < kMostSteps; ++i) {
        picture->steps_[i] = Place(*card, "step" + std::to_string(i), at, {step, step});
        if (i + 1 < kMostSteps)
            picture->arrows_[i] = Place(*card, "then" + std::to_string(i), at, {arrow, arrow});
    }
    // Each count's row, centred on the card: place, gap, arrow, gap, place, ...
    for (int n = 1; n <= kMostSteps; ++n) {
        // With step 100 the arrow is 40 and the gap 12, so two pictures take 264: x starts 132
        // left of the centre, the pictures land at -82 and +82 and the arrow at 0.
        const float width = n * step + (n - 1) * (arrow + 2 * gap);
        float x = at.x - width * 0.5f;
        for (int i = 0; i < n; ++i) {
            picture->stepAt_[n][i] =
                SceneKit::LocalOf(*picture->steps_[i], {x + step * 0.5f, at.y});
            x += step;
            if (i + 1 < n) {
                picture->arrowAt_[n][i] =
                    SceneKit::LocalOf(*picture->arrows_[i], {x + gap + arrow * 0.5f, at.y});
                x += arrow + 2 * gap;
            }
        }
    }
    return *picture;
}

void MessagePicture::OnEnable() {
    // Calling an empty std::function would throw, so a card without a chooser gets an empty list.
    Steps steps = choose_ ? choose_(engine()) : Steps{};
    if (steps.size() > static_cast<std::size_t>(kMostSteps)) {
        spdlog::warn("{}: a picture of {} steps shows only its first {}", node()->Path(),
                     steps.size(), kMostSteps);
        // The count indexes stepAt_ and arrowAt_ below, so it must not pass kMostSteps.
        steps.resize(kMostSteps);
    }
    const auto n = static_cast<int>(steps.size());
    // A message without a picture shows no empty card.
    engine::RequireComponent<engine::Image>(*node()).SetAlpha(n > 0 ? 1.0f : 0.0f);
    for (int i = 0; i < kMostSteps; ++i) {
        const bool used = i < n;
        Show(*steps_[i], used ? steps[static_cast<std::size_t>(i)] : std::string{});
        // A place moves with the count: step0 is in the middle for one picture and at the left for
        // three.
        if (used) steps_[i]->SetLocalPosition(stepAt_[n][i]);
        if (i + 1 < kMostSteps) {
            const bool between = i + 1 < n;
            Show(*arrows_[i], between ? "picture-then" : std::string{});
            if (between) arrows_[i]->SetLocalPosition(arrowAt_[n][i]);
        }
    }
}

namespace pictures {

namespace {

// Each stage's tools in the order it asks for them, with what they work on where a tool alone
// would not say it: the plate goes into the microscope, the glass finds the first bacterium for
// the laser, the drops go into the tubes.
Steps StageTools(int stage) {
    // Stage 3's list fills all four places; a fifth name would be cut off by OnEnable.
    switch (stage) {
        case 2:
            return {"tool-oxygen-mask", "tool-medicine"};
        case 3:
            return {"tool-tourniquet", "tool-wipe", "tool-drip", "tool-drip-bottle"};
        case 4:
            return {"tool-syringe", "tool-plate", "microscope"};
        case 5:
            return {"magnifier-glass", "bacterium1", "tool-laser"};
        case 6:
            return {"tool-injection", "tool-cotton", "tool-bandage"};
        case 7:
            return {"tool-blood-test-injection", "tool-drop-injection", "test-tube-A"};
        default:
            return {};
    }
}

}  // namespace

// Stages run 1, 2, 3, then 4 and 5 on route 0 or 7 on another route, then 6; a
// medicineThenInjection patient goes from 2 straight to 6. The range check comes first so that
// PatientRowOf is not called with a number outside the table.
Steps AfterStage(int finishedStage, int patient, int route) {
    const bool medicineThenInjection =
        patient >= 0 && patient < kPatients && PatientRowOf(patient).medicineThenInjection;
    switch (finishedStage) {
        case 1:
            return StageTools(2);
        case 2:
            return StageTools(medicineThenInjection ? 6 : 3);
        case 3:
            return StageTools(route == 0 ? 4 : 7);
        case 4:
            return StageTools(5);
        case 5:
        case 7:
            return StageTools(6);
        case 6:
            if (patient < 0 || patient >= kPatients) return {"loading-heart"};
            return {"patient" + std::to_string(patient) + "-figure", "loading-heart"};
        default:
            return {};
    }
}

// Has to agree with AfterStage: the patient's row is looked at before the route, and a route other
// than 0 means the blood test.
Steps Complaint(int patient, int route) {
    if (patient >= 0 && patient < kPatients && PatientRowOf(patient).medicineThenInjection)
        return {"tool-stethoscope", "tool-medicine", "tool-injection"};
    if (route == 0) return {"tool-syringe", "microscope", "tool-injection"};
    return {"tool-syringe", "test-tube-A", "tool-injection"};
}

// Holds gm by reference, so gm must outlive the chooser. The first active root wins: with scene3
// on, k is 2 and stage 3 counts as finished. With none on, the list is empty and the card goes
// clear.
MessagePicture::Chooser PopUpChooser(const GameManager& gm) {
    return [&gm](engine::Engine&) {
        const engine::Node* roots[] = {gm.scene1, gm.scene2, gm.scene3, gm.scene4,
                                       gm.scene5, gm.scene6, gm.scene7};
        for (int k = 0; k < kStages; ++k) {
            if (roots[k] && roots[k]->activeSelf())
                return AfterStage(k + 1, gm.CharacterNumber(), gm.GamePlay());
        }
        return Steps{};
    };
}

// The patient is fixed when the chooser is made, but the route is read at each showing, so a
// change in between is picked up.
MessagePicture::Chooser ComplaintChooser(int patient) {
    return [patient](engine::Engine& engine) {
        return Complaint(patient, StoredSettings::GetInt(engine, "GamePlay"));
    };
}

}  // namespace pictures

}  // namespace scenes
