/*
 * Lets the player press an inventory item to open its close-up, or drag it onto a target and have
 * the drop judged. A press reads the item number and picks one of the two; during a drag, trigger
 * contacts keep hit_node current. The release runs the single or multi check and then the reusable
 * one, and the flags they leave decide whether the item returns to its slot, is used up or waits
 * out of sight. Progress sits in GlobalState's flag arrays, while the current target and the
 * game's end are class-wide.
 */
#include "items/inventory_script.h"

#include <string>

#include "core/custom_script.h"
#include "core/global.h"
#include "core/input_lock.h"
#include "core/saves.h"
#include "items/inventory_ops.h"
#include "items/hit_script.h"
#include "platform/components.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

namespace {

using G = lk::Global;

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

std::string num(int v) { return std::to_string(v); }

// Where an item hides when it must stay held but out of sight.
constexpr Vec3 kOutOfSight{5000, 5000, 1000};
constexpr double kRepeatDelay = 1.5;
constexpr double kGameCompleteDelay = 0.5;
constexpr double kCongratsDelay = 3;
// The end sequence: where the banner lands, its scale there, and how long
// the banner and the figure take.
constexpr Vec3 kBannerAt{13, -105, 0};
constexpr float kBannerScale = 100;
constexpr float kBannerTime = 1;
constexpr float kCharTime = 0.5f;

// The panel's column lies right of this (world x); there only the visible
// window of the column can be pressed.
constexpr double kColumnX = 2.6;
constexpr double kWindowBottom = -1.8;
constexpr double kWindowTop = 1.3;

} // namespace

// The index found is also the number in the view's name: item 24 stands at index 3 and opens
// "inner3". The search starts at 1 because row 0 holds item 0, the number a press falls back to
// for an unreadable name.
int Inventory_Script::inner_row_of(int item) {
    for (size_t i = 1; i < kInnerViews.size(); ++i)
        if (kInnerViews[i].item == item) return static_cast<int>(i);
    return 0;
}

lk::Global* Inventory_Script::root_global() const { return cs().Global ? cs().Global : node()->root()->get<lk::Global>(); }

void Inventory_Script::start() { cs().Global = node()->root()->get<lk::Global>(); }

// Right of kColumnX an item can be pressed only inside the visible window: at (3, 0) its collider
// is on, at (3, 2) off. At (2, 2), left of the column, it is on whatever the height. A node named
// "0" stays off everywhere.
void Inventory_Script::update() {
    auto* c = node()->get<BoxCollider>();
    if (!c) return;
    Vec3 p = node()->position();
    double x = p.x, y = p.y;
    bool on = node()->name() != "0" && (x <= kColumnX || (y >= kWindowBottom && y <= kWindowTop));
    if (c->enabled() != on) c->set_enabled(on);
}

// ---- press ------------------------------------------------------------------

void Inventory_Script::on_pointer_down() {
    dragging = true;
    log().info("iobj" + num(drag_val));
    int v = 0;
    // A name that is no number is a scene fault (`latchkey check`); it drags as item 0.
    drag_val = items::parse_number(node()->name(), v) ? v : 0;
    if (!state<GlobalState>().inner_open)
        if (int row = inner_row_of(drag_val); row != 0) {
            open_inner(row);
            return;
        }
    Vec2 p = world()->input().pointer_world();
    // Keeps the grip: with the item at (3, 1) and the pointer at (3.2, 0.9) the offset is (-0.2,
    // 0.1), which on_pointer_drag adds to each new pointer position. The depth taken off here is
    // added back there, so z does not change.
    offset = node()->position() - Vec3{p.x, p.y, screenPoint.z};
    log().info("init_drag_val" + num(drag_val));
    // Trigger contacts need a body on one side; the targets need not carry one.
    if (!node()->get<Body>()) node()->add<Body>();
}

