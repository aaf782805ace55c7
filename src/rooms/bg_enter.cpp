/*
 * Makes the HUD follow the shown room and records its clues. When a room is enabled it writes its
 * neighbours' numbers into the game state, where the side arrows read them on release, and turns
 * or hides the two arrow nodes. When it starts, it sets a seen flag for each valid number in
 * `seen_true` and saves. The callbacks registered at the end read the same settings: one turns
 * them into plan steps, the other reports entries that lead nowhere.
 */
#include "rooms/bg_enter.h"

#include "core/global.h"
#include "core/saves.h"
#include "platform/registry.h"
#include "rooms/bgmove.h"
#include "rooms/room_numbers.h"

namespace lk {

namespace {

// A missing arrow node is accepted. The rotation is set only on an arrow that is shown; a hidden
// one keeps its last rotation.
void point_arrow(Node* arrow, int target, int rot) {
    if (!arrow) return;
    if (target != 0) {
        arrow->set_active(true);
        arrow->set_local_rotation({0, 0, static_cast<float>(rot)});
    } else {
        arrow->set_active(false);
    }
}

// Each piece of a `seen_true` list, in order; `fn(piece)` per piece.
template <class Fn>
void each_piece(const std::string& list, Fn fn) {
    // For "12,7" the first comma is at 2, giving "12", and from becomes 3; no comma follows, so
    // "7" is the last piece. An empty list still gives one empty piece, and "3," gives "3" and an
    // empty one, so callers have to expect empty pieces.
    std::size_t from = 0;
    while (true) {
        std::size_t comma = list.find(',', from);
        fn(std::string_view(list).substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
}

} // namespace

void Bg_Enter::on_enable() {
    // Looked up here as well as in start(), because the canvas is found through it and this method
    // does not count on start() having run.
    cs().global = node()->root()->get<Global>();
    Node* canvas = rooms::canvas_of(cs().global, node()->root());
    cs().left_arw = canvas->find("inventory/left_arw");
    cs().right_arw = canvas->find("inventory/right_arw");
    // Puts both arrows back to full size, since a press scales them down to 0.9; their normal
    // scale in the scene therefore has to be 1.
    if (cs().left_arw) cs().left_arw->set_local_scale({1, 1, 1});
    if (cs().right_arw) cs().right_arw->set_local_scale({1, 1, 1});
    // Bgmove::target_room() reads these two numbers at the release, so the room enabled last
    // decides where the side arrows lead.
    state<GlobalState>().left_bg_num = left_bg_num;
    state<GlobalState>().right_bg_num = right_bg_num;
    point_arrow(cs().left_arw, state<GlobalState>().left_bg_num, left_bg_rot);
    point_arrow(cs().right_arw, state<GlobalState>().right_bg_num, right_bg_rot);
}

void Bg_Enter::start() {
    cs().global = node()->root()->get<Global>();
    if (seen_true.empty()) return;
    each_piece(seen_true, [&](std::string_view piece) {
        int k = 0;
        // A piece that is no clue index is a scene fault (`latchkey check`); skip it.
        if (!rooms::parse_decimal(piece, k) || !rooms::in_flag_range(k)) return;
        // The returns above leave only the lambda, so "4,x,9" still marks 4 and 9. Each flag is
        // followed by its own save; without a root the flags are set but not saved.
        rooms::set_flag(state<GlobalState>().seen_arr, k);
        if (cs().global) saves::save(*cs().global);
    });
}

void Bg_Enter::update() {
    // Runs on each update, and does nothing until a root with a MyScreenShot has been found.
    if (cs().global && cs().global->MyScreenShot) cs().global->MyScreenShot->Capture();
}

void Bg_Enter::register_class(BehaviourRegistry& reg) {
    reg.add<Bg_Enter>()
        .summary("A room background: sets the HUD arrows when shown and marks its clues as seen.")
        .setting("left_bg_num", &Bg_Enter::left_bg_num, "room the left arrow leads to; 0 hides that arrow")
        .setting("right_bg_num", &Bg_Enter::right_bg_num, "room the right arrow leads to; 0 hides that arrow")
        .setting("left_bg_rot", &Bg_Enter::left_bg_rot, "left arrow rotation about z, degrees")
        .setting("right_bg_rot", &Bg_Enter::right_bg_rot, "right arrow rotation about z, degrees")
        .setting("seen_true", &Bg_Enter::seen_true, "zoom numbers, comma-separated, whose clues count as seen once the room was shown")
        .class_field("left_arw", &Bg_EnterState::left_arw)
        .class_field("right_arw", &Bg_EnterState::right_arw)
        .class_field("Global", &Bg_EnterState::global)
        .plan([](const Bg_Enter& b, plan::Builder& out) {
            int room = 0;
            // The number starts after the two letters of "Bg", so "Bg12" gives 12. A node without
            // a room number adds no steps.
            if (!rooms::number_in_name(b.node()->name(), 2, room)) return;
            if (!b.seen_true.empty()) {
                auto& s = out.step(plan::StepKind::See, b.node(), "see the clues of " + b.node()->name());
                each_piece(b.seen_true, [&](std::string_view piece) {
                    int k = 0;
                    if (rooms::parse_decimal(piece, k)) s.gives.push_back(plan::Fact::seen(k));
                });
            }
            // The HUD arrows lead to the neighbours while this room shows.
            Node* root = b.node()->root();
            Node* canvas = rooms::canvas_of(root->get<Global>(), root);
            auto arrow = [&](const char* path, int to) {
                // A neighbour of 0 is a hidden arrow, and one equal to this room leads nowhere
                // new. "Bg3" with left 2 and right 0 thus gets a single step, to room 2, provided
                // the arrow node exists and has a Bgmove to act on the press.
                if (to == 0 || to == room) return;
                const Node* a = canvas->find(path);
                if (!a || !a->get<Bgmove>()) return;
                auto& s = out.step(plan::StepKind::Go, b.node(), "go to " + rooms::room_name(to));
                s.gives.push_back(plan::Fact::room(to));
            };
            arrow("inventory/left_arw", b.left_bg_num);
            arrow("inventory/right_arw", b.right_bg_num);
        })
        .check([](const Bg_Enter& b, Findings& out) {
            each_piece(b.seen_true, [&](std::string_view piece) {
                // An empty setting is valid but still arrives as one empty piece, so it is let
                // through here; an empty piece within a longer list is reported.
                if (b.seen_true.empty()) return;
                int k = 0;
                if (!rooms::parse_decimal(piece, k))
                    out.push_back({b.node(), "seen_true: \"" + std::string(piece) + "\" is not a decimal integer"});
                else if (!rooms::in_flag_range(k))
                    out.push_back({b.node(), "seen_true: " + std::to_string(k) + " is outside 0 to 104"});
            });
            Node* root = b.node()->root();
            Node* canvas = rooms::canvas_of(root->get<Global>(), root);
            auto target = [&](const char* field, int n) {
                // 0 is the setting for a hidden arrow and needs no room.
                if (n != 0 && !canvas->find(rooms::room_name(n)))
                    out.push_back({b.node(), std::string(field) + " " + std::to_string(n) + ": there is no room \"" +
                                                 rooms::room_name(n) + "\""});
            };
            target("left_bg_num", b.left_bg_num);
            target("right_bg_num", b.right_bg_num);
        });
}

void Bg_EnterState::remap(const CloneMap& m) {
    // Node and root pointers have to be translated to the cloned world's objects; a pointer field
    // added to the struct needs its own line here.
    Codec<Node*>::remap(left_arw, m);
    Codec<Node*>::remap(right_arw, m);
    Codec<lk::Global*>::remap(global, m);
}

} // namespace lk
