#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"

namespace engine {

// The name of a class as its source spells it, for messages.
inline std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

template <typename T>
std::string TypeName() {
    return TypeName(typeid(T));
}

// The one object of class T that the scene asset must provide. A class of single persistent
// objects (the sound and music players, the ad controller, the global object, the rating dialog)
// names its survivor in its static `instance`, which the object's wake step sets: such an object is
// found there and nowhere else, so look for it from a start step on. Any other class (the
// treatment's GameManager, its camera) is searched for in the scene and among the persistent
// nodes. A missing one is a broken asset: it stops loudly, naming the class and the behaviour that
// looked for it with its node's path.
template <typename T>
T& RequireObject(const Component& looker) {
    T* found = nullptr;
    if constexpr (requires { T::instance; }) {
        found = T::instance;
    } else {
        found = looker.engine().FindObjectOfType<T>();
    }
    if (!found) {
        Fatal("scene asset broken: " + TypeName(typeid(looker)) + " at '" + looker.node()->Path() +
              "' finds no " + TypeName<T>());
    }
    return *found;
}

// Sets each pointer field to the one object of its class that the scene must provide:
// RequireObjects(*this, gameManager, soundManager).
template <typename... T>
void RequireObjects(const Component& looker, T*&... fields) {
    ((fields = &RequireObject<T>(looker)), ...);
}

// The component T that the scene asset must have put on `node`; without it the scene stops
// loudly with the node's path and the component's class.
template <typename T>
T& RequireComponent(const Node& node) {
    T* component = node.GetComponent<T>();
    if (!component) Fatal("scene asset broken: '" + node.Path() + "' has no " + TypeName<T>());
    return *component;
}

// A service the game may legitimately lack (ads, analytics in a build or a test without them). The
// type says it may be absent, and the only ways in check for it: IfPresent, or get() for a pointer
// that may be null. Everything else a scene uses is part of its asset and required.
template <typename T>
class Optional {
  public:
    Optional(T* service = nullptr) : service_(service) {}
    explicit operator bool() const { return service_ != nullptr; }
    T* get() const { return service_; }
    // Calls `use` with the service when there is one.
    template <typename F>
    void IfPresent(F&& use) const {
        if (service_) use(*service_);
    }

  private:
    T* service_;
};

}  // namespace engine
