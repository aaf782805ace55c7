/*
 * Gives out process-wide slot numbers and keeps one part per slot in each store, made on first
 * use.
 */
#include "platform/state.h"

#include <atomic>

namespace lk {

std::size_t StateStore::next_slot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

StateStore::PartBase& StateStore::part(std::size_t slot, std::unique_ptr<PartBase> (*make)()) {
    if (slot >= parts_.size()) parts_.resize(slot + 1);
    auto& p = parts_[slot];
    if (!p) p = make();
    return *p;
}

StateStore StateStore::copy(const CloneMap& map) const {
    StateStore out;
    out.parts_.reserve(parts_.size());
    // Empty slots are copied as null, so each part keeps its index.
    for (auto& p : parts_) out.parts_.push_back(p ? p->copy(map) : nullptr);
    return out;
}

} // namespace lk
