// The digest of the whole scene state after a frame, and the same per node and key.
#include <cstring>
#include <type_traits>

#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/ReplayFile.h"

namespace engine {

namespace {

// A digest of values in turn, eight bytes at a time: cheap enough to run over the whole scene
// after every frame.
class Digest {
  public:
    // Eleven bytes give one full word and a tail of three. The tail's size goes into the top byte,
    // so one zero byte and two zero bytes mix different words. Words are read in the machine's own
    // byte order, which the digest therefore depends on.
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; size >= 8; size -= 8, p += 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            Mix(w);
        }
        if (size > 0) {
            std::uint64_t w = 0;
            std::memcpy(&w, p, size);
            Mix(w ^ (static_cast<std::uint64_t>(size) << 56));
        }
    }
    template <typename T>
    void Value(const T& v) {
        // The object is hashed as it lies in memory, so values that compare equal but differ in
        // bits, such as 0.0 and -0.0, are told apart.
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Text(std::string_view s) {
        // The length goes first, so "ab" then "c" is not taken for "a" then "bc".
        Mix(s.size());
        Bytes(s.data(), s.size());
    }
    std::uint64_t value() const { return h_ ^ (h_ >> 29); }

  private:
    // Rotating and multiplying after each word makes the result depend on the order of the words,
    // not just on which ones came.
    void Mix(std::uint64_t w) {
        h_ ^= w * 0x9e3779b97f4a7c15ull;
        h_ = ((h_ << 27) | (h_ >> 37)) * 0xff51afd7ed558ccdull;
    }
    std::uint64_t h_ = 0x6a09e667f3bcc908ull;
};

}  // namespace

// Folds one task into the digest passed as `before`; feeding each result into the next call gives
// a single number for a run of tasks, in their order.
std::uint64_t Engine::TaskState(std::uint64_t before, WaitKind wait, double due, bool routine,
                                const std::string& name) {
    Digest d;
    d.Value(before);
    d.Value(wait);
    d.Value(due);
    d.Value(routine);
    d.Text(name);
    return d.value();
}

void Engine::SetStateHashing(bool on) { stateHashing_ = on; }

void Engine::SetStateSource(StateSource source) { stateSource_ = std::move(source); }

// Position and scale are the local ones, so moving a parent changes the parent's state and not its
// children's, which leads a comparison to the node that moved. Components of kinds not tested
// below add nothing.
std::uint64_t Engine::NodeState(const Node& n, std::uint64_t tasks) const {
    Digest d;
    d.Text(n.name_);
    d.Value(n.parent_ ? n.parent_->handle_.index : 0u);
    d.Value(n.activeSelf_);
    d.Value(n.localPosition_);
    d.Value(n.localScale_);
    d.Value(n.size_);
    d.Value(tasks);
    for (const auto& c : n.components_) {
        if (const Behaviour* b = c->asBehaviour_) {
            d.Value(b->enabled());
        } else if (const Collider2D* col = c->asCollider_) {
            // Hashed field by field, because the bytes of the whole struct could include padding
            // with no set value.
            const Collider2D::Placing p = col->placing();
            d.Value(p.shape);
            d.Value(p.enabled);
            d.Value(p.size);
            d.Value(p.radius);
            d.Value(p.offset);
        } else if (const Image* image = c->asImage_) {
            // The sprite counts by name, since its address may differ from run to run; no sprite
            // counts as an empty name.
            d.Text(image->sprite() ? std::string_view(image->sprite()->name) : "");
            d.Value(image->color());
        } else if (const ClipPlayer* clips = c->asClipPlayer_) {
            d.Text(clips->current() ? std::string_view(clips->current()->name) : "");
            d.Value(clips->time());
            d.Value(clips->isPlaying());
        }
    }
    return d.value();
}

// The task digests must be ready before the walk, which looks them up by node slot. The scratch
// vectors are members so that their storage is reused from one call to the next.
void Engine::ComputeStateHash() {
    std::vector<std::uint64_t>& tasks = stateScratch_;
    TaskStates(tasks);
    nodeStates_.clear();
    Digest d;
    d.Value(clock_.time().timeScale);
    for (const Node* root : {sceneRoot_.get(), persistentRoot_.get()}) {
        // Every node, switched on or off, in tree order.
        std::vector<const Node*>& stack = stateStack_;
        stack.assign(1, root);
        while (!stack.empty()) {
            const Node* n = stack.back();
            stack.pop_back();
            const std::uint64_t state = NodeState(*n, tasks[n->handle_.index]);
            nodeStates_.push_back({n->handle_.index, n->handle_.generation, state});
            d.Value(n->handle_.index);
            d.Value(state);
            // Children are pushed last to first, so the first is popped next and its whole subtree
            // is done before its sibling.
            for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
                stack.push_back(it->get());
        }
    }
    // Given no list, the source is asked for its digest alone; the dumps pass a list for it to
    // fill. Without a source the state is 0.
    sourceState_ = stateSource_ ? stateSource_(nullptr) : 0;
    d.Value(sourceState_);
    stateHash_ = d.value();
}

std::vector<StateEntry> Engine::SourceDump() const {
    std::vector<StateEntry> out;
    if (stateSource_) stateSource_(&out);
    return out;
}

// Walks the nodes in the same order as ComputeStateHash and takes each state from NodeState, so
// the entries agree with the hash. It uses local vectors and leaves the scratch ones untouched.
std::vector<StateEntry> Engine::StateDump() const {
    std::vector<std::uint64_t> tasks;
    TaskStates(tasks);
    std::vector<StateEntry> out;
    std::uint64_t scaleBits;
    // The raw bits are copied, so the slightest difference in time scale shows; this needs
    // timeScale to be eight bytes wide.
    std::memcpy(&scaleBits, &clock_.time().timeScale, sizeof scaleBits);
    out.push_back({"time scale", scaleBits});
    for (const Node* root : {sceneRoot_.get(), persistentRoot_.get()}) {
        std::vector<const Node*> stack{root};
        while (!stack.empty()) {
            const Node* n = stack.back();
            stack.pop_back();
            out.push_back(
                {"#" + std::to_string(n->handle_.index), NodeState(*n, tasks[n->handle_.index])});
            for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
                stack.push_back(it->get());
        }
    }
    if (stateSource_) stateSource_(&out);
    return out;
}

// Turns a dump key into words for a reader: "#12" is looked up as slot 12, while "#1a", a lone "#"
// or a source's own key comes back unchanged. The key holds no generation, so the answer describes
// the node found in that slot now.
std::string Engine::StateKeyName(std::string_view key) const {
    if (key.size() > 1 && key[0] == '#') {
        std::uint32_t slot = 0;
        for (char ch : key.substr(1)) {
            if (ch < '0' || ch > '9') return std::string(key);
            slot = slot * 10 + static_cast<std::uint32_t>(ch - '0');
        }
        if (const Node* n = nodes_.AtSlot(slot)) {
            if (n == sceneRoot_.get()) return "node <scene>";
            if (n == persistentRoot_.get()) return "node <persistent>";
            return "node '" + n->Path() + "'";
        }
        return "a node gone from this run";
    }
    return std::string(key);
}

}  // namespace engine
