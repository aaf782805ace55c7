/*
 * Implements a scene tree in which each node owns its children and components and points back to
 * its parent and world. Activity is pushed down the tree as it changes, while world transforms are
 * cached, marked dirty downwards and recomputed on demand from the parent. Structural, activity
 * and drawing changes are reported to the world, if there is one. A detached tree, such as a fresh
 * clone, can therefore be built without running hooks, which wait until add_child joins it to a
 * world.
 */
#include "platform/node.h"

#include <charconv>
#include <unordered_map>

#include "platform/behaviour.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace lk {

Node::Node(std::string name) : name_(std::move(name)) {}
Node::~Node() = default;

Node* Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

void Node::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    // A node without a parent counts as having an active one only when it is the world's own root.
    bool parent_active = parent_ ? parent_->active_in_hierarchy_ : (world_ && world_->root() == this);
    update_hierarchy_activity(parent_active);
}

// Walks the subtree in tree order, so enable hooks run parents first.
void Node::update_hierarchy_activity(bool parent_active) {
    bool now = parent_active && active_self_ && world_ != nullptr;
    // Descendants depend on this node only through this one value, so if it is unchanged nothing
    // below needs a visit.
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    world_->node_activity_changed(*this, now);
    // Hooks may add children (they append) or toggle descendants, which then
    // see the state already set above; index iteration tolerates both.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->update_hierarchy_activity(active_in_hierarchy_);
}

