/*
 * Carries the player's place from one World to the next in a PlaceSnapshot. take_place copies
 * progress and view state out of the running game; restore_place drives the new world frame by
 * frame, waits for the title, puts the progress in, resumes, and opens the room, the zoom view and
 * the inner view in that order. The ticks between the stages matter, since the starts run inside
 * them.
 */
#include "design/reload_state.h"

#include "core/global.h"
#include "core/saves.h"
#include "platform/behaviour.h"
#include "platform/node.h"
#include "platform/world.h"

namespace lk::design {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kSettleFrames = 60; // the view's opening tweens run out
// At kFrame this is ten seconds of game time at most.
constexpr int kTitleFrames = 600;

Node* canvas_of(World& w, Global& g) { return g.Canvas ? g.Canvas : w.root(); }

void show(Node* base, const std::string& path, bool on) {
    if (Node* n = base ? base->find(path) : nullptr) n->set_active(on);
}

} // namespace

std::optional<PlaceSnapshot> take_place(World& world) {
    auto* g = static_cast<Global*>(world.find_behaviour("Global"));
    if (!g) return std::nullopt;
    Node* title = canvas_of(world, *g)->find("Title");
    if (!title || title->active_in_hierarchy()) return std::nullopt;
    GlobalState& s = world.state().get<GlobalState>();
    PlaceSnapshot p;
    p.progress = saves::progress(s);
    p.progress.resume = true;
    p.current_bg = s.current_bg;
    p.zoom = s.zoom;
    p.current_zoom = s.current_zoom;
    p.inner_open = s.inner_open;
    p.current_inner_num = s.current_inner_num;
    // The tree is searched for the box before its pointer is followed, since the node may be gone
    // by then. With no path kept, restore_place does not open the inner view.
    if (s.inner_open && s.current_inner_box && world.root()->subtree_holds(s.current_inner_box))
        p.inner_box = s.current_inner_box->path_with_indexes();
    saves::save(*g);
    return p;
}

bool restore_place(World& world, const PlaceSnapshot& p) {
    world.tick(kFrame); // the starts: the root loads the save
    auto* g = static_cast<Global*>(world.find_behaviour("Global"));
    Behaviour* title = world.find_behaviour("Title");
    if (!g || !title) return false;
    // The title shows after the start-up screens; its own start runs the frame after.
    for (int i = 0; i < kTitleFrames && !title->node()->active_in_hierarchy(); ++i) world.tick(kFrame);
    if (!title->node()->active_in_hierarchy()) return false;
    world.tick(kFrame);
    GlobalState& s = world.state().get<GlobalState>();
    // Put over whatever the start loaded, and before resume_fun runs, so that it works from the
    // snapshot.
    s.hit_arr = p.progress.hit_arr;
    s.obj_eff_arr1 = p.progress.obj_eff_arr1;
    s.obj_arr = p.progress.obj_arr;
    s.seen_arr = p.progress.seen_arr;
    s.code_arr = p.progress.code_arr;
    s.door_arr = p.progress.door_arr;
    s.inv_arr = p.progress.inv_arr;
    s.resume = true;
    // As the title's Resume does, then on to the room as an arrow would.
    world.call(title, "resume_fun", nullptr);
    Node* canvas = canvas_of(world, *g);
    // A room the new scene does not have is passed over, and the player stays where resume_fun
    // led.
    if (p.current_bg != s.current_bg && canvas->find("Bg" + std::to_string(p.current_bg))) {
        show(canvas, "Bg" + std::to_string(s.current_bg), false);
        s.current_bg = p.current_bg;
        show(canvas, "Bg" + std::to_string(s.current_bg), true);
    }
    world.tick(kFrame);
    // The views open as a player's click opens them.
    if (p.zoom)
        if (Node* hotspot = canvas->find("Bg" + std::to_string(p.current_bg) + "/zoom" + std::to_string(p.current_zoom)))
            if (Behaviour* z = hotspot->behaviour("Zoom_Touch")) {
                z->on_pointer_up();
                world.tick(kFrame);
            }
    if (p.inner_open && !p.inner_box.empty())
        if (Node* item = world.root()->find(p.inner_box))
            if (Behaviour* inv = item->behaviour("Inventory_Script")) {
                // Set again from the snapshot, so the item's handler finds the zoom state the
                // player had even when no hotspot opened above.
                s.current_zoom = p.current_zoom;
                s.zoom = p.zoom;
                inv->on_pointer_down();
                world.tick(kFrame);
            }
    for (int i = 0; i < kSettleFrames; ++i) world.tick(kFrame);
    return true;
}

} // namespace lk::design
