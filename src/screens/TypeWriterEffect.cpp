#include "screens/TypeWriterEffect.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/engine/Lookup.h"
#include "platform/engine/Text.h"

namespace {

// For each count of 16-bit text units from 0 to the text's length, the UTF-8 bytes that hold
// them. A cut inside a surrogate pair keeps the pair out until both units are in; a byte that
// starts no valid sequence counts as one unit.
std::vector<std::size_t> PrefixBytesByUnits(const std::string& text) {
    std::vector<std::size_t> bytes{0};
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead < 0x80         ? 1
                             : lead >> 5 == 0x6  ? 2
                             : lead >> 4 == 0xE  ? 3
                             : lead >> 3 == 0x1E ? 4
                                                 : 1;
        if (at + length > text.size()) length = 1;
        if (length == 4) bytes.push_back(at);  // the first half of a surrogate pair
        at += length;
        bytes.push_back(at);
    }
    return bytes;
}

}  // namespace

void TypeWriterEffect::Start() { StartCoroutine(ShowText()); }

engine::Routine TypeWriterEffect::ShowText() {
    engine::Text& label = engine::RequireComponent<engine::Text>(*node());
    const std::vector<std::size_t> prefixes = PrefixBytesByUnits(detailFullText);
    // The float 0.1 is 0.1000000015 s: read to the microsecond, a tenth of a second is six frames
    // at 60 a second, not seven.
    const double seconds = std::round(static_cast<double>(delay) * 1e6) / 1e6;
    for (std::size_t bytes : prefixes) {
        currentText = detailFullText.substr(0, bytes);
        label.SetText(currentText);
        co_await engine::WaitForSeconds(seconds);
    }
}
