/*
 * Turns a press and release on an arrow into a room change. The press takes a click lock shared by
 * all arrows and remembers the arrow's scale; the release checks the input lock again, finds the
 * target room, hides the current one and shows the next. bgmove_enable goes from 0 to 1 to 2 and
 * back to 0 by a delayed call. A press that is given up must also bring it back to 0, since no
 * arrow accepts a press until then.
 */
#include "rooms/bgmove.h"

#include "core/global.h"
#include "core/input_lock.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "rooms/keypad.h"
#include "rooms/room_numbers.h"

namespace lk {

namespace {
bool is_side_arrow(const std::string& name) { return name == "left_arw" || name == "right_arw"; }
} // namespace

void Bgmove::start() {
    cs().global = node()->root()->get<Global>();
    // A name with "arw" anywhere in it gets draw order 301; an arrow such as "go_3" keeps its own.
    if (node()->name().find("arw") != std::string::npos)
        if (auto* s = node()->get<SpriteRenderer>()) s->set_order(301);
}

// Such arrows get no scale feedback. Only the direct parent counts, not a Keypad further up.
bool Bgmove::under_number_lock() const { return node()->parent() && node()->parent()->get<Keypad>(); }

int Bgmove::target_room() const {
    const std::string& name = node()->name();
    // Read at each call, so the side arrows follow the room that Bg_Enter enabled last. Other
    // names are read from index 3, so "go_12" gives 12; a name without a number gives 0.
    if (name == "left_arw") return state<GlobalState>().left_bg_num;
    if (name == "right_arw") return state<GlobalState>().right_bg_num;
    int n = 0;
    return rooms::number_in_name(name, 3, n) ? n : 0;
}

void Bgmove::abandon_press() {
    cs().bgmove_enable = 0;
    if (!under_number_lock()) tw::scale(node(), cs().temp_bgscale, 0.1f);
}

void Bgmove::on_pointer_down() {
    log().info(std::string("click_fun") + fmt_bool(InputLock(*this).free()));
    // A second press must not get through while one is held, or it would overwrite the shared
    // temp_bgscale that the first arrow still needs.
    if (cs().bgmove_enable != 0 || !InputLock(*this).free()) return;
    Vec3 s = node()->local_scale();
    cs().temp_bgscale = s;
    cs().bgmove_enable = 1;
    if (!under_number_lock()) tw::scale(node(), {s.x * 0.9f, s.y * 0.9f, s.z}, 0.1f);
}

void Bgmove::on_pointer_up() {
    if (cs().bgmove_enable != 1) return;
    // Another action took the input lock since the press: let go of the click
    // lock so the arrows keep working.
    if (!InputLock(*this).free()) {
        abandon_press();
        return;
    }
    Node* canvas = rooms::canvas_of(cs().global, node()->root());
    int target = target_room();
    // The room is looked up before the input lock is taken or a room hidden, so a failed lookup
    // leaves only the press to undo.
    Node* next = target != 0 ? canvas->find(rooms::room_name(target)) : nullptr;
    // A target that names no room is a scene fault (`latchkey check`): stay.
    if (!next) {
        abandon_press();
        return;
    }
    InputLock(*this).take();
    // State 2 still refuses new presses, and it tells on_disable() that the press is over if this
    // arrow is hidden along with its room.
    cs().bgmove_enable = 2;
    if (!under_number_lock()) tw::scale(node(), cs().temp_bgscale, 0.1f);
    // current_bg still holds the old room here; once it is assigned below, this call would hide
    // the new one.
    rooms::show(canvas, rooms::room_name(state<GlobalState>().current_bg), false);
    state<GlobalState>().current_bg = target;
    if (cs().global) cs().global->Play_Sound("Bgmove_snd");
    log().info("current_bg" + std::to_string(state<GlobalState>().current_bg));
    next->set_active(true);
    // Two delayed calls of 0.1 s: the root gives the input lock back, and this arrow sets the
    // click lock to 0.
    if (cs().global) cs().global->invoke<&InputLock::release_after_move>(0.1);
    invoke<&Bgmove::clk_enab_fun>(0.1);
}

// An arrow hidden while held never gets its release.
void Bgmove::on_disable() {
    // The click lock is shared, so an arrow that goes away while a different one is held must
    // leave it alone. The scale is set outright instead of by a tween, because the arrow is no
    // longer shown.
    if (cs().bgmove_enable == 1 && world() && world()->pressed() == node()) {
        cs().bgmove_enable = 0;
        if (!under_number_lock()) node()->set_local_scale(cs().temp_bgscale);
    }
}

void Bgmove::clk_enab_fun() { cs().bgmove_enable = 0; }

void Bgmove::register_class(BehaviourRegistry& reg) {
    reg.add<Bgmove>()
        .summary("A room arrow: the left and right arrows follow the room; others jump to the room in their name.")
        .class_field("Global", &BgmoveState::global)
        .class_field("temp_bgscale", &BgmoveState::temp_bgscale)
        .class_field("bgmove_enable", &BgmoveState::bgmove_enable)
        .op("clk_enab_fun", &Bgmove::clk_enab_fun)
        .plan([](const Bgmove& b, plan::Builder& out) {
            int n = 0;
            // The side arrows have no fixed target; Bg_Enter plans their steps for each room.
            if (is_side_arrow(b.node()->name()) || !rooms::number_in_name(b.node()->name(), 3, n)) return;
            out.step(plan::StepKind::Go, b.node(), "go to " + rooms::room_name(n)).gives.push_back(plan::Fact::room(n));
        })
        .check([](const Bgmove& b, Findings& out) {
            const std::string& name = b.node()->name();
            if (is_side_arrow(name)) return; // their rooms are checked on each room
            int n = 0;
            if (!rooms::number_in_name(name, 3, n)) {
                out.push_back({b.node(), "arrow \"" + name + "\" names no room number from its fourth character on"});
                return;
            }
            Node* root = b.node()->root();
            Node* canvas = rooms::canvas_of(root->get<Global>(), root);
            if (!canvas->find(rooms::room_name(n)))
                out.push_back({b.node(), "arrow \"" + name + "\": there is no room \"" + rooms::room_name(n) + "\""});
        });
}

void BgmoveState::remap(const CloneMap& m) {
    // Only the pointer needs translating; the scale and the lock are plain values.
    Codec<lk::Global*>::remap(global, m);
}

} // namespace lk
