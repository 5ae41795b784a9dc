#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/Words.h"
#include "scenes/ParentalGate.h"
#include "services/CopySaver.h"
#include "services/KeptData.h"

namespace engine {
class Engine;
}

namespace scenes {

// The parent's corner, reached from the settings panel's parents button on every screen that has
// one, always behind a parental gate of its own (family mode or not). Past the gate a dialog over
// everything says what this game keeps on the device, each kind with its size, and offers:
// - "Save a copy": all of it as one JSON file, through the copy saver (natively a new file in the
//   Downloads folder; in the page a download);
// - "Delete everything": a second tap confirms; then the store, the consent answer, analytics,
//   crash reports and caches are removed and the game quits at once, before anything could be
//   written again, so its next start is a first start. (When something could not be removed the
//   corner stays up and says what; closing it then quits.)
// The close button and the back key close it. Each step is
// traced as {"ev": "corner", "op": ...}: "ask" (the gate is up), "shown" (with each kind's id and
// bytes), "save" (saved, where or problem), "confirm", "delete" (removed, problems), "close".
//
// The dialog's child-index layout:
//   ParentsCorner
//     0 backdrop          takes every touch that misses the dialog's buttons
//     1 panel
//     2 title             "What this game keeps"
//     3 list              item0..item5, one line each
//     4 saveButton        "Save a copy"
//     5 deleteButton      "Delete everything", then "Yes, delete everything"
//     6 cornerCloseButton
//     7 message           what the last action did
// It is persistent, so it stays up across scene loads until it is closed.
class ParentsCorner {
  public:
    static constexpr const char* kNodeName = "ParentsCorner";
    static constexpr const char* kTitle = "What this game keeps";
    static constexpr engine::Said kSaveLabel =
        engine::Said("parent's corner: button that saves a copy of the kept data", "Save a copy");
    static constexpr engine::Said kDeleteLabel =
        engine::Said("parent's corner: button that deletes the kept data", "Delete everything");
    static constexpr engine::Said kConfirmLabel =
        engine::Said("parent's corner: the delete button once it asks to be tapped again",
                     "Yes, delete everything");

    // `saver` may be null: "Save a copy" then says there is nowhere to save one. The engine must
    // outlive this object.
    ParentsCorner(engine::Engine& engine, KeptData data, CopySaver* saver, std::uint32_t gateSeed);
    ~ParentsCorner();
    ParentsCorner(const ParentsCorner&) = delete;
    ParentsCorner& operator=(const ParentsCorner&) = delete;

    // The sender to the studio's collector, once made (null when it goes): its queue is kept data.
    void SetCollector(analytics::CollectorSender* collector) { data_.SetCollector(collector); }

    // The parents button: the gate, and past it the corner. Nothing while either is up.
    void Open();
    bool showing() const;

  private:
    void Show();
    void ShowList();
    void SaveCopy();
    void Delete();
    void Close();
    void Say(const std::string& text);
    engine::Node* Part(int index) const;

    engine::Engine& engine_;
    KeptData data_;
    CopySaver* saver_;
    ParentalGate gate_;
    engine::NodeHandle dialog_;
    bool confirming_ = false;
    bool deleted_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The settings panel's parents button: opens the corner set up for this run, if any.
void OpenParentsCorner(engine::Engine& engine);

}  // namespace scenes
