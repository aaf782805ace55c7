#pragma once
// A fresh world per test on the headless platform, with a root node, a
// registry that knows Probe, and helpers to build nodes, step fixed frames
// and drive the pointer at nodes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "engine/probe.h"
#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace lk::test {

constexpr double kFrame = 1.0 / 60.0;

inline std::string fresh_data_folder() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("lk-engine-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    return dir.string();
}

class WorldTest : public ::testing::Test {
protected:
    WorldTest() : hp_(fresh_data_folder()), world(hp_.platform()) {
        Probe::register_class(registry);
        world.set_registry(&registry);
        root = world.set_root(std::make_unique<Node>("Root"));
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.tick(kFrame);
    }

    // A plain node under parent (the root when null).
    Node* add(const std::string& name, Node* parent = nullptr, Vec3 local = {}) {
        Node* n = (parent ? parent : root)->add_child(name);
        n->set_local_position(local);
        return n;
    }

    // A node with a sprite and a collider of the same size (world units at scale 1).
    Node* box(const std::string& name, Vec2 at, Vec2 size = {1, 1}, int order = 0, Node* parent = nullptr) {
        Node* n = add(name, parent, {at.x, at.y, 0});
        auto* s = n->add<SpriteRenderer>();
        s->set_size({size.x * s->pixels_per_unit(), size.y * s->pixels_per_unit()});
        s->set_order(order);
        n->add<BoxCollider>()->size = size;
        return n;
    }

    Probe* probe(Node* n, bool log_updates = false) {
        auto* p = n->add<Probe>();
        p->log_updates = log_updates;
        return p;
    }

    Vec2 screen_at(Vec2 world_point) { return world.camera().world_to_screen(world_point); }
    // Where a press on the node lands: the centre of its collider, else its origin.
    Vec2 screen_of(const Node* n) {
        Vec2 local{0, 0};
        if (auto* c = n->get<BoxCollider>()) local = c->offset;
        return screen_at(n->local_to_world(local));
    }

    void press(const Node* n) { world.input().pointer_down(screen_of(n)); }
    void release(const Node* n) { world.input().pointer_up(screen_of(n)); }
    void press_at(Vec2 w) { world.input().pointer_down(screen_at(w)); }
    void release_at(Vec2 w) { world.input().pointer_up(screen_at(w)); }
    void move_to(Vec2 w) { world.input().pointer_move(screen_at(w)); }

    // Plain log lines since the last call, then forgets them.
    std::vector<std::string> take_log() {
        std::vector<std::string> out;
        for (auto& l : world.log().lines())
            if (l.level == LogLevel::Plain) out.push_back(l.text);
        world.log().clear();
        return out;
    }
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (auto& l : world.log().lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    using Lines = std::vector<std::string>;

    BehaviourRegistry registry;

private:
    HeadlessPlatform hp_;

protected:
    World world;
    Node* root = nullptr;
};

} // namespace lk::test
