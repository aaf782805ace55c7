/*
 * Gives a drop target the look that matches the saved flags, and applies its hide and show lists
 * once it is done. start picks the single-spot or multi-spot path; both compare the target's own
 * hit_arr with the flags in GlobalState's hit_arr, and both finish a completed target through
 * done_tail and hide_show_fun. An open target instead shows "panel", hides "object" and tags what
 * can be dropped on as "Finish". The items helpers accept null nodes, so optional children need no
 * tests at the call. The registration also describes the target to the planner and checks its
 * scene settings.
 */
#include "items/hit_script.h"

#include <charconv>
#include <string>

#include "items/inventory_script.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

namespace items {

void set_shown(Node* n, bool on) {
    if (n) n->set_active(on);
}

// Switches the component and not the node, so the node's children and its collider stay as they
// are.
void set_sprite(Node* n, bool on) {
    if (!n) return;
    if (auto* s = n->get<SpriteRenderer>()) s->set_enabled(on);
}

void set_collider(Node* n, bool on) {
    if (!n) return;
    if (auto* c = n->get<BoxCollider>()) c->set_enabled(on);
}

void destroy_later(Node* n, float seconds) {
    if (!n) return;
    // Written as a negation so that zero, negative and NaN delays all destroy at once. A node
    // outside a world is destroyed at once too.
    if (!n->world() || !(seconds > 0)) {
        n->destroy();
        return;
    }
    // A tween of n: if n goes first, it goes with it.
    tw::destroy_after(n, seconds);
}

} // namespace items

namespace {

using G = lk::Global;

std::string spot_path(int h) { return "panel/" + std::to_string(h); }

// The target's own collider. A target needs one; when the scene left it out,
// one that fits the sprite stands in.
BoxCollider* own_collider(Node* n) {
    if (auto* c = n->get<BoxCollider>()) return c;
    auto* c = n->add<BoxCollider>();
    // Without a sprite there is nothing to measure, and the new collider keeps its default size
    // and offset.
    if (auto* s = n->get<SpriteRenderer>()) {
        c->size = s->unit_size();
        c->offset = s->unit_center();
    }
    return c;
}

} // namespace

// Matches part of a name, so extra text before or after is accepted. The plan step below is
// stricter and compares the whole name with each rule.
bool HitScript::is_reusable_target(std::string_view name) {
    return name.find("sward_hit") != std::string_view::npos || name.find("blade_hit") != std::string_view::npos;
}

void HitScript::start() {
    Node* n = node();
    if (auto* s = n->get<SpriteRenderer>()) s->set_enabled(sprite_render);
    if (Board_val == 0) {
        int v = 0;
        // For "board12" the text from index 5 is "12", so Board_val becomes 12. The length test
        // keeps substr within the name and asks for at least one character after the prefix; text
        // that is not a number leaves Board_val at 0.
        if (n->name().size() > 5 && items::parse_number(std::string_view(n->name()).substr(5), v)) Board_val = v;
    }
    if (hit_arr.size() == 1) start_single(hit_arr[0]);
    else start_multi();
}

void HitScript::start_single(int h) {
    Node* n = node();
    Node* picture = n->find(spot_path(h));
    // Hidden first in either case, then switched back on below only when the item's flag is set.
    items::set_sprite(picture, false);
    Node* panel = n->find_child("panel");
    if (!items::flag(state<GlobalState>().hit_arr, h)) {
        items::set_shown(panel, true);
        items::set_shown(n->find_child("object"), false);
        // A single-spot target is itself the thing dropped on, so the collider and the tag go on
        // this node. In start_multi they go on the spots.
        own_collider(n)->trigger = true;
        n->set_tag("Finish");
        return;
    }
    // The picture sits under "panel", so it is not seen while the panel is inactive. Its sprite is
    // switched on for the case where Panel_Active brings the panel back in hide_show_fun.
    if (panel) {
        panel->set_active(false);
        items::set_sprite(picture, true);
    }
    done_tail();
}

