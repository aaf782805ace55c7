#include "platform/state.h"

#include <atomic>

namespace lk {

std::size_t StateStore::next_index() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

StateStore StateStore::copy(const CloneMap& map) const {
    StateStore out;
    out.parts_.reserve(parts_.size());
    for (auto& p : parts_) out.parts_.push_back(p ? p->copy(map) : nullptr);
    return out;
}

} // namespace lk
