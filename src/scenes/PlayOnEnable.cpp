/*
 * Starts the clip player on each enable; a node without one is left alone.
 */
#include "scenes/PlayOnEnable.h"

#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Node.h"

void PlayOnEnable::OnEnable() {
    if (auto* player = node()->GetComponent<engine::ClipPlayer>()) player->Play();
}
