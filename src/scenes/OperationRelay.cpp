/*
 * Runs a named operation on another node's behaviour, and logs a warning with this node's path
 * when the target is null or refuses the name.
 */
#include "scenes/OperationRelay.h"

#include <spdlog/spdlog.h>

#include "platform/engine/Node.h"

void OperationRelay::Forward(const std::string& operation, engine::Behaviour* target) {
    Expose(operation, [this, operation, target] {
        if (!target || !target->CallOperation(operation)) {
            spdlog::warn("'{}': nothing takes the operation '{}'", node()->Path(), operation);
        }
    });
}
