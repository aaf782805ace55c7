/*
 * Opens a door on a press and keeps it open through one flag in GlobalState's door_arr. start()
 * reads the flag: set gives the open look and, in the move variant, the end position; clear adds a
 * collider and stores the root's Global in the class-wide state. A press on a closed door sets the
 * flag first, then saves, then plays sound, slide, effect and look, so the save already holds the
 * new state. Registration also tells the planner what an opening yields and checks that the
 * numbers are valid indexes.
 */
#include "rooms/door_script.h"

#include <charconv>
#include <string>
#include <string_view>

#include "core/global.h"
#include "core/saves.h"
#include "items/inventory_ops.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace lk {

using G = lk::Global;

namespace {

// Bounds door numbers and saw_another_hint before they index door_arr and seen_arr. The check
// messages below write the limit out as 104, so they have to change together with this count.
constexpr int kFlags = static_cast<int>(SaveData::flag_count);

bool in_range(int v) { return v >= 0 && v < kFlags; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Four letters, then decimal digits ("door3").
bool door_name_shape(std::string_view name) {
    // Demands at least one digit: a bare "door" has four letters and would otherwise pass with an
    // empty number.
    if (name.size() < 5) return false;
    for (size_t i = 0; i < 4; ++i)
        if (!is_letter(name[i])) return false;
    for (char c : name.substr(4))
        if (c < '0' || c > '9') return false;
    return true;
}

// The door number of a name; false also when it does not fit an int.
bool number_in_name(std::string_view name, int& out) {
    // The shape test comes first because from_chars alone would take a minus sign. "door12" yields
    // 12, while "door99999999999" has the right shape but overflows int, so the error code makes
    // the result false.
    if (!door_name_shape(name)) return false;
    std::string_view digits = name.substr(4);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return ec == std::errc() && end == digits.data() + digits.size();
}

void show_child(Node* n, const char* name, bool on) {
    if (Node* c = n->find_child(name)) c->set_active(on);
}

void set_all(const std::vector<Node*>& nodes, bool on) {
    for (Node* n : nodes)
        if (n) n->set_active(on);
}

} // namespace

// Doors that start open never take the class-wide reference.
G* Door_script::root_global() const { return cs().Global ? cs().Global : node()->root()->get<G>(); }

// Stores the number read from the name in door_val, so "door3" is parsed once and later calls find
// 3. A number at or beyond kFlags comes back as -1, which callers must test before they index
// door_arr.
int Door_script::door_number() {
    if (door_val == 0) {
        int n = 0;
        if (number_in_name(node()->name(), n)) door_val = n;
    }
    return in_range(door_val) ? door_val : -1;
}

// Missing children and null list entries are skipped, and running it twice changes nothing more.
// The show list goes last, so a node in both lists ends up shown.
void Door_script::hide_show_fun() {
    show_child(node(), "panel", false);
    show_child(node(), "object", true);
    set_all(hide_arr, false);
    set_all(show_arr, true);
}

void Door_script::start() {
    Node* self = node();
    int n = door_number();
    // The test for n >= 0 must stay in front of the array access; a door with an invalid number
    // starts closed.
    bool open = n >= 0 && state<GlobalState>().door_arr[static_cast<size_t>(n)];
    if (open) {
        hide_show_fun();
    } else {
        cs().Global = self->root()->get<G>();
        self->add<BoxCollider>();
        show_child(self, "panel", true);
        show_child(self, "object", false);
    }
    if (just_show) return;
    if (just_skew) {
        show_child(self, "top", true);
        show_child(self, "bot", true);
        return;
    }
    // A closed sliding door stands where the scene put it; an open one where it slid to.
    if (moves() && open) {
        // Only x and y are settings, so z is carried over to keep the door at its depth.
        Vec3 p = self->position();
        self->set_position({moveX, moveY, p.z});
    }
}

void Door_script::on_pointer_down() {
    // A door with zooming set ignores presses while no zoom view is open, before any side effect
    // can happen.
    if (!state<GlobalState>().zoom && zooming) return;
    G* g = root_global();
    // The clue and the item are dealt with before the door number is looked at, so they do not
    // depend on it. They also precede the save further down.
    if (saw_another_hint != 0 && in_range(saw_another_hint)) state<GlobalState>().seen_arr[static_cast<size_t>(saw_another_hint)] = true;
    if (iobj_remove != 0 && g) inventory::remove_item(*g, iobj_remove);
    int n = door_number();
    if (n < 0 || state<GlobalState>().door_arr[static_cast<size_t>(n)]) return;
    Node* self = node();
    // The fallback is written into the setting itself, so from here on move_clip is not null.
    if (!move_clip) move_clip = self;
    move_clip->set_active(true);
    state<GlobalState>().door_arr[static_cast<size_t>(n)] = true;
    // Every collider, the one added at start too: an open door takes no more presses.
    for (BoxCollider* c : self->get_all<BoxCollider>()) c->set_enabled(false);
    // Without a Global the door still opens in memory, but nothing is saved and no sound plays.
    if (g) {
        saves::save(*g);
        g->Play_Sound("Dooropen_snd");
    }
    if (!just_skew && just_show) {
        hide_show_fun();
    } else if (moves()) {
        // The slide ends at the same x and y where start() puts an open door, so the door looks
        // the same after a reload.
        tw::move_x(self, moveX, 0.4f);
        tw::move_y(self, moveY, 0.4f);
    }
    if (open_eff && g) g->open_eff_fun(self);
    hide_show_fun();
}

void Door_script::register_class(BehaviourRegistry& reg) {
    reg.add<Door_script>()
        .summary("A door, cupboard or drawer that opens with one press and stays open.")
        .setting("move_clip", &Door_script::move_clip, "node shown on opening; none: the door itself")
        .setting("just_show", &Door_script::just_show, "variant: opening only shows and hides")
        .setting("just_skew", &Door_script::just_skew, "variant: children \"top\" and \"bot\" shown at every start")
        .setting("moveX", &Door_script::moveX, "move variant: x where the open door stands, world units")
        .setting("moveY", &Door_script::moveY, "move variant: y where the open door stands, world units")
        .setting("zooming", &Door_script::zooming, "reacts only while a zoom view is open")
        .setting("saw_another_hint", &Door_script::saw_another_hint, "clue index marked seen on a press; 0 for none")
        .setting("iobj_remove", &Door_script::iobj_remove, "item used up on a press; 0 for none")
        .setting("door_val", &Door_script::door_val, "door number; 0 takes it from the name from the fifth character on (\"door3\" is 3)")
        .setting("open_eff", &Door_script::open_eff, "open effect at the door")
        .setting("hide_arr", &Door_script::hide_arr, "nodes hidden when open")
        .setting("show_arr", &Door_script::show_arr, "nodes shown when open")
        .class_field("Global", &Door_scriptState::Global)
        .op("hide_show_fun", &Door_script::hide_show_fun)
        .plan([](const Door_script& d, plan::Builder& out) {
            const Node* n = d.node();
            // Works on a local copy because the planner sees the door as const; door_number()
            // would store the result. "door3" with door_val 0 gives a step that yields door(3),
            // and a name without a number gives no step.
            int v = d.door_val;
            if (v == 0 && !number_in_name(n->name(), v)) return;
            auto& s = out.step(plan::StepKind::Open, n, "open " + n->name());
            s.gives.push_back(plan::Fact::door(v));
            if (d.saw_another_hint != 0) s.gives.push_back(plan::Fact::seen(d.saw_another_hint));
            if (d.iobj_remove != 0) s.uses_up.push_back(d.iobj_remove);
            // What opening shows stays hidden until then.
            if (d.move_clip && d.move_clip != n) out.reveal(d.move_clip, plan::Fact::door(v));
            // These are the nodes hide_show_fun() turns on, so they depend on the same door fact.
            out.reveal(n->find_child("object"), plan::Fact::door(v));
            for (const Node* shown : d.show_arr) out.reveal(shown, plan::Fact::door(v));
        })
        .check([](const Door_script& d, Findings& out) {
            const Node* n = d.node();
            auto range = [&](const char* what, int v) {
                if (!in_range(v))
                    out.push_back({n, std::string(what) + " " + std::to_string(v) + " is outside 0 to 104"});
            };
            const std::string& name = n->name();
            int v = 0;
            // Three cases: a setting is tested directly, a name like "door300" parses and fails
            // the range, and "door99999999999" does not fit an int, so its digits are reported as
            // text.
            if (d.door_val != 0) range("door number", d.door_val);
            else if (number_in_name(name, v)) range("door number", v);
            else if (door_name_shape(name))
                out.push_back({n, "door number " + name.substr(4) + " is outside 0 to 104"});
            else
                out.push_back({n, "door_val is 0 and the name \"" + name +
                                      "\" is not four letters followed by a decimal number"});
            // The value 0, meaning none, lies inside the range and passes.
            range("saw_another_hint", d.saw_another_hint);
            range("iobj_remove", d.iobj_remove);
        });
}

// Passes the pointer through the clone map, so a copied world does not keep pointing at the
// original's Global.
void Door_scriptState::remap(const CloneMap& m) {
    Codec<lk::Global*>::remap(Global, m);
}

} // namespace lk
