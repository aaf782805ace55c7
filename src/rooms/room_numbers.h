#pragma once
// Small helpers the room behaviours share: numbers read from node names and
// settings, bounds-checked progress flags, and the room and HUD look-ups.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/game_numbers.h"
#include "core/global.h"
#include "platform/node.h"

namespace lk::rooms {

using lk::flag;
using lk::in_flag_range;
using lk::set_flag;
inline bool parse_decimal(std::string_view s, int& out) { return parse_game_int(s, out); }

// The number written in a name from character `from` on ("zoom12" from 4 is 12).
inline bool number_in_name(std::string_view name, std::size_t from, int& out) {
    return name.size() > from && parse_decimal(name.substr(from), out);
}

// Where the rooms and the HUD live: the root's Canvas, else the root itself.
inline Node* canvas_of(const Global* g, Node* fallback) { return g && g->Canvas ? g->Canvas : fallback; }

inline std::string room_name(int n) { return "Bg" + std::to_string(n); }

inline void show(Node* base, const std::string& path, bool on) {
    if (!base) return;
    if (Node* n = base->find(path)) n->set_active(on);
}

} // namespace lk::rooms
