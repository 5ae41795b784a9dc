#include "scenes/PatientDetailScene.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ScreenAnchor.h"
#include "platform/engine/Text.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ClipLibrary.h"
#include "scenes/MessagePicture.h"
#include "scenes/SceneKit.h"
#include "scenes/ScreensAssets.h"
#include "scenes/SettingsPanelAsset.h"
#include "screens/PatientDetailManager.h"
#include "services/Patients.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;
using engine::Vec3;

constexpr Vec2 kCorner{1830, 990};
constexpr engine::Color kInk{0.12f, 0.18f, 0.38f, 1};

// Card p, hidden until the controller shows the stored patient's: the child on the left, the
// name above the complaint on the right, the treatment in pictures under it. Child 2 is the
// complaint label.
Node* BuildCard(Node& canvas, int p) {
    Node* card = SceneKit::Add(canvas, SceneKit::Entry("characters", p), {1010, 500}, {1300, 700},
                               "detail-card", false);
    SceneKit::Add(*card, "figure", {670, 500}, {540, 600},
                  "patient" + std::to_string(p) + "-figure");
    // The words stand right of the child's outstretched hand.
    SceneKit::Add(*card, "name", {1300, 730}, {620, 100})
        ->AddComponent<engine::Text>(
            engine::Fill(
                card->engine().words().Tr("patient card: the patient's name", "Patient {number}"),
                {{"number", std::to_string(p + 1)}}),
            72.0f)
        ->SetColor(kInk);
    Node* complaint = SceneKit::Add(*card, std::string(patientDetail::characters::complaint.name),
                                    {1300, 480}, {620, 360});
    complaint->AddComponent<engine::Text>("", 58.0f)->SetColor({0.10f, 0.10f, 0.12f, 1});
    // The treatment that follows in pictures, under the words and left of the next button.
    MessagePicture::Build(*card, {1220, 228}, {460, 124}, 100, pictures::ComplaintChooser(p));
    return card;
}

// The corner control, its buttons and slide players kept in the controller's fields.

}  // namespace

void BuildPatientDetail(Node& root) {
    auto* m = root.AddChild("PatientDetailManager")->AddComponent<PatientDetailManager>();
    Node* canvas = &AddScreenBase(root, "background-exam-room");

    // The greeting types itself out; no other behaviour writes this label.
    engine::Words& words = root.engine().words();
    AddTypeWriter(*canvas, "greeting", {960, 960}, {1300, 130},
                  words.Tr("patient detail: greeting that types itself out", "Meet your patient!"),
                  84.0f);

    for (int p = 0; p < kPatients; ++p) m->characters.push_back(BuildCard(*canvas, p));
    // Onward is to the right for a left-to-right reader, to the left for a right-to-left one: the
    // button and its arrow mirror, the card stays.
    const bool rtl = words.rightToLeft();
    Node* next =
        SceneKit::AddButton(*canvas, "nextButton", {rtl ? 300.0f : 1620.0f, 205}, {300, 130},
                            rtl ? "detail-next-rtl" : "detail-next", SceneKit::Call(m, "Next"));
    // The word beside the arrow, so the two never meet.
    SceneKit::Add(*next, "label", {rtl ? 335.0f : 1585.0f, 205}, {200, 110})
        ->AddComponent<engine::Text>(
            words.Tr("patient detail: the button that starts the treatment", "NEXT"), 64.0f)
        ->SetColor({1, 1, 1, 1});
    engine::ScreenAnchor::Attach(*next, {1, -1});
    BuildSettingsPanel(*canvas, *m, kCorner);

    m->LOADING = AddLoadingOverlay(*canvas);
}

}  // namespace scenes
