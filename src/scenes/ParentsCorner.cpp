/*
 * Runs the dialog that lists what the game keeps, saves a copy of it and deletes it. Open asks the
 * corner's own gate, whose callback calls Show; Show builds the nodes, wires the buttons and the
 * back key to SaveCopy, Delete and Close, and has ShowList fill the rows. The steps find their
 * nodes again through dialog_ and a child index, so they do nothing to a dialog that is gone. Two
 * flags steer them: confirming_ is set by the first delete tap, and deleted_, once set, stays set
 * and turns further saves and deletes away.
 */
#include "scenes/ParentsCorner.h"

#include <spdlog/spdlog.h>

#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Text.h"
#include "platform/engine/Trace.h"
#include "platform/engine/UtcTime.h"
#include "platform/engine/WallClock.h"
#include "scenes/SceneKit.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;

// Child indexes in the order Show adds the nodes: backdrop 0, panel 1 and title 2 come before the
// list. A node inserted ahead of one of these shifts it, and Part would then hand out the wrong
// node.
constexpr int kList = 3;
constexpr int kSave = 4;
constexpr int kDelete = 5;
constexpr int kMessage = 7;
constexpr engine::Color kCornerInk{0.15f, 0.18f, 0.25f, 1};

engine::Text* AddText(Node& parent, const std::string& name, Vec2 at, Vec2 size, float fontSize,
                      engine::TextAlign align = engine::TextAlign::Center) {
    auto* text = SceneKit::Add(parent, name, at, size)->AddComponent<engine::Text>("", fontSize);
    text->SetColor(kCornerInk);
    text->SetAlign(align);
    return text;
}

// A null button, which Part gives once the dialog is gone, or one without a text is passed over.
void SetLabel(Node* button, const std::string& label) {
    if (auto* text = button ? button->GetComponent<engine::Text>() : nullptr) text->SetText(label);
}

}  // namespace

// The gate gets no next opener, because the corner uses it through Ask alone and a right answer
// runs a callback instead of opening a link.
ParentsCorner::ParentsCorner(engine::Engine& engine, KeptData data, CopySaver* saver,
                             std::uint32_t gateSeed)
    : engine_(engine), data_(std::move(data)), saver_(saver), gate_(engine, nullptr, gateSeed) {}

// This takes down the corner's dialog only. A gate still on show goes with gate_, whose own
// destructor runs after this body.
ParentsCorner::~ParentsCorner() {
    *alive_ = false;
    if (Node* dialog = engine_.Resolve(dialog_)) {
        engine_.Destroy(dialog);
        engine_.input().ReleaseBackKey(this);
    }
}

bool ParentsCorner::showing() const { return engine_.Resolve(dialog_) != nullptr; }

// Null once the dialog is closed, so callers check before they use the node.
Node* ParentsCorner::Part(int index) const {
    Node* dialog = engine_.Resolve(dialog_);
    return dialog ? dialog->GetChild(index) : nullptr;
}

namespace {
// A size as the list shows it: bytes counted in the run's language, larger sizes in KB and MB.
std::string SizeShown(const engine::Words& words, std::uintmax_t bytes) {
    // 1023 is still counted out as "1023 bytes", while 1024 goes to SizeText. The branch also
    // keeps the cast to long below within range.
    if (bytes >= 1024) return KeptData::SizeText(bytes);
    return engine::Fill(words.TrPlural("parent's corner: the size of what is kept, {n} is a number",
                                       "{n} byte", "{n} bytes", static_cast<long>(bytes)),
                        {{"n", std::to_string(bytes)}});
}
}  // namespace

// Since gate_ belongs to the corner and has just been found down, the Ask below is not refused.
// The gate clears its own dialog before it runs the callback, so the two dialogs are not both in
// use.
void ParentsCorner::Open() {
    if (showing() || gate_.showing()) return;
    engine_.trace().Write("corner", {{"op", "ask"}});
    gate_.Ask("parents-corner", [this, alive = alive_] {
        if (*alive) Show();
    });
}

