#pragma once

#include "platform/engine/Node.h"

namespace scenes {

// The patient detail screen "5-PatientDetail": the chosen patient's card with its complaint, the
// next button to the treatment and the corner settings panel.
void BuildPatientDetail(engine::Node& root);

}  // namespace scenes
