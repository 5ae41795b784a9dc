/*
 * Hands out the game's sprites by name. The first call gathers the builders of the five art files
 * into one registry, which does not change afterwards, so Has and Names read it without a lock.
 * Get builds a sprite when it is first asked for and shares that one from then on.
 */
#include "scenes/ArtCatalogue.h"

#include <map>
#include <mutex>

#include "platform/engine/Log.h"
#include "scenes/ArtKit.h"

namespace scenes {
namespace {

// Every sprite of the game, by what it draws.
const art::Registry& Registry() {
    static const art::Registry registry = [] {
        art::Registry m;
        art::AddPatientArt(m);
        art::AddToolArt(m);
        art::AddScreenArt(m);
        art::AddAdAndDialogArt(m);
        art::AddPictureArt(m);
        return m;
    }();
    return registry;
}

}  // namespace

engine::SpriteRef ArtCatalogue::Get(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, engine::SpriteRef> cache;
    // Held through the build as well, so two threads asking for one new name share a single
    // sprite.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto entry = Registry().find(name);
    if (entry == Registry().end())
        engine::Fatal("scene asset broken: no sprite named '" + name + "' in the art catalogue");
    auto sprite = std::make_shared<const engine::Sprite>(entry->second());
    cache.emplace(name, sprite);
    return sprite;
}

bool ArtCatalogue::Has(const std::string& name) { return Registry().count(name) != 0; }

std::vector<std::string> ArtCatalogue::Names() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : Registry()) names.push_back(name);
    return names;
}

}  // namespace scenes
