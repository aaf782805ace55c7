#pragma once
// The inventory as the save file holds it: a System.Collections.ArrayList of
// boxed Int32. The file records the list's capacity and change counter too, so
// this keeps both exactly as ArrayList would; otherwise a save written here
// would differ from one the original game writes for the same play.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/codec.h"

namespace lk {

class InvList {
public:
    static_assert(sizeof(int) == 4, "the save format stores Int32 entries");

    // ArrayList never grows past this (Array.MaxArrayLength).
    static constexpr int max_capacity = 0x7FEFFFFF;

    // Like `new ArrayList()`: empty, capacity 0, version 0.
    InvList() = default;

    // A new game's list: four 0 added one by one (capacity 4, version 4).
    static InvList new_game();

    // A loaded list, as saved. A capacity below the size is raised to it;
    // the reader refuses such files before getting here.
    static InvList restore(std::vector<int> items, int capacity, int version);

    void add(int value);
    // False (and no change) when index > size().
    bool insert(std::size_t index, int value);
    // Removes the first entry equal to value; the version changes only if one was.
    bool remove(int value);
    // False (and no change) when index >= size().
    bool remove_at(std::size_t index);
    // Empties the list but keeps its capacity; counts as a change even when empty.
    void clear();

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // The length of ArrayList's item array. Only a number: a huge saved
    // capacity allocates nothing.
    int capacity() const { return capacity_; }
    // ArrayList._version: one per add, insert, removal or clear, wrapping like Int32.
    int version() const { return version_; }

    int operator[](std::size_t index) const { return items_[index]; }
    // -1 when absent.
    std::ptrdiff_t index_of(int value) const;
    bool contains(int value) const { return index_of(value) >= 0; }

    const std::vector<int>& items() const { return items_; }
    std::vector<int>::const_iterator begin() const { return items_.begin(); }
    std::vector<int>::const_iterator end() const { return items_.end(); }

    bool operator==(const InvList&) const = default;

private:
    void grow_for_one_more();
    void bump_version();

    std::vector<int> items_;
    int capacity_ = 0;
    int version_ = 0;
};

// Game tools show the list as a JSON array of its numbers; one read from JSON
// is built by adding them in order to a new list.
template <>
struct Codec<InvList> {
    static bool read(const json& j, InvList& out, ReadContext& ctx) {
        std::vector<int> values;
        if (!Codec<std::vector<int>>::read(j, values, ctx)) return false;
        InvList list;
        for (int v : values) list.add(v);
        out = std::move(list);
        return true;
    }
    static json write(const InvList& list) { return Codec<std::vector<int>>::write(list.items()); }
    static json schema() { return Codec<std::vector<int>>::schema(); }
};

} // namespace lk
