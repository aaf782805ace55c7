#pragma once
// Small helpers the room behaviours share: numbers read from node names and
// settings, bounds-checked progress flags, and the room and HUD look-ups.
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/global.h"
#include "platform/node.h"

namespace lk::rooms {

// Zoom numbers and clue indexes index the 105-flag progress arrays.
inline bool in_flag_range(int v) { return v >= 0 && v < static_cast<int>(SaveData::flag_count); }

// A decimal integer with optional sign, blanks allowed around it (as the
// scene's number lists are written by hand). False for anything else.
inline bool parse_decimal(std::string_view s, int& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}

// The number written in a name from character `from` on ("zoom12" from 4 is 12).
inline bool number_in_name(std::string_view name, std::size_t from, int& out) {
    return name.size() > from && parse_decimal(name.substr(from), out);
}

inline bool flag(const Global::Flags& arr, int i) { return in_flag_range(i) && arr[static_cast<std::size_t>(i)]; }
inline void set_flag(Global::Flags& arr, int i) {
    if (in_flag_range(i)) arr[static_cast<std::size_t>(i)] = true;
}

// Where the rooms and the HUD live: the root's Canvas, else the root itself.
inline Node* canvas_of(const Global* g, Node* fallback) { return g && g->Canvas ? g->Canvas : fallback; }

inline std::string room_name(int n) { return "Bg" + std::to_string(n); }

inline void show(Node* base, const std::string& path, bool on) {
    if (!base) return;
    if (Node* n = base->find(path)) n->set_active(on);
}

} // namespace lk::rooms
