/*
 * Finds active nodes by exact name from remembered handles. Watch gives a name its index in
 * entries_ as key, and Find walks the tree again only when that answer may be out of date.
 */
#include "autoplay/ShownIndex.h"

#include <algorithm>

namespace autoplay {

ShownIndex::Key ShownIndex::Watch(std::string_view name) {
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        if (entries_[k].name == name) return static_cast<Key>(k);
    }
    const auto key = static_cast<Key>(entries_.size());
    entries_.push_back({std::string(name), {}});
    // A name of 5 characters goes into list 5, one of 60 into list 47, so a node is compared only
    // with names that could match.
    byLength_[std::min(name.size(), kLengths - 1)].push_back(key);
    fresh_ = false;  // the new name has not been looked for yet
    return key;
}

engine::Node* ShownIndex::Find(Key key) {
    if (key >= entries_.size()) return nullptr;
    if (!fresh_ || version_ != engine_.treeVersion()) Refresh();
    return engine_.Resolve(entries_[key].found);
}

void ShownIndex::Refresh() {
    ++walks_;
    for (Entry& e : entries_) e.found = {};
    std::size_t missing = entries_.size();
    engine_.VisitActive([&](engine::Node& n) {
        const std::string& name = n.name();
        for (const Key k : byLength_[std::min(name.size(), kLengths - 1)]) {
            Entry& e = entries_[k];
            if (!e.found && e.name == name) {
                e.found = n.handle();
                --missing;
            }
        }
        // The walk ends early once every watched name is found.
        return missing > 0;
    });
    version_ = engine_.treeVersion();
    fresh_ = true;
}

}  // namespace autoplay