// confirming_ starts over with each opening, so a first delete tap from an earlier visit does not
// count as half of a new one. deleted_ is left as it is.
void ParentsCorner::Show() {
    Node* dialog = engine_.persistentRoot().AddChild(kNodeName);
    dialog_ = dialog->handle();
    confirming_ = false;
    const Vec2 centre{engine::Screen::kReferenceWidth / 2, engine::Screen::kReferenceHeight / 2};
    SceneKit::Add(*dialog, "backdrop", centre,
                  {engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight},
                  "gate-backdrop")
        ->GetComponent<engine::Image>()
        ->SetRaycastTarget(true);
    SceneKit::Add(*dialog, "panel", centre, {1500, 900}, "gate-panel");
    AddText(*dialog, "title", {centre.x, 910}, {1300, 90}, 64.0f)
        ->SetText(engine_.words().Tr("parent's corner: its title", "What this game keeps"));
    Node* list = SceneKit::Group(*dialog, "list");
    // The rows start empty at heights from 810 for item0 down to 420 for item5, 78 apart and 70
    // high, which leaves gaps of 8. ShowList fills no more rows than are made here, so a seventh
    // kind of data needs a seventh row.
    for (int i = 0; i < 6; ++i) {
        AddText(*list, "item" + std::to_string(i), {centre.x, 810.0f - 78.0f * i}, {1380, 70},
                34.0f, engine::TextAlign::Left);
    }
    // Turns a member function into a listener that holds a copy of the lifetime token, so a tap or
    // back key that comes after the corner has gone returns before it touches `this`.
    auto tapped = [this, alive = alive_](void (ParentsCorner::*step)()) {
        return [this, alive, step] {
            if (*alive) (this->*step)();
        };
    };
    SceneKit::AddButton(*dialog, "saveButton", {centre.x - 330, 250}, {560, 130}, "gate-answer",
                        tapped(&ParentsCorner::SaveCopy))
        ->AddComponent<engine::Text>(engine_.words().Tr(kSaveLabel), 42.0f)
        ->SetColor({1, 1, 1, 1});
    SceneKit::AddButton(*dialog, "deleteButton", {centre.x + 330, 250}, {560, 130}, "gate-answer",
                        tapped(&ParentsCorner::Delete))
        ->AddComponent<engine::Text>(engine_.words().Tr(kDeleteLabel), 42.0f)
        ->SetColor({1, 1, 1, 1});
    SceneKit::AddButton(*dialog, "cornerCloseButton", {centre.x + 680, centre.y + 380}, {110, 110},
                        "menu-close", tapped(&ParentsCorner::Close));
    AddText(*dialog, "message", {centre.x, 150}, {1380, 70}, 32.0f);
    engine_.input().HoldBackKey(this, tapped(&ParentsCorner::Close));
    // Comes last, as it looks the list up through dialog_ and the child index, both of which must
    // be in place.
    ShowList();
}

// Runs on opening and again after a deletion that left something behind, reading the items afresh
// each time. The trace gets the id and raw byte count, which do not depend on the language.
void ParentsCorner::ShowList() {
    Node* list = Part(kList);
    if (!list) return;
    nlohmann::json traced = nlohmann::json::array();
    const std::vector<KeptData::Item> items = data_.List(engine_.words());
    for (std::size_t i = 0; i < items.size() && i < list->children().size(); ++i) {
        const KeptData::Item& item = items[i];
        list->GetChild(static_cast<int>(i))
            ->GetComponent<engine::Text>()
            ->SetText(engine::Fill(
                engine_.words().Tr("parent's corner: one line of the list: a kind of kept data, "
                                   "what it holds and its size",
                                   "{title}: {words} ({size})"),
                {{"title", item.title},
                 {"words", item.words},
                 {"size", SizeShown(engine_.words(), item.bytes)}}));
        traced.push_back({{"id", item.id}, {"bytes", item.bytes}});
    }
    engine_.trace().Write("corner", {{"op", "shown"}, {"items", std::move(traced)}});
}

void ParentsCorner::Say(const std::string& text) {
    if (Node* message = Part(kMessage)) message->GetComponent<engine::Text>()->SetText(text);
}

