#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

// The first index from `from` below `count` whose byte is set, or `count`: the byte at `from`
// is looked at in place (a run of entries that are on costs no call), a run of zeros is skipped
// by memchr. The engine keeps a byte beside each entry of its lists for this.
inline std::size_t NextSet(const std::vector<std::uint8_t>& bytes, std::size_t from,
                           std::size_t count) {
    if (from >= count || bytes[from]) return from;
    const void* next = std::memchr(bytes.data() + from, 1, count - from);
    return next ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - bytes.data())
                : count;
}

}  // namespace engine