// Swaps the room for the close-up. row must be a matched one, 1 to 6, as it indexes kInnerViews
// unchecked; row 3 marks clue 6 as seen and shows "inner3".
void Inventory_Script::open_inner(int row) {
    const InnerRow& r = kInnerViews[static_cast<size_t>(row)];
    log().info("iobj" + num(drag_val) + "...inner" + num(row) + "...seen" + num(r.seen));
    dragging = false;
    state<GlobalState>().current_inner_num = row;
    items::set_flag(state<GlobalState>().seen_arr, r.seen);
    Node* item = node();
    item->set_active(false);
    state<GlobalState>().inner_open = true;
    state<GlobalState>().current_inner_box = item;

    lk::Global* g = root_global();
    Node* canvas = g && g->Canvas ? g->Canvas : item->root();
    Node* views = g ? g->zoom_container : nullptr;
    if (views) items::set_shown(views->find("zoom" + num(state<GlobalState>().current_zoom)), false);
    items::set_shown(canvas->find("Bg" + num(state<GlobalState>().current_bg)), false);
    items::set_shown(canvas->find("inventory/left_arw"), false);
    items::set_shown(canvas->find("inventory/right_arw"), false);
    if (views) {
        items::set_shown(views->find("zoom_close"), true);
        items::set_shown(views->find("ibg"), true);
        items::set_shown(views->find("inner" + num(row)), true);
    }
}

// ---- drag and contacts --------------------------------------------------------

void Inventory_Script::on_pointer_drag() {
    if (!dragging && !InputLock(*this).free()) return;
    Vec2 p = world()->input().pointer_world();
    node()->set_position(Vec3{p.x, p.y, screenPoint.z} + offset);
}

void Inventory_Script::on_trigger_enter(Node& other) {
    if (!dragging || other.tag() != "Finish") return;
    hitted = true;
    log().info("hit_node..." + other.name());
    // The latest target entered wins. Its first component's id is stored too, so that
    // hit_node_alive can tell at the release whether the pointer still means this node.
    hit_node = &other;
    hit_node_key = other.components().empty() ? 0 : other.components().front()->id();
}

void Inventory_Script::on_trigger_exit(Node& other) {
    if (!dragging || other.tag() != "Finish") return;
    // Only leaving the current target ends the contact: entering A, then B, then leaving A keeps
    // B, so overlapping targets do not lose the drop.
    if (&other == hit_node) hitted = false;
}

bool Inventory_Script::hit_node_alive() const {
    if (!node()->root()->subtree_holds(hit_node)) return false;
    // The same address may hold a newer node; its components tell them apart.
    for (auto& c : hit_node->components())
        if (c->id() == hit_node_key) return true;
    return false;
}

// ---- release ------------------------------------------------------------------

void Inventory_Script::on_pointer_up() {
    if (!dragging && !InputLock(*this).free()) return;
    // Each release starts as a miss, and the checks below only ever raise these two flags.
    // repeat_hit is not reset here; check_reusable lowers it once both targets of the item are
    // done.
    hit = false;
    hit_complete = false;
    if (hitted && hit_node_alive()) {
        board = hit_node;
        // Either the touched node is the board itself, which takes one item, or it is a spot two
        // levels below its board, as in board/panel/spot, and the board takes several.
        if (contains(board->name(), "board")) {
            check_single();
        } else if (hit_node->parent() && hit_node->parent()->parent()) {
            board = hit_node->parent()->parent();
            if (contains(board->name(), "board")) check_multi();
        }
        log().info("board...name" + hit_node->name());
        check_reusable();
    }
    log().info(std::string("hit...") + fmt_bool(hit));
    if (!hit) {
        node()->set_local_position({0, 0, 0});
        return;
    }

    lk::Global* g = root_global();
    lk::HitScript* target = cs().HitScript;
    if (hit_complete && target) target->hide_show_fun();
    // A non-zero char_scale marks the target that ends the game. The lock taken here is held
    // through both timed steps, 0.5 s and then 3 s, until congrts_page releases it.
    if (target && target->char_scale != 0 && hit_complete) {
        cs().char_scale = target->char_scale;
        cs().game_end = true;
        InputLock(*this).take();
        if (g) g->Stop_Sound("Bg_snd");
        final_board = target->node();
        invoke<&Inventory_Script::game_complete_fun>(kGameCompleteDelay);
    }
    if (g && g->Custom_Script && g->Custom_Script->hit_eff) {
        ParticleEffect* fx = g->Custom_Script->hit_eff;
        fx->play();
        fx->node()->set_position(hit_node->position());
    }
    // The item that ends the game and a reusable one still have a timed call pending, so they are
    // moved far off and keep their slot. Otherwise the item leaves the list together with its
    // slot.
    if (cs().game_end || repeat_hit) node()->set_local_position(kOutOfSight);
    else if (g) inventory::remove_item(*g, drag_val);
    if (g) saves::save(*g);
}

