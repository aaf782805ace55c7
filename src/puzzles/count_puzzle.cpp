/*
 * Logs each click before the shared piece code handles it, and tests a layout by adding up the
 * weights of the pieces on the two axes through the origin.
 */
#include "puzzles/count_puzzle.h"

#include "platform/log.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "puzzles/property.h"

namespace lk {

void count_puzzle::click_fun() {
    log().info("hitttt");
    PiecePuzzleCore::click_fun();
}

bool count_puzzle::run_test() {
    int row = 0, column = 0;
    for (int i = 1; i <= total_objects; ++i) {
        Node* p = piece(i);
        Property* prop = p ? p->get<Property>() : nullptr;
        if (!prop) continue;
        Vec3 at = p->local_position();
        // Exact: an exchange lands each piece exactly on the other's place.
        if (at.y == 0.0f) row += prop->pro;
        // Not an else: a piece at the origin counts in both sums, so one weighing 3 there leaves 8
        // for the others on each axis.
        if (at.x == 0.0f) column += prop->pro;
    }
    log().info("cnt..." + std::to_string(row) + "..." + std::to_string(column));
    return column == kTarget && row == kTarget;
}

void count_puzzle::register_class(BehaviourRegistry& reg) {
    register_piece_puzzle<count_puzzle>(
        reg, "Count puzzle: exchange any two of nine weighted pieces until the row and the column through the origin weigh 11 each.");
}

} // namespace lk
