#pragma once

#include "platform/engine/Engine.h"

// The single-instance rule of the persistent screen objects, for their wake and destroy steps: the
// first copy to wake survives scene loads and becomes `instance`; a later copy destroys its node at
// once. Returns whether `self` is the instance.
template <typename T>
bool TakeSingleInstance(T& self, T*& instance) {
    if (instance) {
        self.engine().Destroy(self.node());
        return false;
    }
    self.engine().MarkPersistent(self.node());
    instance = &self;
    return true;
}

// Clears `instance` when it is `self`, as the instance is destroyed.
template <typename T>
void ReleaseSingleInstance(const T& self, T*& instance) {
    if (instance == &self) instance = nullptr;
}