void ParentsCorner::SaveCopy() {
    if (deleted_) return;
    // One moment serves both the file name and the exported content, so the two cannot disagree
    // when a save falls on midnight.
    const engine::WallClock::TimePoint now = engine::WallClock::Now();
    std::string problem;
    std::optional<std::string> where;
    if (!saver_) {
        problem = "this run has nowhere to save a copy";
    } else {
        const std::string stem = "pocket-clinic-data-" + engine::UtcText(now).substr(0, 10);
        where = saver_->Save(stem, ".json", data_.Export(now).dump(2) + "\n", problem);
    }
    // An empty `where` is what marks a failed save; `problem` then holds the reason. The log and
    // the trace take `problem` as it stands, while the dialog may show a translated text.
    if (where) {
        spdlog::info("parent's corner: a copy of what the game keeps is saved to {}", *where);
        Say(engine::Fill(
            engine_.words().Tr("parent's corner: {where} is the saved file", "Saved: {where}"),
            {{"where", *where}}));
        engine_.trace().Write("corner", {{"op", "save"}, {"saved", true}, {"where", *where}});
    } else {
        spdlog::error("parent's corner: no copy saved: {}", problem);
        // A problem of this run's own is said in the run's language; one the system gave, as it
        // gave it.
        const std::string why = saver_
                                    ? problem
                                    : engine_.words().Tr("parent's corner: why no copy was saved",
                                                         "this run has nowhere to save a copy");
        Say(engine::Fill(engine_.words().Tr("parent's corner: {problem} says why, in English",
                                            "No copy saved: {problem}"),
                         {{"problem", why}}));
        engine_.trace().Write("corner", {{"op", "save"}, {"saved", false}, {"problem", problem}});
    }
}

// The first tap only relabels the button, warns and sets confirming_; the second one deletes. Show
// alone sets confirming_ back, so until the corner is opened again the next tap on this button
// deletes.
void ParentsCorner::Delete() {
    if (deleted_) return;
    if (!confirming_) {
        confirming_ = true;
        SetLabel(Part(kDelete), engine_.words().Tr(kConfirmLabel));
        Say(engine_.words().Tr(
            "parent's corner: asks before deleting",
            "This deletes everything above for good, and the game closes. Tap again to delete."));
        engine_.trace().Write("corner", {{"op", "confirm"}});
        return;
    }
    std::vector<std::string> problems;
    const int removed = data_.DeleteEverything(problems);
    // Set before the problems are looked at, so a partial deletion counts too: no second attempt
    // or save follows it, and Close then ends the game.
    deleted_ = true;
    spdlog::info("parent's corner: everything the game kept is deleted ({} file(s))", removed);
    engine_.trace().Write("corner",
                          {{"op", "delete"}, {"removed", removed}, {"problems", problems}});
    // The dialog has room for the first problem only; the trace above carries them all. The list
    // is read again to show what is left, and the game keeps running so that the message can be
    // read.
    if (!problems.empty()) {
        Say(engine::Fill(engine_.words().Tr("parent's corner: {problem} says why, in English",
                                            "Some of it could not be deleted: {problem}"),
                         {{"problem", problems.front()}}));
        ShowList();
        return;
    }
    // Nothing more may be written: the game ends at once, and starts afresh next time.
    Say(engine_.words().Tr(
        "parent's corner: after deleting",
        "Everything is deleted. The game closes now and starts afresh next time."));
    engine_.application().Quit();
}

// Reached from the close button and the back key. dialog_ is cleared at once, so a second call in
// the same frame finds no dialog and neither releases the key nor writes the trace twice.
void ParentsCorner::Close() {
    Node* dialog = engine_.Resolve(dialog_);
    if (!dialog) return;
    engine_.Destroy(dialog);
    dialog_ = {};
    engine_.input().ReleaseBackKey(this);
    engine_.trace().Write("corner", {{"op", "close"}});
    if (deleted_) engine_.application().Quit();  // a deletion that left something behind
}

// The corner is looked up among the engine's services at each tap, so a run that registered none
// gets a log line and no dialog.
void OpenParentsCorner(engine::Engine& engine) {
    if (auto* corner = engine.services().Get<ParentsCorner>()) {
        corner->Open();
    } else {
        spdlog::info("parent's corner: none in this run");
    }
}

}  // namespace scenes
