/*
 * Shows the card of the stored patient and writes on it the complaint that fits the stored route.
 * Start checks the scene first, then reads the patient and the route, and only then looks up the
 * text below the card. The contract table makes that check cover the card of each patient, not
 * just the one about to be shown.
 */
#include "screens/PatientDetailManager.h"

#include <spdlog/spdlog.h>

#include <string>
#include <utility>

#include "audio/MusicManager.h"
#include "audio/SettingsPanel.h"
#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "platform/engine/Text.h"
#include "platform/store/KeyValueStore.h"
#include "screens/ScreenServices.h"
#include "services/Patients.h"

namespace {

using Manager = PatientDetailManager;

// Card I of the screen, if the scene set it.
template <int I>
const engine::Node* Card(const Manager& m) {
    // A list shorter than kPatients gives null here instead of a read past its end. The index is a
    // template argument, so each card has its own function to put in the table.
    return I < static_cast<int>(m.characters.size()) ? m.characters[I] : nullptr;
}

template <int... I>
std::vector<engine::NodeContract<Manager>> CardContracts(std::integer_sequence<int, I...>) {
    // Expands to one entry per index: 0 and 1 give "characters[0]" and "characters[1]", each
    // expecting the complaint child.
    return {{"characters[" + std::to_string(I) + "]",
             &Card<I>,
             {patientDetail::characters::complaint}}...};
}

constexpr const char* kScreen = "patient detail screen";

}  // namespace

PatientDetailManager::PatientDetailManager() {
    Expose("Next", [this] { Next(); });
    Expose("BackToCharacterSelection", [this] { BackToCharacterSelection(); });
    Expose("BackToMainMenu", [this] { BackToMainMenu(); });
    Expose("Setting", [this] { Setting(); });
    Expose("Sound", [this] { Sound(); });
}

// Route 0 picks the first complaint of the patient's row and any other value the second, so 1 and
// 5 both give entry 1.
const char* PatientDetailManager::Complaint(int patient, int gamePlay) {
    return PatientRowOf(patient).complaint[gamePlay == 0 ? 0 : 1];
}

std::span<const engine::NodeContract<Manager>> PatientDetailManager::Contracts() {
    // Built once, on the first call; being static, it outlives the returned span.
    static const std::vector<engine::NodeContract<Manager>> contracts =
        CardContracts(std::make_integer_sequence<int, kPatients>{});
    return contracts;
}

void PatientDetailManager::Start() {
    engine::RequireObjects(*this, settings.soundManager, settings.musicManager);
    engine::CheckContracts(Contracts(), *this);

    StoreInts(engine(), kScreen, {{"Loading", 0}});
    store::KeyValueStore* store = engine().services().Get<store::KeyValueStore>();

    characterNumber = StoredPatient(engine(), kScreen);
    engine::Node* card = characters[static_cast<std::size_t>(characterNumber)];
    card->SetActive(true);

    SettingsPanel::ApplyStored(engine(), settings);

    // Without a store the route counts as 0, which selects the first complaint.
    gamePlay = store ? store->GetInt("GamePlay") : 0;
    engine::RequireComponent<engine::Text>(
        *engine::Child(card, patientDetail::characters::complaint))
        .SetText(engine().words().Tr(kComplaintContext, Complaint(characterNumber, gamePlay)));

    settings.soundManager->PatientDetail();
    CallAdsIfPresent(&AdsManager::ShowBanner);
}

void PatientDetailManager::Update() {
    if (engine().input().backKeyDown()) BackToCharacterSelection();
}

void PatientDetailManager::Next() {
    settings.soundManager->PlaySoundClip();
    engine().LoadScene("6-MainGame");
}

void PatientDetailManager::BackToCharacterSelection() {
    settings.soundManager->SmallButtonSoundClip();
    engine().LoadScene("4-CharacterSelection");
}

void PatientDetailManager::BackToMainMenu() {
    settings.soundManager->SmallButtonSoundClip();
    engine().LoadScene("2-MainMenu");
}

void PatientDetailManager::Setting() { SettingsPanel::Setting(settings); }

void PatientDetailManager::Sound() { SettingsPanel::Sound(engine(), settings); }