// The caller must have set board and checked target. The done look and the panel's removal share
// one delay; on false the caller finishes the board with delays of its own.
bool Inventory_Script::animate_panel(lk::HitScript* target) {
    Node* panel = board->find_child("panel");
    auto* anim = panel ? panel->get<Animation>() : nullptr;
    if (!anim) return false;
    anim->play();
    if (!target->Panel_Active) {
        target->object_mc_visible_fun(target->Animation_Time);
        items::destroy_later(panel, target->Animation_Time);
    }
    return true;
}

// Only the first entry of the board's hit_arr counts, and the item number doubles as the hit flag.
// With hit_arr starting at 12, item 12 sets flag 12 and completes the board at once; while that
// flag stands, the same drop is refused.
void Inventory_Script::check_single() {
    Node* outer = board->parent() ? board->parent()->parent() : nullptr;
    log().info("singlehit...drag_val.." + num(drag_val) + "hit_val.." + num(0) + "board_name......" +
               (outer ? outer->name() : std::string()));
    lk::HitScript* t = board->get<lk::HitScript>();
    cs().HitScript = t;
    if (t && !t->hit_arr.empty() && items::in_flag_range(drag_val) && !items::flag(state<GlobalState>().hit_arr, drag_val) &&
        t->hit_arr.front() == drag_val) {
        hit = true;
        hit_complete = true;
        items::set_flag(state<GlobalState>().hit_arr, drag_val);
        if (t->Saw_Another_Hint != 0) items::set_flag(state<GlobalState>().seen_arr, t->Saw_Another_Hint);
        Node* picture = board->find("panel/" + num(drag_val));
        items::set_sprite(picture, true);
        if (!animate_panel(t)) {
            if (t->Panel_Active) {
                items::set_shown(board->find_child("object"), true);
            } else {
                float delay = picture ? 0.3f : 0.1f;
                t->object_mc_visible_fun(delay);
                items::destroy_later(board->find_child("panel"), delay);
            }
        }
        if (lk::Global* g = root_global()) g->Play_Sound("Dooropen_snd");
    }
    if (hit) items::set_collider(board, false);
}

// The first and last entries of hit_arr bound the items the board accepts: {5, 6, 7} takes 5 to 7.
// One fitting drop is a hit, but the board completes only when Global's condition_check agrees.
void Inventory_Script::check_multi() {
    lk::HitScript* t = board->get<lk::HitScript>();
    cs().HitScript = t;
    if (!t || t->hit_arr.empty()) return;
    const int first = t->hit_arr.front(), last = t->hit_arr.back();
    const int count = static_cast<int>(t->hit_arr.size());
    int p = 0;
    // Type 1 flags the spot, so an accepted item may fill whichever spot is free; type 2 flags the
    // item, whose picture then shows at its own place. Item 6 dropped on spot 5 sets flag 5 under
    // type 1 and flag 6 under type 2.
    if (t->Hit_Type == 1) {
        // A spot whose name is no number takes nothing.
        if (!items::parse_number(hit_node->name(), p)) p = -1;
    } else if (t->Hit_Type == 2) {
        p = drag_val;
    }
    log().info(num(drag_val) + "multihit...drag_val_start.." + num(first) + "drag_val_end.." + num(last) +
               "board_name......" + board->name());
    if (first > drag_val || drag_val > last || !items::in_flag_range(p) || items::flag(state<GlobalState>().hit_arr, p)) return;

    lk::Global* g = root_global();
    hit = true;
    if (g) g->Play_Sound("Objhit_snd");
    items::set_flag(state<GlobalState>().hit_arr, p);
    Node* spot = board->find("panel/" + num(p));
    items::set_sprite(spot, true);
    items::set_collider(spot, false);
    // Asks about the whole set by its first number and its size. Until the answer is yes the
    // method ends here with hit set and hit_complete clear: the drop counts, and the board stays
    // open for the rest.
    if (!g || !g->condition_check(first, count)) return;

    hit_complete = true;
    if (t->Saw_Another_Hint != 0) items::set_flag(state<GlobalState>().seen_arr, t->Saw_Another_Hint);
    if (!animate_panel(t)) {
        t->object_mc_visible_fun(0.5f);
        if (!t->Panel_Active) items::destroy_later(board->find_child("panel"), 0.5f);
    }
    g->Play_Sound("Dooropen_snd");
    items::set_collider(board, false);
}

