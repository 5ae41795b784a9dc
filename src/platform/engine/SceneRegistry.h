#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Node;

using SceneBuilder = std::function<void(Node& sceneRoot)>;

// The scenes by name, the one shown and the one asked for next.
class SceneRegistry {
  public:
    void Register(const std::string& name, SceneBuilder builder) {
        scenes_[name] = std::move(builder);
    }
    bool Has(const std::string& name) const { return scenes_.count(name) != 0; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [name, builder] : scenes_) names.push_back(name);
        return names;
    }
    const SceneBuilder& Builder(const std::string& name) const { return scenes_.at(name); }
    const std::string& active() const { return active_; }
    void SetActive(std::string name) { active_ = std::move(name); }
    // The last request wins.
    void Request(std::string name) { pending_ = std::move(name); }
    void ClearRequest() { pending_.clear(); }
    // The scene asked for, which is no longer asked for; empty for none.
    std::string TakeRequest() {
        std::string name = std::move(pending_);
        pending_.clear();
        return name;
    }

  private:
    std::map<std::string, SceneBuilder> scenes_;
    std::string active_;
    std::string pending_;
};

}  // namespace engine
