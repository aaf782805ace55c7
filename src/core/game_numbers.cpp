/*
 * Strips blanks and one leading '+' from a text and converts the rest to an int, refusing it
 * unless every remaining character belongs to the number.
 */
#include "core/game_numbers.h"

#include <charconv>

namespace lk {

bool parse_game_int(std::string_view s, int& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // from_chars takes a '-' but no '+', so the plus goes first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}

} // namespace lk
