/*
 * Turns a fixed table of names and lengths into shared audio clips and wires them into the audio
 * nodes that a scene carries. SoundClip looks a name up in the table, builds the clip on the first
 * request and afterwards serves it from a cache that lives as long as the process. AddSoundManager
 * and AddMusicManager each add a child node, give it an AudioSource and then the manager, and fill
 * the manager from SoundClip. A name without a table row ends in engine::Fatal, so a new sound
 * needs its row before it is wired up.
 */
#include "scenes/SoundLibrary.h"

#include <map>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/engine/Log.h"

namespace scenes {

// Lengths of the sound effects; the front end generates a distinct sound for each name.
const std::map<std::string, double>& SoundLengths() {
    // Built on the first call and then kept, so the returned reference stays valid and callers may
    // hold on to it.
    static const std::map<std::string, double> lengths = {
        {"play-button", 0.6},
        {"button", 0.3},
        {"small-button", 0.2},
        {"swipe-player", 0.4},
        {"select-character", 0.8},
        {"bp-machine-pump", 0.35},
        {"bp-machine-warning", 1.2},
        {"thermometer-attach", 0.5},
        {"thermometer-rising", 4.0},
        {"stethoscope", 1.0},
        {"heartbeat-monitor", 3.0},
        {"tool-complete", 1.0},
        {"oxygen-mask", 2.0},
        {"medicine", 1.5},
        {"tourniquet-attach", 0.6},
        {"tourniquet-tight", 0.6},
        {"wipe", 0.3},
        {"drip-bottle-attach", 0.6},
        {"blood-extraction", 3.0},
        {"blood-tube-in-bag", 0.8},
        {"blood-drop", 0.5},
        {"plate-on-microscope", 0.6},
        {"microscope-navigation", 1.0},
        {"laser", 1.5},
        {"liquid-drop", 1.0},
        {"bandage", 1.0},
        {"injection-fill", 1.2},
        {"good-job", 1.5},
        {"choose-your-patient", 1.8},
        {"patient-detail", 1.8},
        {"child-giggle", 1.6},
        {"stop-watch", 6.0},
        {"music", 32.0},
    };
    return lengths;
}

engine::AudioClipRef SoundClip(const std::string& name) {
    // Holds a reference to each clip it has handed out, so two managers that ask for "button"
    // share one object. The map has no lock: calls must not overlap on different threads.
    static std::map<std::string, engine::AudioClipRef> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    auto len = SoundLengths().find(name);
    // The lookup must succeed before len is dereferenced below; an unknown name stops here, with
    // the name in the message.
    if (len == SoundLengths().end())
        engine::Fatal("scene asset broken: no sound clip named '" + name + "'");
    // The clip carries just its name and length, for example {"button", 0.3}; no audio data is
    // loaded here.
    auto clip = std::make_shared<const engine::AudioClip>(engine::AudioClip{name, len->second});
    cache.emplace(name, clip);
    return clip;
}

// Every clip is resolved while the scene is being built, so a misspelt name shows up at once and
// not when the sound is first played.
engine::Node* AddSoundManager(engine::Node& parent) {
    engine::Node* node = parent.AddChild("SoundManager");
    node->AddComponent<engine::AudioSource>();
    auto* s = node->AddComponent<SoundManager>();
    s->playButton = SoundClip("play-button");
    s->ButtonSound = SoundClip("button");
    s->smallbuttonSound = SoundClip("small-button");
    s->swipePlayerSound = SoundClip("swipe-player");
    s->selectCharacter = SoundClip("select-character");
    s->bpMachineSound = SoundClip("bp-machine-pump");
    s->bpMachineWarning = SoundClip("bp-machine-warning");
    s->thermometerAttachSound = SoundClip("thermometer-attach");
    s->thermometerTemperatureRisingSound = SoundClip("thermometer-rising");
    s->sthethoscopeSound = SoundClip("stethoscope");
    s->heartBeatMoniterSound = SoundClip("heartbeat-monitor");
    s->toolCompleteSound = SoundClip("tool-complete");
    s->oxygenMaskSound = SoundClip("oxygen-mask");
    s->medicineSound = SoundClip("medicine");
    s->handTightAttachSound = SoundClip("tourniquet-attach");
    s->handTightAttachTightSound = SoundClip("tourniquet-tight");
    s->wipeSound = SoundClip("wipe");
    s->dripBottleAttachSound = SoundClip("drip-bottle-attach");
    s->bloodExtractionSound = SoundClip("blood-extraction");
    s->bloodTubeInABagSound = SoundClip("blood-tube-in-bag");
    s->bloodDropOnMicroscopePlateSound = SoundClip("blood-drop");
    s->plateOnMicroScopeSound = SoundClip("plate-on-microscope");
    s->microScopeNavigationSound = SoundClip("microscope-navigation");
    s->lazerSound = SoundClip("laser");
    s->liquidDropOnBactariaSound = SoundClip("liquid-drop");
    s->bandageSound = SoundClip("bandage");
    s->injectionFillSound = SoundClip("injection-fill");
    s->goodJobSound = SoundClip("good-job");
    s->chooseYourPatientSound = SoundClip("choose-your-patient");
    s->patientDetailSound = SoundClip("patient-detail");
    s->childGiggleSound = SoundClip("child-giggle");
    s->stopWatchSound = SoundClip("stop-watch");
    return node;
}

engine::Node* AddMusicManager(engine::Node& parent) {
    engine::Node* node = parent.AddChild("MusicManager");
    auto* source = node->AddComponent<engine::AudioSource>();
    // Clip, loop and play-on-awake are all set before the manager is added, so it meets a fully
    // configured source. Looping makes the 32-second clip start over when it ends.
    source->SetClip(SoundClip("music"));
    source->SetLoop(true);
    source->SetPlayOnAwake(true);
    auto* m = node->AddComponent<MusicManager>();
    // The manager gets the very source configured above; both components sit on the same node.
    m->audiosource = source;
    return node;
}

}  // namespace scenes