// Sets up each spot by its own flag, then decides on the whole. With hit_arr {4, 5, 6} and flags 4
// and 5 set, two spots show their sprites with their colliders off, spot 6 stays open, and 2 < 3
// keeps the panel up.
void HitScript::start_multi() {
    Node* n = node();
    size_t filled = 0;
    for (int h : hit_arr) {
        bool done = items::flag(state<GlobalState>().hit_arr, h);
        // Counted before the spot is looked up, so a set flag still counts towards completion when
        // its node is missing.
        if (done) ++filled;
        Node* spot = n->find(spot_path(h));
        if (!spot) continue; // a scene fault that `latchkey check` names
        if (done) {
            items::set_sprite(spot, true);
            items::set_collider(spot, false);
        } else {
            items::set_sprite(spot, false);
            // A collider set up in the scene is kept with its own size; the small trigger is for
            // spots that have none.
            if (!spot->get<BoxCollider>()) {
                auto* c = spot->add<BoxCollider>();
                c->size = {0.05f, 0.05f};
                c->trigger = true;
            }
            spot->set_tag("Finish");
        }
    }
    Node* panel = n->find_child("panel");
    if (filled < hit_arr.size()) {
        items::set_shown(panel, true);
        items::set_shown(n->find_child("object"), false);
        return;
    }
    items::set_shown(panel, false);
    done_tail();
}

// The order matters: "object" is shown before the lists are applied, so a hide_arr that names it
// has the last word. The collider is switched off because a finished target takes no more items.
void HitScript::done_tail() {
    items::set_shown(node()->find_child("object"), true);
    items::set_collider(node(), false);
    hide_show_fun();
}

void HitScript::hide_show_fun() {
    // Membership of the root's subtree is tested before a listed node is touched, since a pointer
    // to a destroyed node must not be followed.
    const Node* root = node()->root();
    // Listed nodes may have been destroyed since the scene was loaded (a
    // "panel" goes after its target completes): those are skipped.
    for (Node* n : hide_arr)
        if (root && root->subtree_holds(n)) n->set_active(false);
    // Runs after the hide list, so a node named in both ends up shown.
    for (Node* n : show_arr)
        if (root && root->subtree_holds(n)) n->set_active(true);
    // Comes last so that it overrides both the hiding of "panel" in the start paths and a hide_arr
    // that lists it.
    if (Panel_Active) items::set_shown(node()->find_child("panel"), true);
}

void HitScript::object_mc_visible_fun(float time_cnt) { invoke<&HitScript::call_fun>(time_cnt); }

void HitScript::call_fun() { items::set_shown(node()->find_child("object"), true); }

void HitScript::on_destroy() {
    auto& drop = state<Inventory_ScriptState>().HitScript;
    // Cleared only when it still points here, so another target's entry is kept. Without this the
    // shared state would hold a pointer to a destroyed target.
    if (drop == this) drop = nullptr;
}

