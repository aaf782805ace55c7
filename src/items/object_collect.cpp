/*
 * Puts a scene object into the inventory when it is pressed, and removes objects that were
 * collected before. On start the saved flags decide whether the object goes, pops up once or
 * simply stays. A collect takes the input lock and sets tween_val, records the item, sends a
 * picture flying to the inventory box, saves, and hands over to the panel. The lock and tween_val
 * together keep a second collect from starting meanwhile. Some objects also use up another item,
 * which a timed call removes a second later.
 */
#include "items/object_collect.h"

#include <string>

#include "core/game_numbers.h"
#include "core/global.h"
#include "core/input_lock.h"
#include "core/saves.h"
#include "core/save_data.h"
#include "items/inventory_ops.h"
#include "platform/components.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

namespace {

constexpr double kRemoveDelay = 1.0;
constexpr float kFlightTime = 0.7f;
// The last index of the saved flag arrays, and so the highest number an object can have.
constexpr int kMaxObject = static_cast<int>(SaveData::flag_count) - 1;

std::string after_prefix(const std::string& name) { return name.size() > 3 ? name.substr(3) : std::string(); }

} // namespace

// Skips three characters without looking at them and reads the rest: "obj12" gives 12, while
// "obj", "obj0" and a number above kMaxObject give 0. A non-zero result can therefore index the
// flag arrays without another range check.
int Object_Collect::number_of(std::string_view name) {
    int k = 0;
    if (name.size() <= 3 || !parse_game_int(name.substr(3), k)) return 0;
    return k >= 1 && k <= kMaxObject ? k : 0;
}

void Object_Collect::awake() {
    // The object is pressed on its collider; one that lacks it gets one the
    // size of its picture.
    Node* n = node();
    if (n->get<BoxCollider>()) return;
    if (auto* sprite = n->get<SpriteRenderer>()) {
        auto* c = n->add<BoxCollider>();
        c->size = sprite->unit_size();
        c->offset = sprite->unit_center();
    }
}

void Object_Collect::start() {
    Node* n = node();
    log().info("obj_start..." + after_prefix(n->name()));
    cs().global = n->root()->get<lk::Global>();
    int k = number_of(n->name());
    if (k == 0) return;
    // Collected earlier in this game, so it must not appear again; the return also keeps it from
    // popping up.
    if (state<GlobalState>().obj_arr[static_cast<size_t>(k)]) {
        n->destroy();
        return;
    }
    // The flag is set and saved before the effect starts, so that loading the game again does not
    // repeat the pop-up.
    if (object_outside && !state<GlobalState>().obj_eff_arr1[static_cast<size_t>(k)]) {
        log().info("obj_enab");
        state<GlobalState>().obj_eff_arr1[static_cast<size_t>(k)] = true;
        if (cs().global) saves::save(*cs().global);
        appear();
    }
}

// Reads the resting height and scale first, because the tweens must end on them. Three sequences
// then run side by side, and the zero-length first step of each sets its starting value. An object
// at y 2 with scale 1 jumps to 2.5 and 0.3, sinks back in 0.4 s and is full size after 0.7 s.
void Object_Collect::appear() {
    Node* n = node();
    TweenManager& tm = world()->tweens();
    float y0 = n->local_position().y;
    Vec3 s0 = n->local_scale();
    n->set_local_scale({0, 0, 0});

    SequenceRef grow = tw::sequence(tm);
    grow->append(tw::scale(n, {s0.x * 30 / 100, s0.y * 30 / 100, s0.z}, 0));
    grow->append(tw::scale(n, s0, 0.7f));
    grow->set_target(n);

    if (auto* sprite = n->get<SpriteRenderer>()) {
        SequenceRef fade = tw::sequence(tm);
        fade->append(tw::fade(sprite, 0.4f, 0));
        fade->append(tw::fade(sprite, 1, 0.4f));
        fade->set_target(sprite);
    }

    SequenceRef drop = tw::sequence(tm);
    drop->append(tw::local_move_y(n, y0 + 0.5f, 0));
    drop->append(tw::local_move_y(n, y0, 0.4f));
    drop->set_target(n);
}

void Object_Collect::on_pointer_down() { collect(); }