// The family picks a table row by substring, and the exact names let at most one of its rules
// apply. Item 2 on "sward_hit1" sets flag 2 and comes back; on "sward_hit2" it then sets flag 51,
// both flags stand, repeat_hit falls and on_pointer_up uses the item up.
void Inventory_Script::check_reusable() {
    for (const ReuseItem& r : kReusable) {
        if (!contains(hit_node->name(), r.family)) continue;
        board = hit_node;
        log().info("hit...ffgfgfdg");
        reuse_rule(r.first);
        reuse_rule(r.second);
        if (items::flag(state<GlobalState>().hit_arr, r.first.index) && items::flag(state<GlobalState>().hit_arr, r.second.index)) repeat_hit = false;
        if (hit) items::set_collider(board, false);
        return;
    }
}

// Does not set hit_complete, so this hit alone starts neither hide_show_fun nor the end sequence;
// the target's animation, sound and "object" are handled here instead.
void Inventory_Script::reuse_rule(const ReuseRule& rule) {
    if (board->name() != rule.name || drag_val != rule.item) return;
    hit = true;
    repeat_hit = true;
    items::set_flag(state<GlobalState>().hit_arr, rule.index);
    cs().HitScript = board->get<lk::HitScript>();
    if (Node* panel = board->find_child("panel"))
        if (auto* anim = panel->get<Animation>()) anim->play();
    invoke<&Inventory_Script::repeat_inv_fun>(kRepeatDelay);
    if (lk::Global* g = root_global()) g->Play_Sound("Dooropen_snd");
    items::set_shown(board->find_child("object"), true);
}

void Inventory_Script::repeat_inv_fun() { node()->set_local_position({0, 0, 0}); }

// ---- the end of the game ----------------------------------------------------------

void Inventory_Script::game_complete_fun() {
    lk::Global* g = root_global();
    if (g) g->Play_Sound("Gameover_snd");
    Node* root = node()->root();
    // Another drop may have changed the class-wide target since the final one.
    Node* target = root->subtree_holds(final_board) ? final_board : nullptr;
    // Tried when the kept board is no longer in the tree. If this fails too, the banner starts
    // from its own place and no figure grows.
    if (!target && cs().HitScript && root->subtree_holds(cs().HitScript->node())) target = cs().HitScript->node();

    Node* banner = root->find_child("complete");
    if (banner) {
        banner->set_active(true);
        if (target) banner->set_local_position(target->local_position());
        // From scale 0 at the target, the banner grows and flies during the same second.
        banner->set_local_scale({0, 0, 0});
    }
    if (Node* figure = target ? target->find_child("char") : nullptr) {
        figure->set_active(true);
        tw::scale(figure, cs().char_scale, kCharTime);
    }
    if (banner) {
        tw::local_move(banner, kBannerAt, kBannerTime);
        tw::scale(banner, kBannerScale, kBannerTime);
    }
    invoke<&Inventory_Script::congrts_page>(kCongratsDelay);
}

void Inventory_Script::congrts_page() {
    lk::Global* g = root_global();
    Node* root = node()->root();
    Node* canvas = g && g->Canvas ? g->Canvas : root;
    items::set_shown(root->find_child("Box"), false);
    items::set_shown(root->find_child("complete"), false);
    items::set_shown(root->find_child("inventory"), false);
    items::set_shown(canvas->find("Bg" + num(state<GlobalState>().current_bg)), false);
    const bool android = platform().kind == PlatformKind::Android;
    items::set_shown(root->find_child(android ? "AndroidComplete" : "GameComplete"), true);
    // Pairs with the take in on_pointer_up, once the room and the inventory are hidden.
    InputLock(*this).release();
}