Node* Node::child(int index) const {
    if (index < 0 || index >= child_count()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

Node* Node::find_child(std::string_view n) const {
    for (auto& c : children_)
        if (c->name_ == n && !c->doomed_) return c.get();
    // A doomed child is returned only when no live one has the name, so a replacement added before
    // the old node is freed wins.
    for (auto& c : children_)
        if (c->name_ == n) return c.get();
    return nullptr;
}

Node* Node::find(std::string_view path) const {
    const Node* cur = this;
    size_t i = 0;
    if (path == "." || path.empty()) return const_cast<Node*>(this);
    // For "a/#2" the segments are "a" and "#2", after which i is 5, past the size of 4. A failed
    // step leaves cur null, which ends the loop and is returned.
    while (cur && i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view seg = path.substr(i, j - i);
        if (seg.empty() || seg == ".") {
            // tolerate "a//b" and "./a"
        } else if (seg.size() > 1 && seg[0] == '#') {
            int idx = -1;
            auto res = std::from_chars(seg.data() + 1, seg.data() + seg.size(), idx);
            // The whole rest of the segment must be a number: "#2x" fails, and "#-1" parses but
            // child() refuses it. A lone "#" is looked up as a name.
            if (res.ec != std::errc() || res.ptr != seg.data() + seg.size()) return nullptr;
            cur = cur->child(idx);
        } else {
            cur = cur->find_child(seg);
        }
        i = j + 1;
    }
    return const_cast<Node*>(cur);
}

std::string Node::path() const {
    // The root contributes no name, so the result can be given to find() on the root.
    if (!parent_) return "";
    std::string up = parent_->path();
    return up.empty() ? name_ : up + "/" + name_;
}

std::string Node::path_with_indexes() const {
    if (!parent_) return "";
    std::string seg = name_;
    // The name is kept only if find_child would lead back here. The second of two live children
    // named "a", at index 1, becomes "#1".
    if (parent_->find_child(name_) != this) seg = "#" + std::to_string(sibling_index());
    std::string up = parent_->path_with_indexes();
    return up.empty() ? seg : up + "/" + seg;
}

int Node::sibling_index() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::set_sibling_index(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    int from = sibling_index();
    if (index < 0) index = 0;
    if (index >= static_cast<int>(sib.size())) index = static_cast<int>(sib.size()) - 1;
    if (index == from) return;
    auto own = std::move(sib[static_cast<size_t>(from)]);
    sib.erase(sib.begin() + from);
    // The index is the final place, counted after the removal: moving a to 2 in [a, b, c] leaves
    // [b, c], then gives [b, c, a].
    sib.insert(sib.begin() + index, std::move(own));
    if (world_) world_->structure_changed();
}

void Node::attach(World* w) {
    world_ = w;
    for (auto& c : children_) c->attach(w);
}

Node* Node::add_child(std::unique_ptr<Node> child, int index) {
    if (!child) return nullptr;
    Node* c = child.get();
    c->parent_ = this;
    if (index < 0 || index > child_count()) children_.push_back(std::move(child));
    else children_.insert(children_.begin() + index, std::move(child));
    c->mark_transform_dirty();
    if (world_) {
        // The order matters: activity needs world_ set on the subtree, and hooks run last so that
        // they see the node already in place.
        c->attach(world_);
        world_->structure_changed();
        c->update_hierarchy_activity(active_in_hierarchy_);
    }
    return c;
}

bool Node::is_ancestor_of(const Node* other) const {
    for (const Node* p = other ? other->parent_ : nullptr; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

// Counts the node itself, unlike is_ancestor_of. The argument is only compared, never
// dereferenced.
bool Node::subtree_holds(const Node* n) const {
    if (!n) return false;
    std::vector<const Node*> stack{this};
    while (!stack.empty()) {
        const Node* at = stack.back();
        stack.pop_back();
        if (at == n) return true;
        for (auto& c : at->children_) stack.push_back(c.get());
    }
    return false;
}

void Node::set_parent(Node* new_parent, bool keep_world) {
    // Moving under itself or a descendant would make the node own itself in a cycle, so such calls
    // change nothing.
    if (!parent_ || !new_parent || new_parent == parent_ || new_parent == this || is_ancestor_of(new_parent))
        return;
    // Taken while the old parent is still linked, because both values depend on it.
    Affine world = world_matrix();
    float wz = position().z;
    auto& sib = parent_->children_;
    std::unique_ptr<Node> own;
    for (auto it = sib.begin(); it != sib.end(); ++it)
        if (it->get() == this) { own = std::move(*it); sib.erase(it); break; }
    World* old_world = world_;
    parent_ = nullptr;
    if (keep_world) {
        Affine local = new_parent->world_matrix().inverse() * world;
        Vec2 s = local.scale();
        float sz = new_parent->lossy_scale().z;
        // Inverts the z rule of update_world: world z 10 under a parent at 4 with z scale 2 gives
        // local z 3. With a zero scale the plain difference is stored instead of dividing.
        float z = sz != 0 ? (wz - new_parent->position().z) / sz : wz - new_parent->position().z;
        local_position_ = {local.tx, local.ty, z};
        local_rotation_.z = local.rotation_degrees();
        local_scale_ = {s.x, s.y, local_scale_.z};
    }
    if (old_world && !new_parent->world_) {
        // Leaving the world: run disable hooks before detaching.
        update_hierarchy_activity(false);
    }
    // Appends as the last child. Between two places in a world, hooks run only if the move changes
    // the node's activity.
    new_parent->add_child(std::move(own));
}

void Node::mark_transform_dirty() {
    // Stopping here relies on everything below a dirty node being dirty too. Updating a node reads
    // its parent's matrix first, which keeps that true.
    if (world_dirty_) return;
    world_dirty_ = true;
    for (auto& c : children_) c->mark_transform_dirty();
}

void Node::moved(bool same) const {
    // Nothing below an inactive node is drawn; showing it is a change of its own.
    if (!same && world_ && active_in_hierarchy_) world_->drawing_changed();
}

void Node::set_local_position(Vec3 p) {
    // Must come before the store; afterwards the values would be equal and the world would not
    // hear of the move.
    moved(p == local_position_);
    local_position_ = p;
    world_dirty_ = false; // force the walk below
    mark_transform_dirty();
}

Vec3 Node::local_rotation() const {
    return {normalize_degrees(local_rotation_.x), normalize_degrees(local_rotation_.y),
            normalize_degrees(local_rotation_.z)};
}

void Node::set_local_rotation(Vec3 euler) {
    // Compares the angles as stored, not normalized as local_rotation() returns them, so setting
    // 370 over 10 counts as a move.
    moved(euler == local_rotation_);
    local_rotation_ = euler;
    world_dirty_ = false;
    mark_transform_dirty();
}

void Node::set_local_rotation_z(float degrees) {
    moved(degrees == local_rotation_.z);
    local_rotation_.z = degrees;
    world_dirty_ = false;
    mark_transform_dirty();
}

void Node::set_local_scale(Vec3 s) {
    moved(s == local_scale_);
    local_scale_ = s;
    world_dirty_ = false;
    mark_transform_dirty();
}

void Node::update_world() const {
    Affine local = Affine::trs(local_position_.xy(), local_rotation_.z, {local_scale_.x, local_scale_.y});
    if (parent_) {
        // This call must precede the read of the parent's world_z_ below, which is a plain field
        // refreshed only along with the matrix.
        world_matrix_ = parent_->world_matrix() * local;
        world_z_ = parent_->world_z_ + local_position_.z * parent_->lossy_scale().z;
    } else {
        world_matrix_ = local;
        world_z_ = local_position_.z;
    }
    world_inverse_ = world_matrix_.inverse();
    world_dirty_ = false;
}

Vec3 Node::position() const {
    // Fetched even for z alone, since it brings world_z_ up to date.
    const Affine& m = world_matrix();
    return {m.tx, m.ty, world_z_};
}

void Node::set_position(Vec3 p) {
    if (!parent_) {
        set_local_position(p);
        return;
    }
    Vec2 local = parent_->world_to_local(p.xy());
    float pz = parent_->position().z;
    float sz = parent_->lossy_scale().z;
    // Under a zero z scale every local z lands on the parent's z, so the offset is stored
    // undivided.
    set_local_position({local.x, local.y, sz != 0 ? (p.z - pz) / sz : p.z - pz});
}

float Node::rotation_z() const { return world_matrix().rotation_degrees(); }

Vec3 Node::lossy_scale() const {
    Vec2 s = world_matrix().scale();
    float z = local_scale_.z;
    // The 2D matrix carries no z scale, so it is multiplied up the ancestors: 2, 3 and 0.5 give 3.
    for (Node* p = parent_; p; p = p->parent_) z *= p->local_scale_.z;
    return {s.x, s.y, z};
}

Vec2 Node::local_to_world(Vec2 p) const { return world_matrix().apply(p); }

Component* Node::add_component(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The component must not be null, and it knows its node before the world is told of it.
    raw->node_ = this;
    components_.push_back(std::move(c));
    if (world_) {
        world_->structure_changed();
        world_->component_added(*raw);
    }
    return raw;
}

Behaviour* Node::behaviour(std::string_view class_name) const {
    for (auto& c : components_)
        if (auto* b = c->as_behaviour(); b && !c->marked_for_destroy() && c->type_name() == class_name)
            return b;
    return nullptr;
}

namespace {

std::unique_ptr<Node> clone_tree(const Node& src, CloneMap& map) {
    auto n = std::make_unique<Node>(src.name());
    n->set_tag(src.tag());
    n->set_active(src.active_self());
    n->set_local_position(src.local_position());
    n->set_local_rotation(src.local_rotation());
    n->set_local_scale(src.local_scale());
    // The map links each original to its copy, so references can be redirected once the whole tree
    // exists. Children and components marked for destruction are left out, but the top node is
    // copied without that check.
    map.nodes[&src] = n.get();
    for (auto& c : src.components()) {
        if (c->marked_for_destroy()) continue;
        map.components[c.get()] = n->add_component(c->clone());
    }
    for (int i = 0; i < src.child_count(); ++i) {
        const Node* ch = src.child(i);
        if (!ch->marked_for_destroy()) n->add_child(clone_tree(*ch, map));
    }
    return n;
}

} // namespace

std::unique_ptr<Node> Node::clone() const {
    CloneMap map;
    auto copy = clone_tree(*this, map);
    // References that point inside the copied subtree follow the copy.
    if (world_ && world_->registry())
        for (auto& [from, to] : map.components)
            if (auto* b = to->as_behaviour()) remap_references(*world_->registry(), *b, map);
    return copy;
}

void Node::destroy() {
    if (doomed_) return;
    moved(false); // gone from the list at once
    // From here find_child prefers live siblings, though the node stays in its parent's list; the
    // world is only asked to remove it.
    doomed_ = true;
    // Inside a subtree that goes already, it goes with it: scheduling it too
    // would leave the world a pointer into freed nodes.
    for (const Node* p = parent_; p; p = p->parent_)
        if (p->doomed_) return;
    if (world_) world_->schedule_destroy_node(*this);
}

} // namespace lk
