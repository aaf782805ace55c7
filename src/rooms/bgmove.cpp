#include "rooms/bgmove.h"

#include "core/global.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "rooms/keypad.h"
#include "rooms/room_numbers.h"

namespace lk {

Global* Bgmove::global = nullptr;
Vec3 Bgmove::temp_bgscale{0, 0, 0};
int Bgmove::bgmove_enable = 0;

void Bgmove::reset_class_state() {
    global = nullptr;
    temp_bgscale = {0, 0, 0};
    bgmove_enable = 0;
}

namespace {
bool is_side_arrow(const std::string& name) { return name == "left_arw" || name == "right_arw"; }
} // namespace

void Bgmove::start() {
    global = node()->root()->get<Global>();
    if (node()->name().find("arw") != std::string::npos)
        if (auto* s = node()->get<SpriteRenderer>()) s->order = 301;
}

bool Bgmove::under_number_lock() const { return node()->parent() && node()->parent()->get<Keypad>(); }

int Bgmove::target_room() const {
    const std::string& name = node()->name();
    if (name == "left_arw") return Global::left_bg_num;
    if (name == "right_arw") return Global::right_bg_num;
    int n = 0;
    return rooms::number_in_name(name, 3, n) ? n : 0;
}

void Bgmove::abandon_press() {
    bgmove_enable = 0;
    if (!under_number_lock()) tw::scale(node(), temp_bgscale, 0.1f);
}

void Bgmove::on_pointer_down() {
    log().info(std::string("click_fun") + fmt_bool(Global::mouse_enabled));
    if (bgmove_enable != 0 || !Global::mouse_enabled) return;
    Vec3 s = node()->local_scale();
    temp_bgscale = s;
    bgmove_enable = 1;
    if (!under_number_lock()) tw::scale(node(), {s.x * 0.9f, s.y * 0.9f, s.z}, 0.1f);
}

void Bgmove::on_pointer_up() {
    if (bgmove_enable != 1) return;
    // Another action took the input lock since the press: let go of the click
    // lock so the arrows keep working.
    if (!Global::mouse_enabled) {
        abandon_press();
        return;
    }
    Node* canvas = rooms::canvas_of(global, node()->root());
    int target = target_room();
    Node* next = target != 0 ? canvas->find(rooms::room_name(target)) : nullptr;
    // A target that names no room is a scene fault (`latchkey check`): stay.
    if (!next) {
        abandon_press();
        return;
    }
    Global::mouse_enabled = false;
    bgmove_enable = 2;
    if (!under_number_lock()) tw::scale(node(), temp_bgscale, 0.1f);
    rooms::show(canvas, rooms::room_name(Global::current_bg), false);
    Global::current_bg = target;
    if (global) global->Play_Sound("Bgmove_snd");
    log().info("current_bg" + std::to_string(Global::current_bg));
    next->set_active(true);
    if (global) global->invoke<&Global::mouse_enab_fun>(0.1);
    invoke<&Bgmove::clk_enab_fun>(0.1);
}

// An arrow hidden while held never gets its release.
void Bgmove::on_disable() {
    if (bgmove_enable == 1 && world() && world()->pressed() == node()) {
        bgmove_enable = 0;
        if (!under_number_lock()) node()->set_local_scale(temp_bgscale);
    }
}

void Bgmove::clk_enab_fun() { bgmove_enable = 0; }

void Bgmove::register_class(BehaviourRegistry& reg) {
    reg.add<Bgmove>()
        .summary("A room arrow: the left and right arrows follow the room; others jump to the room in their name.")
        .class_field("Global", &Bgmove::global)
        .class_field("temp_bgscale", &Bgmove::temp_bgscale)
        .class_field("bgmove_enable", &Bgmove::bgmove_enable)
        .op("clk_enab_fun", &Bgmove::clk_enab_fun)
        .reset(&Bgmove::reset_class_state)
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

} // namespace lk
