/*
 * Keeps the numbers in a vector and, beside it, a capacity and a change counter that follow
 * ArrayList's rules. A call that adds raises the capacity first, then stores the value, then bumps
 * the version; a refused call returns before touching any of them.
 */
#include "core/inv_list.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace lk {

InvList InvList::new_game() {
    InvList list;
    for (int i = 0; i < 4; ++i) list.add(0);
    return list;
}

InvList InvList::restore(std::vector<int> items, int capacity, int version) {
    InvList list;
    list.items_ = std::move(items);
    const auto size = static_cast<std::int64_t>(list.items_.size());
    // Compared in 64 bits, so the vector's size is not narrowed before the larger value is picked.
    list.capacity_ = static_cast<int>(std::max<std::int64_t>(capacity, size));
    list.version_ = version;
    return list;
}

// ArrayList.EnsureCapacity: 4 for an empty array, else double, capped.
void InvList::grow_for_one_more() {
    const auto needed = static_cast<std::int64_t>(items_.size()) + 1;
    if (needed <= capacity_) return;
    // Doubled in 64 bits, so it cannot overflow: a fifth item takes capacity 4 to 8.
    std::int64_t next = capacity_ == 0 ? 4 : std::int64_t{capacity_} * 2;
    if (next > max_capacity) next = max_capacity;
    if (next < needed) next = needed;
    capacity_ = static_cast<int>(next);
}

// Int32 arithmetic in .NET wraps; signed overflow here would not.
void InvList::bump_version() {
    version_ = static_cast<int>(static_cast<std::uint32_t>(version_) + 1u);
}

void InvList::add(int value) {
    grow_for_one_more();
    items_.push_back(value);
    bump_version();
}

bool InvList::insert(std::size_t index, int value) {
    // An index equal to the size is allowed and appends.
    if (index > items_.size()) return false;
    grow_for_one_more();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), value);
    bump_version();
    return true;
}

bool InvList::remove(int value) {
    std::ptrdiff_t i = index_of(value);
    if (i < 0) return false;
    // remove_at bumps the version, so it must not be bumped here too.
    return remove_at(static_cast<std::size_t>(i));
}

bool InvList::remove_at(std::size_t index) {
    if (index >= items_.size()) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    bump_version();
    return true;
}

void InvList::clear() {
    items_.clear();
    bump_version();
}

std::ptrdiff_t InvList::index_of(int value) const {
    auto it = std::find(items_.begin(), items_.end(), value);
    return it == items_.end() ? -1 : it - items_.begin();
}

} // namespace lk