// Items that open an inner view do so from the inventory, wherever the player is.
namespace {
// Builds one step for each inner view present, from the table the presses use. Row 3 gives a step
// that needs item 24 and yields inner 3 and clue 6; row 1 has seen 0 and so yields no clue.
void plan_inner_views(const Node& root, plan::Builder& out) {
    const auto* g = root.get<lk::Global>();
    const Node* views = g ? g->zoom_container : nullptr;
    if (!views) return;
    for (size_t row = 1; row < Inventory_Script::kInnerViews.size(); ++row) {
        const auto& r = Inventory_Script::kInnerViews[row];
        const Node* inner = views->find_child("inner" + num(static_cast<int>(row)));
        if (!inner) continue;
        auto& s = out.step(plan::StepKind::Open, inner, "open inner" + num(static_cast<int>(row)) + " with item " + num(r.item));
        s.at_node = false;
        s.optional = true; // the engine's inner views wait for items a game may not have
        s.needs.push_back(plan::Fact::item(r.item));
        s.gives.push_back(plan::Fact::inner(static_cast<int>(row)));
        if (r.seen != 0) s.gives.push_back(plan::Fact::seen(r.seen));
    }
}
} // namespace

// ---- registration ---------------------------------------------------------------

void Inventory_Script::register_class(BehaviourRegistry& reg) {
    reg.add<Inventory_Script>()
        .summary("An inventory item: opens its inner view or is dragged onto a target.")
        .setting("drag_val", &Inventory_Script::drag_val, "the item number, read from the node's name at each press")
        .setting("dragging", &Inventory_Script::dragging, "set by each press, cleared by one that opens the inner view")
        .field("offset", &Inventory_Script::offset, "item minus pointer, in the world, at the press")
        .field("hitted", &Inventory_Script::hitted)
        .field("hit", &Inventory_Script::hit)
        .field("repeat_hit", &Inventory_Script::repeat_hit)
        .field("hit_complete", &Inventory_Script::hit_complete)
        .class_field("Global", &Inventory_ScriptState::Global)
        .class_field("char_scale", &Inventory_ScriptState::char_scale)
        .class_field("game_end", &Inventory_ScriptState::game_end)
        .class_field("HitScript", &Inventory_ScriptState::HitScript)
        .op("repeat_inv_fun", &Inventory_Script::repeat_inv_fun)
        .op("game_complete_fun", &Inventory_Script::game_complete_fun)
        .op("congrts_page", &Inventory_Script::congrts_page)
        .check([](const Inventory_Script& s, Findings& out) {
            Node* n = s.node();
            int k = 0;
            if (!items::parse_number(n->name(), k) || !items::in_flag_range(k)) {
                out.push_back({n, "an item's name must be its item number from 0 to 104, found \"" + n->name() + "\""});
                return;
            }
            int row = inner_row_of(k);
            if (row == 0) return;
            // plan_inner_views passes over a missing view in silence; here it is reported, because
            // the scene holds the item that would open it.
            auto* g = n->root()->get<lk::Global>();
            Node* views = g ? g->zoom_container : nullptr;
            std::string inner = "inner" + num(row);
            if (!views || !views->find(inner))
                out.push_back({n, "item " + num(k) + " opens an inner view, but zoom_container has no \"" + inner + "\""});
        });
    reg.add_scene_plan(&plan_inner_views);
}

// Points the copied world's class-wide state at its own Global and target; the other two fields
// are plain values and need no translation.
void Inventory_ScriptState::remap(const CloneMap& m) {
    Codec<lk::Global*>::remap(Global, m);
    Codec<lk::HitScript*>::remap(HitScript, m);
}

// Restores what the copy constructor leaves out, so that a copied world can go on in the middle of
// a drag or an end sequence. Each node pointer is copied, then remapped to the copy's node; a new
// field of that kind has to be added here as well.
void Inventory_Script::resume_copy(const Inventory_Script& original, const CloneMap& map) {
    screenPoint = original.screenPoint;
    offset = original.offset;
    hitted = original.hitted;
    hit_node = original.hit_node;
    Codec<Node*>::remap(hit_node, map);
    hit_node_key = original.hit_node_key; // a copy keeps the ids
    board = original.board;
    Codec<Node*>::remap(board, map);
    final_board = original.final_board;
    Codec<Node*>::remap(final_board, map);
    hit = original.hit;
    repeat_hit = original.repeat_hit;
    hit_complete = original.hit_complete;
}

} // namespace lk
