#pragma once
// The states the save-loop helper writes, shared with the test that kills it.
// State (run, k) is a pure function of both numbers and carries them in its
// first flags, so a decoded file says which state it is.
#include <cstdint>

#include "core/save_data.h"

namespace lk::test {

inline std::uint64_t mix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// k counts the saves of one run from 1. The inventory grows and shrinks, so
// the file's length changes from one save to the next and a torn write
// cannot pass as another state.
inline SaveData save_state(std::uint32_t run, std::uint32_t k) {
    SaveData s;
    for (int bit = 0; bit < 16; ++bit) s.hit_arr[bit] = (run >> bit) & 1u;
    for (int bit = 0; bit < 32; ++bit) s.hit_arr[16 + bit] = (k >> bit) & 1u;
    std::uint64_t r = mix64((std::uint64_t(run) << 32) | k);
    SaveData::Flags* arrays[] = {&s.obj_eff_arr1, &s.obj_arr, &s.seen_arr, &s.code_arr, &s.door_arr};
    for (auto* a : arrays)
        for (auto& f : *a) {
            r = mix64(r);
            f = (r & 3u) == 0;
        }
    int items = static_cast<int>(k % 23);
    for (int i = 0; i < items; ++i) s.inv_arr.add(static_cast<int>((k * 7 + static_cast<unsigned>(i)) % 105));
    for (int i = 0; i < static_cast<int>(k % 5); ++i) s.inv_arr.remove(0);
    s.resume = (k & 1u) != 0;
    return s;
}

// Which (run, k) a decoded state claims to be.
inline void state_id(const SaveData& s, std::uint32_t& run, std::uint32_t& k) {
    run = 0;
    k = 0;
    for (int bit = 0; bit < 16; ++bit) run |= std::uint32_t(s.hit_arr[bit]) << bit;
    for (int bit = 0; bit < 32; ++bit) k |= std::uint32_t(s.hit_arr[16 + bit]) << bit;
}

} // namespace lk::test
