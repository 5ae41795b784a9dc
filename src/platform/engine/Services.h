#pragma once

#include <typeindex>
#include <unordered_map>

namespace engine {

// Type-indexed registry of the platform services a world was set up with (store, ads,
// analytics...). Holds plain pointers; whoever registers a service keeps it alive for the world's
// life.
class Services {
  public:
    template <typename T>
    void Set(T* service) {
        entries_[std::type_index(typeid(T))] = service;
    }
    template <typename T>
    T* Get() const {
        auto it = entries_.find(std::type_index(typeid(T)));
        return it == entries_.end() ? nullptr : static_cast<T*>(it->second);
    }

  private:
    std::unordered_map<std::type_index, void*> entries_;
};

}  // namespace engine
