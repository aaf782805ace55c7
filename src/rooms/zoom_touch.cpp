/*
 * Opens a zoom view from a hotspot in a room and gives the hotspot its solved look later. The
 * code_arr flag at the zoom number decides in start() between the solved look and a hotspot ready
 * for presses. A release records zoom and current_zoom in GlobalState, hides the room and shows
 * the matching view in the root's zoom_container. hide_show_fun() goes the other way and finds
 * both view and hotspot by names built from current_bg and current_zoom, so these must still
 * describe the opened zoom when it runs.
 */
#include "rooms/zoom_touch.h"

#include "core/custom_script.h"
#include "core/global.h"
#include "core/input_lock.h"
#include "core/saves.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "rooms/room_numbers.h"

namespace lk {

namespace {

// Accepts null, so missing children and empty list entries need no test at the call sites.
void set_active(Node* n, bool on) {
    if (n) n->set_active(on);
}

void show_child(Node* n, const char* name, bool on) {
    if (n) set_active(n->find_child(name), on);
}

void disable_collider(Node* n) {
    if (!n) return;
    if (auto* c = n->get<BoxCollider>()) c->set_enabled(false);
}

// The view in the container and the hotspot in the room share this name: number 12 means "zoom12"
// in both places.
std::string zoom_name(int n) { return "zoom" + std::to_string(n); }

// The zoom number of a hotspot: its setting, else the number in its name.
bool effective_zoom_num(const Zoom_Touch& z, int& out) {
    // Leaves the setting untouched, unlike start(), since plan and check see the hotspot as const.
    // The name must also begin with "zoom": "room12" has a readable number from the fifth
    // character on but returns false. The value in out counts only when the result is true.
    if (z.zoom_num != 0) {
        out = z.zoom_num;
        return true;
    }
    return rooms::number_in_name(z.node()->name(), 4, out) && z.node()->name().rfind("zoom", 0) == 0;
}

bool is_room_name(const std::string& name) {
    int n = 0;
    // Rebuilding the name rejects spellings that the rooms are never looked up by: "Bg03" fails
    // because number 3 is written "Bg3".
    return name.rfind("Bg", 0) == 0 && rooms::number_in_name(name, 2, n) && rooms::room_name(n) == name;
}

} // namespace

// Hotspots that start solved never take the class-wide reference, so fall
// back to the root when none did.
Global* Zoom_Touch::root_global() const { return cs().global ? cs().global : node()->root()->get<Global>(); }

// Does nothing when the root has no Global or no Custom_Script. The hotspot uses index 1 while the
// pointer is over it and 0 otherwise.
void Zoom_Touch::set_cursor(size_t index) const {
    Global* g = root_global();
    if (g && g->Custom_Script) g->Custom_Script->set_cursor(index);
}

void Zoom_Touch::start() {
    if (zoom_num == 0) {
        int n = 0;
        if (rooms::number_in_name(node()->name(), 4, n)) zoom_num = n;
    }
    // Has to follow the zoom_num step, so that a number taken from the name carries over: "zoom12"
    // with both settings 0 ends with 12 in both.
    if (seen_var == 0) seen_var = zoom_num;
    Node* self = node();
    if (rooms::flag(state<GlobalState>().code_arr, zoom_num)) {
        show_child(self, "panel", false);
        show_child(self, "object", true);
        // A solved hotspot keeps its nodes but takes no more presses.
        disable_collider(self);
        for (Node* n : hide_arr) set_active(n, false);
        for (Node* n : show_arr) set_active(n, true);
        return;
    }
    show_child(self, "panel", true);
    show_child(self, "object", false);
    cs().global = self->root()->get<Global>();
    // A collider placed in the scene is kept as it is. An added one gets the sprite's size and
    // centre, or keeps its default shape when there is no sprite.
    if (!self->get<BoxCollider>()) {
        auto* c = self->add<BoxCollider>();
        if (auto* s = self->get<SpriteRenderer>()) {
            c->size = s->unit_size();
            c->offset = s->unit_center();
        }
    }
}

void Zoom_Touch::on_pointer_enter() { set_cursor(1); }
void Zoom_Touch::on_pointer_exit() { set_cursor(0); }

void Zoom_Touch::on_pointer_up() {
    Global* g = root_global();
    if (!g) return;
    // The save runs before this release changes any state, and also when one of the checks below
    // ends it without opening.
    saves::save(*g);
    if (!InputLock(*this).free()) return;
    if (rooms::flag(state<GlobalState>().code_arr, zoom_num)) return;
    // Index 0 is a valid flag, so the setting's 0, meaning none, has to be ruled out before
    // code_arr is read.
    if (solve_zoom_var != 0 && rooms::flag(state<GlobalState>().code_arr, solve_zoom_var)) return;
    // Doors with their zooming setting on react only while this is true.
    state<GlobalState>().zoom = true;
    state<GlobalState>().current_zoom = zoom_num;
    if (seen_var_activate) rooms::set_flag(state<GlobalState>().seen_arr, seen_var);
    log().info("zoom_num" + std::to_string(state<GlobalState>().current_zoom));
    // The room holding this hotspot is hidden next, so the cursor is reset here and does not rely
    // on a pointer exit.
    set_cursor(0);

    Node* canvas = rooms::canvas_of(g, node()->root());
    Node* container = g->zoom_container;
    rooms::show(canvas, rooms::room_name(state<GlobalState>().current_bg), false);
    rooms::show(canvas, "inventory/left_arw", false);
    rooms::show(canvas, "inventory/right_arw", false);
    // A missing container and a missing "bg" both end up as null here, and the scaling is skipped.
    if (Node* bg = container ? container->find("bg") : nullptr) {
        bg->set_active(true);
        float ss = state<GlobalState>().ss_scale;
        if (platform().kind == PlatformKind::Android) {
            bool computed = false;
            // Zero means not computed yet. The backdrop's x scale can be read only once, because
            // the line that applies the scale overwrites it. With x 120 and screen_fit 1.2 the
            // base is 120 * (100 / 120) = 100, and an ss_scale of 0.01 then sets x to 1; reading
            // again on the next opening would start from 1 instead of 120. The base is class-wide,
            // so all hotspots of a world share it.
            if (cs().zoombg_scaleX == 0) {
                float s = bg->local_scale().x;
                cs().zoombg_scaleX = s * (100.0f / (state<GlobalState>().screen_fit * 100.0f));
                computed = true;
            }
            bg->set_local_scale({cs().zoombg_scaleX * ss, ss * 100, ss * 100});
            if (computed)
                log().info("...." + fmt_num(bg->local_scale().x) + "..." + fmt_num(cs().zoombg_scaleX) + "...." + fmt_num(ss));
        } else {
            // Here the scale is uniform and needs no stored base: an ss_scale of 0.01 gives 1 on
            // each axis.
            bg->set_local_scale({ss * 100, ss * 100, ss * 100});
        }
    }
    if (container) {
        rooms::show(container, "zoom_close", true);
        rooms::show(container, zoom_name(state<GlobalState>().current_zoom), true);
    }
}

// Closes the current view, brings its room back and marks the hotspot as solved on screen. It does
// not set the code_arr flag itself; start() needs that flag to show the same look again.
void Zoom_Touch::hide_show_fun() {
    Global* g = root_global();
    if (!g) return;
    if (Node* container = g->zoom_container) {
        rooms::show(container, "bg", false);
        rooms::show(container, "zoom_close", false);
        rooms::show(container, zoom_name(state<GlobalState>().current_zoom), false);
    }
    Node* canvas = rooms::canvas_of(g, node()->root());
    rooms::show(canvas, rooms::room_name(state<GlobalState>().current_bg), true);
    // The path has the form "Bg3/zoom12" below the canvas. A hotspot with another name or another
    // parent is not found, and its look then stays unchanged until the next start.
    Node* hotspot = canvas->find(rooms::room_name(state<GlobalState>().current_bg) + "/" + zoom_name(state<GlobalState>().current_zoom));
    if (hotspot) {
        g->open_eff_fun(hotspot);
        show_child(hotspot, "object", true);
        show_child(hotspot, "panel", false);
        disable_collider(hotspot);
    }
    // These lists belong to the instance the method is called on, which need not be the hotspot
    // found above.
    for (Node* n : show_arr) set_active(n, true);
    for (Node* n : hide_arr) set_active(n, false);
}

void Zoom_Touch::register_class(BehaviourRegistry& reg) {
    reg.add<Zoom_Touch>()
        .summary("A hotspot that opens its zoom view.")
        .setting("zoom_num", &Zoom_Touch::zoom_num, "zoom number N; 0 takes it from the name from the fifth character on (\"zoom12\" is 12)")
        .setting("seen_var", &Zoom_Touch::seen_var, "clue index opening marks as seen; 0 means zoom_num")
        .setting("solve_zoom_var", &Zoom_Touch::solve_zoom_var, "when not 0 and code_arr[solve_zoom_var] is set, the hotspot no longer opens")
        .setting("seen_var_activate", &Zoom_Touch::seen_var_activate, "opening sets seen_arr[seen_var]")
        .setting("hide_arr", &Zoom_Touch::hide_arr, "nodes hidden in the solved state")
        .setting("show_arr", &Zoom_Touch::show_arr, "nodes shown in the solved state")
        .class_field("zoombg_scaleX", &Zoom_TouchState::zoombg_scaleX)
        .class_field("Global", &Zoom_TouchState::global)
        .op("hide_show_fun", &Zoom_Touch::hide_show_fun)
        .plan([](const Zoom_Touch& z, plan::Builder& out) {
            int n = 0;
            if (!effective_zoom_num(z, n)) return;
            Node* self = z.node();
            auto& s = out.step(plan::StepKind::Open, self, "open " + zoom_name(n));
            s.gives.push_back(plan::Fact::zoom(n));
            // Falls back to the zoom number when seen_var is 0, the same rule start() applies.
            if (z.seen_var_activate) s.gives.push_back(plan::Fact::seen(z.seen_var != 0 ? z.seen_var : n));
            // The solved look: the solve shows "object" through the root's
            // Zoom_Touch; the hotspot's own lists take effect at the next start.
            const Global* g = self->root()->get<Global>();
            out.reveal(self->find_child("object"), g && g->Zoom_Touch ? plan::Fact::code(n) : plan::Fact{plan::FactKind::RootZoomTouch});
            for (const Node* shown : z.show_arr) out.reveal(shown, plan::Fact::code(n));
        })
        .check([](const Zoom_Touch& z, Findings& out) {
            Node* self = z.node();
            const std::string& name = self->name();
            Node* root = self->root();
            Global* g = root->get<Global>();
            Node* canvas = rooms::canvas_of(g, root);

            int n = 0;
            // Reused further down: the search for the matching view makes sense only with a known
            // number.
            bool numbered = effective_zoom_num(z, n);
            if (!numbered)
                out.push_back({self, "hotspot \"" + name + "\" has zoom_num 0 and its name is not \"zoom<n>\""});
            else if (!rooms::in_flag_range(n))
                out.push_back({self, "zoom number " + std::to_string(n) + " is outside 0 to 104"});
            else if (name != zoom_name(n))
                out.push_back({self, "hotspot of zoom number " + std::to_string(n) + " must be named \"" + zoom_name(n) +
                                         "\" for its solve step to find it"});
            // A seen_var of 0 stands for the zoom number, whose range is tested above, so only a
            // value of its own is tested here.
            if (z.seen_var != 0 && !rooms::in_flag_range(z.seen_var))
                out.push_back({self, "seen_var " + std::to_string(z.seen_var) + " is outside 0 to 104"});
            if (!rooms::in_flag_range(z.solve_zoom_var))
                out.push_back({self, "solve_zoom_var " + std::to_string(z.solve_zoom_var) + " is outside 0 to 104"});

            // hide_show_fun() looks the hotspot up by room and name from the canvas, so a deeper
            // or differently placed node would be missed.
            Node* parent = self->parent();
            if (!parent || !is_room_name(parent->name()) || parent->parent() != canvas)
                out.push_back({self, "hotspot \"" + name + "\" is not a direct child of a room \"Bg<n>\""});

            // A missing container is left to the scene check below, which reports it once and not
            // for each hotspot.
            if (numbered && g && g->zoom_container && !g->zoom_container->find_child(zoom_name(n)))
                out.push_back({self, "zoom_container has no \"" + zoom_name(n) + "\""});
        });
    // The zoom container's fixed parts, once for the scene when it has hotspots.
    reg.add_scene_check([](const Node& root, Findings& out) {
        // A scene without hotspots needs no zoom container, so it gets no finding.
        if (!tree_has_behaviour(root, Zoom_Touch::kClassName)) return;
        const Global* g = root.get<Global>();
        if (!g || !g->zoom_container) {
            out.push_back({&root, "the root has no zoom_container for its hotspots"});
            return;
        }
        // Opening and closing switch both parts by name and skip a missing one silently, so this
        // finding is what makes the gap visible.
        for (const char* part : {"bg", "zoom_close"})
            if (!g->zoom_container->find_child(part))
                out.push_back({g->zoom_container, std::string("zoom_container has no \"") + part + "\""});
    });
}

// Only the pointer needs mapping to the copied world; zoombg_scaleX is a plain number.
void Zoom_TouchState::remap(const CloneMap& m) {
    Codec<lk::Global*>::remap(global, m);
}

} // namespace lk
