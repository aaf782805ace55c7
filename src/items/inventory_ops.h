#pragma once
// The inventory service: scrolling the panel's column by whole slots and
// using an item up (its slot goes and the list follows). Each function acts
// for the root it is given; the scenes call them as Global.down_arw_fun,
// Global.up_arw_fun, Global.i_box_move_enab_fun and Global.iobj_remove_fun.
namespace lk {

class BehaviourRegistry;
class Global;

namespace inventory {

// Global.down_arw_fun and up_arw_fun: one slot down or up, unless the column
// is at its end or a scroll is running; scroll_done ends the scroll's lock.
void scroll_down(Global& g);
void scroll_up(Global& g);
void scroll_done(Global& g);

// Global.iobj_remove_fun: takes item `item` out of the list and its slot out
// of the panel, and saves.
void remove_item(Global& g, int item);

// Adds the operations above to Global's entry.
void register_ops(BehaviourRegistry& reg);

} // namespace inventory
} // namespace lk
