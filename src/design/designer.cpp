/*
 * Keeps edits made on the running scene in step with the text of its file. Pointer and key actions
 * change the node at once and record the change in edits_; save() has source_ put the pending
 * values into its text, writes that out and rebuilds source_ from it. After a load, scene_loaded()
 * must run before attach(), which compares the waiting edits with the values in the new source_. A
 * press, its moves and its release share drag_ and press_stack_.
 */
#include "design/designer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/scene_loader.h"
#include "platform/components.h"
#include "platform/draw_list.h"
#include "platform/node.h"
#include "platform/world.h"

namespace lk::design {

namespace {

constexpr float kDragStart = 3; // window pixels before a press becomes a drag

// Written beside the file and renamed over it, so an editor or the reload
// never reads half a file.
bool write_text(const std::string& file, const std::string& text) {
    std::string tmp = file + ".design-tmp";
    {
        // The inner block closes the stream before the rename, which can fail on Windows while the
        // file is open.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Output is buffered, so a full disk may show up only at this flush.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    return !ec;
}

void extend(Outline& o, Vec2 p) {
    if (!o.has_bounds) {
        o.bounds_min = o.bounds_max = p;
        o.has_bounds = true;
        return;
    }
    o.bounds_min = {std::min(o.bounds_min.x, p.x), std::min(o.bounds_min.y, p.y)};
    o.bounds_max = {std::max(o.bounds_max.x, p.x), std::max(o.bounds_max.y, p.y)};
}

} // namespace

bool collider_corners(const Node& n, Vec2 out[4]) {
    auto* c = n.get<BoxCollider>();
    if (!c) return false;
    Vec2 h{c->size.x / 2, c->size.y / 2};
    Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    // Each corner is transformed by itself, so a rotated node gives a turned box, not an upright
    // one. Size 4 by 2 with offset (1, 0) gives local corners (-1, -1), (3, -1), (3, 1) and (-1,
    // 1).
    for (int i = 0; i < 4; ++i) out[i] = n.local_to_world(c->offset + corners[i]);
    return true;
}

Outline outline_of(World& world, const Node& n) {
    Outline o;
    o.has_collider = collider_corners(n, o.collider);
    for (const DrawItem& it : world.draw_list().items) {
        if (!it.node || !n.subtree_holds(it.node) || it.kind == DrawItem::Particle) continue;
        // Written as a negation so that a NaN size is skipped too.
        if (!(it.size.x > 0 && it.size.y > 0)) continue;
        Vec2 h{it.size.x / 2, it.size.y / 2};
        for (Vec2 d : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}})
            extend(o, it.transform.apply(it.center + d));
    }
    return o;
}

void Designer::scene_loaded(std::string text, const Node& root, const Node* checked) {
    if (!source_.build(std::move(text), root))
        set_status({"scene.json does not match the running tree:", "moves cannot be written until it reloads"}, false);
    diagnosis_ = diagnose(registry_, checked ? *checked : root);
    // These pointers may belong to the tree being replaced. selected_path_ and edits_ are kept,
    // because attach() needs both to restore the selection and the waiting moves.
    selected_ = nullptr;
    drag_.reset();
    press_stack_.clear();
    cycle_.reset();
}

void Designer::attach(World& world) {
    if (!world.root()) return;
    for (const WriteValue& w : edits_.to_write(*world.root())) {
        // A freshly loaded node shows the file's value, so the change starts from there: with 10
        // in the file and 14 waiting, it goes from 10 to 14.
        Vec3 file = source_.value(w.node, w.field);
        if (file != w.value) apply_delta(*const_cast<Node*>(w.node), w.field, file, w.value);
    }
    selected_ = selected_path_.empty() ? nullptr : world.root()->find(selected_path_);
}

void Designer::select(Node* n) {
    selected_ = n;
    // "." names the root, whose path is "" like no selection's.
    selected_path_ = !n ? "" : n->parent() ? n->path_with_indexes() : ".";
}

void Designer::press(World& world, Vec2 at, Vec2 screen) {
    press_stack_ = pick_stack(world, at);
    drag_.reset();
    // A selected node anywhere under the pointer is the one dragged, even when others cover it;
    // otherwise the front of the stack is.
    Node* target = std::find(press_stack_.begin(), press_stack_.end(), selected_) != press_stack_.end()
                       ? selected_
                       : (press_stack_.empty() ? nullptr : press_stack_.front());
    // The root cannot be dragged: move() uses the node's parent without a check.
    if (!target || !target->parent()) return;
    Vec3 base = edits_.value(*target, Field::Position, source_);
    drag_ = Drag{target, at, base, base, false, screen};
}

void Designer::move(World& world, Vec2 at, Vec2 screen, bool free) {
    (void)world;
    if (!drag_) return;
    if (!drag_->moved) {
        // A small wobble of a click is no drag.
        if (std::abs(screen.x - drag_->screen.x) < kDragStart && std::abs(screen.y - drag_->screen.y) < kDragStart) return;
        drag_->moved = true;
        if (selected_ != drag_->node) select(drag_->node);
        stack_size_ = 0;
    }
    Node& n = *drag_->node;
    // Positions are relative to the parent, so both points are taken into its space: under a
    // parent scaled by 2, 10 world units are a move of 5. Measuring from the press point each time
    // keeps rounding from adding up.
    Vec2 a = n.parent()->world_to_local(drag_->from), b = n.parent()->world_to_local(at);
    Vec3 now = dragged(drag_->base, b - a, free);
    // Only the part not yet shown is applied: with base 100, shown 103 and now 105, the node goes
    // from 103 to 105.
    apply_delta(n, Field::Position, drag_->shown, now);
    drag_->shown = now;
}

