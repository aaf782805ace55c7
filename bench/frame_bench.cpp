// Frame step and point query on a generated scene of the size a large game
// reaches: 10,000 nodes in 50 rooms, 2,000 of them with a behaviour.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "backends/headless/headless_platform.h"
#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/world.h"

namespace {

// Times one world tick under each of two behaviours, and one collider lookup by point. Every run
// builds its Scene before the timed loop, so making the tree and the first tick are not counted.
// Idle overrides nothing, so its run is the baseline; PositionCheck adds a position read, a test
// and a collider switch per node.
struct Idle : lk::BehaviourOf<Idle> {
    static constexpr const char* kClassName = "Idle";
};

// What an inventory item does every frame: read where it is, decide whether
// its collider should be on.
struct PositionCheck : lk::BehaviourOf<PositionCheck> {
    static constexpr const char* kClassName = "PositionCheck";
    lk::BoxCollider* collider = nullptr;
    void start() override { collider = node()->get<lk::BoxCollider>(); }
    void update() override {
        lk::Vec3 p = node()->position();
        // Leaves with a behaviour are named n0 or n1 and lie at x -1.6 or -1.2 once the root's
        // 0.01 scale applies, so here the x test already passes and the y range is not evaluated.
        bool on = node()->name() != "0" && (p.x <= 2.6f || (p.y >= -1.8f && p.y <= 1.3f));
        if (collider) collider->set_enabled(on);
    }
};

template <class B>
struct Scene {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "latchkey-bench";
    // Must stay above world, which is built from its platform and is destroyed before it.
    lk::HeadlessPlatform hp{dir.string()};
    lk::World world{hp.platform()};

    Scene() {
        auto root = std::make_unique<lk::Node>("Root");
        root->set_local_scale({0.01f, 0.01f, 1});
        int made = 1, scripted = 0;
        for (int r = 0; r < 50; ++r) {
            lk::Node* room = root->add_child("Bg" + std::to_string(r + 1));
            room->set_active(r == 0);
            ++made;
            for (int g = 0; g < 20; ++g) {
                lk::Node* group = room->add_child("group" + std::to_string(g));
                ++made;
                // Rooms and groups count towards made, but the limit stops leaves only. A full
                // room adds 1 + 20 + 180 = 201, so the last room starts from 9,850 and its leaves
                // run out in the fifteenth group.
                for (int k = 0; k < 9 && made < 10000; ++k, ++made) {
                    lk::Node* n = group->add_child("n" + std::to_string(k));
                    n->set_local_position({static_cast<float>(k * 40 - 160), static_cast<float>(g * 20 - 200), 0});
                    auto* s = n->add<lk::SpriteRenderer>();
                    s->set_size({30, 30});
                    s->set_order(k);
                    if (k < 2 && scripted < 2000) {
                        n->add<lk::BoxCollider>()->size = {0.3f, 0.3f};
                        n->add<B>();
                        ++scripted;
                    }
                }
            }
        }
        // Every room active, so all 2,000 behaviours run each frame.
        for (int r = 0; r < root->child_count(); ++r) root->child(r)->set_active(true);
        world.set_root(std::move(root));
        world.tick(1.0 / 60);
    }
};

template <class B>
void frame_step(benchmark::State& state) {
    Scene<B> scene;
    for (auto _ : state) scene.world.tick(1.0 / 60);
}
BENCHMARK(frame_step<Idle>)->Name("frame_step/10000_nodes/2000_idle_behaviours");
BENCHMARK(frame_step<PositionCheck>)->Name("frame_step/10000_nodes/2000_position_checks");

void point_query(benchmark::State& state) {
    Scene<Idle> scene;
    float x = -1.5f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.world.collider_at({x, 0.2f}));
        // Moves the point about 0.01 per query and wraps past 1.5, so successive queries differ.
        x = x > 1.5f ? -1.5f : x + 0.01f;
    }
}
BENCHMARK(point_query)->Name("point_query/2000_colliders");

} // namespace