void Object_Collect::collect() {
    Node* n = node();
    const std::string& name = n->name();
    bool named = name.find("obj") != std::string::npos;
    if (!named) return;
    // A tween_val other than 0 is the number of an item still being collected, so a press during
    // that time does nothing.
    if (state<GlobalState>().tween_val != 0 || !InputLock(*this).free()) return;
    if (!cs().global) cs().global = n->root()->get<lk::Global>();
    int k = number_of(name);
    // Without a number the object cannot join the inventory; taking the lock
    // then would leave it taken for good.
    if (!cs().global || k == 0) return;

    InputLock(*this).take();
    state<GlobalState>().tween_val = k;
    cs().global->obj_col_eff_fun(n);
    set_flag(state<GlobalState>().obj_arr, k);

    if (iobj_remove == 0) {
        n->destroy();
    } else if (state<GlobalState>().game_name == "teshara_jan3" && iobj_remove == 25) {
        // Item 25 goes only when objects 27 and 28 are both collected. This object's own flag was
        // set above, so it counts: with 27 taken first, 25 stays; taking 28 then finds both flags
        // and schedules the removal.
        if (flag(state<GlobalState>().obj_arr, 27) && flag(state<GlobalState>().obj_arr, 28)) {
            invoke<&Object_Collect::remove_obj_fn>(kRemoveDelay);
            n->set_active(false);
        } else {
            n->destroy();
        }
    } else {
        // Hidden rather than destroyed so the timed call still runs.
        invoke<&Object_Collect::remove_obj_fn>(kRemoveDelay);
        n->set_active(false);
    }

    Vec2 p = world()->input().pointer_world();
    target = {p.x, p.y, 0};
    Node* flight = cs().global->tween_mc;
    if (flight) {
        flight->set_position(target);
        if (Node* effect = flight->find_child("effect")) effect->set_active(true);
    }
    log().info(std::string("objjj...") + fmt_bool(named) + std::to_string(state<GlobalState>().tween_val) +
               fmt_bool(InputLock(*this).free()));
    if (flight) {
        if (Node* pic = flight->child(state<GlobalState>().tween_val)) pic->set_active(true);
        tw::local_move(flight, state<GlobalState>().ibox_pos, kFlightTime);
    }
    log().info("obj_click" + std::to_string(state<GlobalState>().tween_val));
    state<GlobalState>().inv_arr.add(state<GlobalState>().tween_val);
    set_flag(state<GlobalState>().obj_arr, state<GlobalState>().tween_val);
    cs().global->Play_Sound("objtake_snd");
    // Comes after the list and the flag are updated, so the save already holds the item while its
    // picture is still flying.
    saves::save(*cs().global);
    // With a panel, the lock and tween_val are still set when it takes over, as ending the collect
    // is its part.
    if (cs().global->box_add) {
        cs().global->box_add->add_btn1();
    } else {
        // No panel to end the collect: release what it took.
        log().warning("no inventory panel (box_add) to show the collected item");
        state<GlobalState>().tween_val = 0;
        InputLock(*this).release();
    }
}

// Runs 1 s after the press, later than the 0.7 s flight. It needs no save of its own, since
// remove_item saves.
void Object_Collect::remove_obj_fn() {
    log().info("ccccccccccccccccccccccccccccccc");
    if (!cs().global) cs().global = node()->root()->get<lk::Global>();
    if (cs().global) inventory::remove_item(*cs().global, iobj_remove);
}

void Object_Collect::register_class(BehaviourRegistry& reg) {
    reg.add<Object_Collect>()
        .summary("A collectible \"obj<k>\": one press puts item k into the inventory.")
        .setting("object_outside", &Object_Collect::object_outside, "the object comes into view during play and pops up once per game")
        .setting("iobj_remove", &Object_Collect::iobj_remove, "item that collecting this object uses up; 0 for none")
        .field("target", &Object_Collect::target)
        .class_field("Global", &Object_CollectState::global)
        .op("remove_obj_fn", &Object_Collect::remove_obj_fn)
        .plan([](const Object_Collect& o, plan::Builder& out) {
            int k = number_of(o.node()->name());
            if (k == 0) return;
            auto& s = out.step(plan::StepKind::Collect, o.node(), "collect item " + std::to_string(k));
            s.gives.push_back(plan::Fact::item(k));
            if (o.iobj_remove != 0) s.uses_up.push_back(o.iobj_remove);
        })
        .check([](const Object_Collect& o, Findings& out) {
            Node* self = o.node();
            const std::string& name = self->name();
            int k = number_of(name);
            // Stricter than a press: collect accepts "obj" anywhere in the name, but number_of
            // drops exactly three characters, so only a name that starts with "obj" yields the
            // right number.
            if (k == 0 || name.rfind("obj", 0) != 0)
                out.push_back({self, "collectible \"" + name + "\" must be named \"obj<k>\" with k from 1 to " +
                                         std::to_string(kMaxObject)});
            if (o.iobj_remove < 0 || o.iobj_remove > kMaxObject)
                out.push_back({self, "iobj_remove " + std::to_string(o.iobj_remove) + " is outside 0 to " +
                                         std::to_string(kMaxObject)});
            // A sprite alone is enough, because awake makes the collider from it.
            if (!self->get<BoxCollider>() && !self->get<SpriteRenderer>())
                out.push_back({self, "collectible \"" + name + "\" has neither a collider nor a sprite to press"});
            const lk::Global* g = self->root()->get<lk::Global>();
            if (!g || k == 0) return;
            const std::string num = std::to_string(k);
            if (g->iBox && !g->iBox->child(k))
                out.push_back({self, "the slot template \"" + g->iBox->name() + "\" has no child " + num +
                                         " for this collectible"});
            if (g->tween_mc) {
                const Node* pic = g->tween_mc->child(k);
                if (!pic || !(pic->get<SpriteRenderer>() || pic->get<UIImage>()))
                    out.push_back({self, "the flight node \"" + g->tween_mc->name() + "\" has no picture child " +
                                             num + " for this collectible"});
            }
        });
    // What every collect uses, once for the scene when it has collectibles.
    reg.add_scene_check([](const Node& root, Findings& out) {
        // A scene without collectibles needs none of the nodes below, so it is not checked for
        // them.
        if (!tree_has_behaviour(root, Object_Collect::kClassName)) return;
        const lk::Global* g = root.get<lk::Global>();
        if (!g) {
            out.push_back({&root, "the root has no Global for its collectibles"});
            return;
        }
        if (!g->box_add) out.push_back({&root, "the root's box_add (the inventory panel) is not set"});
        if (!g->tween_mc) out.push_back({&root, "the root's tween_mc (the collect flight node) is not set"});
        else if (!g->tween_mc->find_child("effect"))
            out.push_back({g->tween_mc, "the flight node has no child \"effect\""});
    });
}

void Object_CollectState::remap(const CloneMap& m) {
    // The copied world must act on its own Global, not on the one it was copied from.
    Codec<lk::Global*>::remap(global, m);
}

} // namespace lk