void HitScript::register_class(BehaviourRegistry& reg) {
    reg.add<HitScript>()
        .summary("A target for inventory items: which items it takes and its look before and after.")
        .setting("hit_arr", &HitScript::hit_arr, "one entry h: single spot, the target takes item h; more: consecutive indexes, one spot \"panel/<h>\" each")
        .setting("hide_arr", &HitScript::hide_arr, "nodes hidden when the target is done")
        .setting("show_arr", &HitScript::show_arr, "nodes shown when the target is done")
        .setting("Panel_Active", &HitScript::Panel_Active, "\"panel\" stays when done")
        .setting("Hit_Type", &HitScript::Hit_Type, "multi spot: 1 the flag of the spot dropped on, 2 the flag of the item's number")
        .setting("Animation_Time", &HitScript::Animation_Time, "seconds from the \"panel\" animation to the done look")
        .setting("Saw_Another_Hint", &HitScript::Saw_Another_Hint, "clue marked seen on completion; 0 for none")
        .setting("char_scale", &HitScript::char_scale, "not 0: the final target; the scale of its \"char\" in the end sequence")
        .setting("Board_val", &HitScript::Board_val, "target number; when 0, read from the name from its sixth character on (\"board12\" gives 12)")
        .setting("sprite_render", &HitScript::sprite_render, "whether the target's own sprite shows")
        .op("hide_show_fun", &HitScript::hide_show_fun)
        .op("object_mc_visible_fun", &HitScript::object_mc_visible_fun)
        .op("call_fun", &HitScript::call_fun)
        .plan([](const HitScript& t, plan::Builder& out) {
            const Node* n = t.node();
            if (is_reusable_target(n->name())) {
                // Each reusable spot takes its item and keeps it held.
                for (const auto& family : Inventory_Script::kReusable)
                    for (const auto& rule : {family.first, family.second})
                        if (n->name() == rule.name) {
                            auto& s = out.step(plan::StepKind::Use, n, "use item " + std::to_string(rule.item) + " on " + n->name());
                            s.needs.push_back(plan::Fact::item(rule.item));
                            s.gives.push_back(plan::Fact::hit(rule.index));
                        }
                // Reusable targets stop here: their steps record no used-up item, and the hit_arr
                // settings are not read for them.
                return;
            }
            if (t.hit_arr.empty()) return;
            std::string items_text;
            // The separator is added from the second entry on, so {4, 5} reads "4, 5".
            for (int h : t.hit_arr) items_text += (items_text.empty() ? "" : ", ") + std::to_string(h);
            auto& s = out.step(plan::StepKind::Use, n,
                               (t.hit_arr.size() == 1 ? "use item " : "use items ") + items_text + " on " + n->name());
            // One step covers the whole target: it needs every listed item and gives every listed
            // flag, with no partly filled stage in the plan.
            for (int h : t.hit_arr) {
                s.needs.push_back(plan::Fact::item(h));
                s.gives.push_back(plan::Fact::hit(h));
                // The final drop keeps its item out of sight; the others use theirs up.
                if (t.char_scale == 0) s.uses_up.push_back(h);
            }
            s.gives.push_back(plan::Fact::done(n));
            if (t.Saw_Another_Hint != 0) s.gives.push_back(plan::Fact::seen(t.Saw_Another_Hint));
            if (t.char_scale != 0) s.gives.push_back(plan::Fact::end());
            // "object" and the show_arr nodes appear on completion, so whatever they hold counts
            // as reachable only after this target is done.
            out.reveal(n->find_child("object"), plan::Fact::done(n));
            for (const Node* shown : t.show_arr) out.reveal(shown, plan::Fact::done(n));
        })
        .check([](const HitScript& t, Findings& out) {
            const Node* n = t.node();
            auto find = [&](std::string m) { out.push_back({n, std::move(m)}); };
            if (n->name().find("board") == std::string::npos && !is_reusable_target(n->name()))
                find("a target's name must contain \"board\" (the item drop looks for it)");
            for (int h : t.hit_arr)
                if (!items::in_flag_range(h)) find("hit_arr: " + std::to_string(h) + " is outside 0 to 104");
            if (!items::in_flag_range(t.Saw_Another_Hint))
                find("Saw_Another_Hint: " + std::to_string(t.Saw_Another_Hint) + " is outside 0 to 104");
            if (t.hit_arr.size() >= 2) {
                // Each entry must equal the first plus its position: {7, 8, 9} passes, while {7,
                // 9} reports 9 after 7. The loop stops at the first break, because the entries
                // after it would mostly repeat the same finding.
                for (size_t k = 1; k < t.hit_arr.size(); ++k)
                    if (t.hit_arr[k] != t.hit_arr[0] + static_cast<int>(k)) {
                        find("hit_arr: the entries of a multi-spot target must be consecutive, found " +
                             std::to_string(t.hit_arr[k]) + " after " + std::to_string(t.hit_arr[k - 1]));
                        break;
                    }
                for (int h : t.hit_arr)
                    if (!n->find(spot_path(h))) find("no spot \"" + spot_path(h) + "\" for hit_arr entry " + std::to_string(h));
            }
            if (t.char_scale != 0 && !n->find_child("char"))
                find("the final target (char_scale not 0) has no child \"char\"");
        });
}

} // namespace lk