void Designer::release(World& world, Vec2 at, Vec2 screen, bool free) {
    if (drag_) move(world, at, screen, free);
    if (drag_ && drag_->moved) {
        // The whole drag is one record, so one undo takes it back; a drag that ends where it began
        // leaves none.
        if (drag_->shown != drag_->base) edits_.record(*drag_->node, Field::Position, drag_->base, drag_->shown, source_);
        drag_.reset();
        return;
    }
    Vec2 where = drag_ ? drag_->screen : screen;
    drag_.reset();
    Node* n = cycle_.click(press_stack_, where);
    select(n);
    stack_size_ = press_stack_.size();
    auto it = std::find(press_stack_.begin(), press_stack_.end(), n);
    stack_index_ = it == press_stack_.end() ? 0 : static_cast<std::size_t>(it - press_stack_.begin());
}

void Designer::change(World& world, Field f, Vec3 to) {
    (void)world;
    if (!selected_ || !selected_->parent()) return;
    Vec3 from = edits_.value(*selected_, f, source_);
    if (from == to) return;
    apply_delta(*selected_, f, from, to);
    edits_.record(*selected_, f, from, to, source_);
}

void Designer::nudge(World& world, int dx, int dy, bool big) {
    if (!selected_) return;
    change(world, Field::Position, nudged(edits_.value(*selected_, Field::Position, source_), dx, dy, big));
}

void Designer::scale_step(World& world, int direction) {
    if (!selected_) return;
    Vec3 s = edits_.value(*selected_, Field::Scale, source_);
    // Rounding to three decimals lets a step up and a step down cancel: 1 becomes 1.1, then 1
    // again. Any direction not above 0 scales down.
    float k = direction > 0 ? 1.1f : 1.0f / 1.1f;
    auto step = [k](float v) { return std::round(v * k * 1000.0f) / 1000.0f; };
    change(world, Field::Scale, {step(s.x), step(s.y), s.z});
}

bool Designer::undo(World& world) {
    auto c = edits_.undo();
    if (!c) return false;
    // Looked up by path because a reload may have replaced the node since the edit. The edit
    // counts as undone even when no node is found.
    Node* n = world.root() ? world.root()->find(c->path) : nullptr;
    if (n) apply_delta(*n, c->field, c->after, c->before);
    return true;
}

bool Designer::save(World& world, const std::string& file) {
    std::string on_disk;
    if (!read_text(file, on_disk)) {
        set_status({"cannot read " + file}, false);
        return false;
    }
    // The new text is built from source_, so writing it over a file changed elsewhere would lose
    // that change.
    if (on_disk != source_.text()) {
        set_status({"scene.json changed on disk: it reloads first"}, false);
        return false;
    }
    if (!world.root() || !edits_.any_pending()) {
        set_status({"nothing to save"}, true);
        return false;
    }
    std::vector<std::string> refused;
    std::string text = source_.write(edits_.to_write(*world.root()), &refused);
    edits_.written();
    std::vector<std::string> lines;
    for (auto& r : refused) lines.push_back("not written: " + r);
    if (text == source_.text()) {
        lines.insert(lines.begin(), "nothing changed in scene.json");
        set_status(lines, refused.empty());
        return false;
    }
    if (!write_text(file, text)) {
        set_status({"cannot write " + file}, false);
        return false;
    }
    // The file as written is what the next save edits, before the reload comes.
    if (SceneSource next; next.build(text, *world.root())) source_ = std::move(next);
    // What check says of the file as written.
    std::string folder = std::filesystem::path(file).parent_path().string();
    // A bare file name has an empty parent path, so "." stands in as the folder.
    auto loaded = load_scene_text(text, folder.empty() ? "." : folder, file, registry_);
    bool ok = loaded.ok() && refused.empty();
    if (!loaded.ok()) {
        lines.insert(lines.begin(), "saved; check: " + std::to_string(loaded.errors.size()) + " errors");
        for (std::size_t i = 0; i < loaded.errors.size() && i < 3; ++i) lines.push_back(loaded.errors[i].format());
    } else {
        Diagnosis d = diagnose(registry_, *loaded.scene->root);
        lines.insert(lines.begin(), "saved; check: " + std::to_string(d.errors) + " errors, " +
                                        std::to_string(d.warnings) + " warnings");
        ok = ok && d.errors == 0;
    }
    set_status(lines, ok);
    return true;
}

void Designer::add_status(std::string line, bool ok) {
    constexpr std::size_t kKept = 5;
    status_.push_back(std::move(line));
    // Drops the oldest lines: with 7 held, the first 2 go.
    if (status_.size() > kKept) status_.erase(status_.begin(), status_.end() - kKept);
    status_ok_ = status_ok_ && ok;
}

std::vector<PanelLine> Designer::panel(World& world) const {
    PanelInput in;
    in.registry = &registry_;
    in.selected = selected_;
    in.stack_index = stack_index_;
    in.stack_size = stack_size_;
    in.source = &source_;
    in.edits = &edits_;
    in.diagnosis = &diagnosis_;
    in.place = current_place(world);
    in.overlays = overlays_;
    in.status = status_;
    in.status_ok = status_ok_;
    return panel_lines(in);
}

} // namespace lk::design
