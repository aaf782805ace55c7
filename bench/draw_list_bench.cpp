// The frame's draw list against the floor of a tight loop over the same
// fields, on generated scenes of 1,000, 10,000 and 100,000 drawn nodes; and
// what a particle costs in the list against what it costs in the frame step.
// Both sides of each ratio are timed in the same run, medians of many rounds.
// Each round changes one sprite first, so the list is built anew, not
// handed back as it was (as it is when nothing drawn has changed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "platform/components.h"
#include "platform/draw_list.h"
#include "platform/world.h"

#ifdef LK_HAVE_DESKTOP
#include <SDL.h>

#include "backends/desktop/scene_renderer.h"
#include "backends/desktop/shot.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Nodes in groups of ten under rooms; nine in ten draw a sprite (one in three
// with a picture), one in ten a text, one in five also has a collider; draw
// orders repeat every nine nodes, so the list needs sorting.
struct DrawScene {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "latchkey-bench";
    lk::HeadlessPlatform hp{dir.string()};
    lk::World world{hp.platform()};
    lk::TextureRef picture = std::make_shared<lk::Texture>();
    std::vector<lk::Node*> nodes;
    std::vector<lk::SpriteRenderer*> sprites;
    std::vector<lk::UIText*> texts;

    explicit DrawScene(int count) {
        picture->width = picture->height = 30;
        picture->rgba.assign(30 * 30 * 4, 200);
        auto root = std::make_unique<lk::Node>("Root");
        root->set_local_scale({0.01f, 0.01f, 1});
        lk::Node* room = nullptr;
        lk::Node* group = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 1000 == 0) room = root->add_child("Bg" + std::to_string(i / 1000));
            if (i % 10 == 0) group = room->add_child("g" + std::to_string(i / 10 % 100));
            lk::Node* n = group->add_child("n" + std::to_string(i % 10));
            n->set_local_position({static_cast<float>(i % 40 * 20 - 400), static_cast<float>(i / 40 % 24 * 20 - 240), 0});
            if (i % 10 == 9) {
                auto* t = n->add<lk::UIText>();
                t->set_value("Label " + std::to_string(i));
                t->set_order(i % 9);
                texts.push_back(t);
            } else {
                auto* s = n->add<lk::SpriteRenderer>();
                if (i % 3 == 0) s->set_texture(picture);
                else s->set_size({18, 18});
                s->set_color({1, 1, 1, 0.5f});
                s->set_order(i % 9);
                sprites.push_back(s);
            }
            if (i % 5 == 0) n->add<lk::BoxCollider>();
            nodes.push_back(n);
        }
        world.set_root(std::move(root));
        world.tick(1.0 / 60);
    }
};

// What a draw list holds, written by the plainest loop: no sorting, no lookups.
struct FloorItem {
    lk::Affine transform;
    lk::Vec2 center, size;
    lk::Color color;
    const void* what;
    int order;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_DrawList(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    DrawScene scene(count);
    std::vector<FloorItem> floor(scene.sprites.size() + scene.texts.size());
    int rounds = std::max(5, 2000000 / count);
    std::vector<double> list_us, floor_us, unchanged_us;
    size_t items = 0;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            scene.sprites[0]->set_alpha(r % 2 ? 0.5f : 0.25f);
            auto t0 = Clock::now();
            const auto& list = scene.world.draw_list();
            items = list.items.size();
            benchmark::DoNotOptimize(list.items.data());
            auto t1 = Clock::now();
            size_t k = 0;
            for (lk::SpriteRenderer* s : scene.sprites) {
                const lk::Node* n = s->node();
                if (!n->active_in_hierarchy() || !s->enabled()) continue;
                floor[k++] = {n->world_matrix(), s->unit_center(), s->unit_size(), s->color(), s->texture().get(), s->order()};
            }
            for (lk::UIText* t : scene.texts) {
                const lk::Node* n = t->node();
                if (!n->active_in_hierarchy() || !t->enabled()) continue;
                floor[k++] = {n->world_matrix(), {}, {t->box().x / 100.0f, t->box().y / 100.0f}, t->color(), &t->value(), t->order()};
            }
            benchmark::DoNotOptimize(floor.data());
            auto t2 = Clock::now();
            benchmark::DoNotOptimize(scene.world.draw_list().items.data());
            auto t3 = Clock::now();
            list_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            floor_us.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
            unchanged_us.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
        }
    }
    double l = median(list_us), f = median(floor_us);
    state.counters["items"] = static_cast<double>(items);
    state.counters["list_us"] = l;
    state.counters["floor_us"] = f;
    state.counters["ratio"] = l / f;
    state.counters["unchanged_us"] = median(unchanged_us);
}
BENCHMARK(BM_DrawList)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A burst of 10,000 particles: each one's cost in the list and in the step.
void BM_DrawList_Particles(benchmark::State& state) {
    DrawScene scene(100);
    lk::Node* burst = scene.world.root()->add_child("Burst");
    auto* fx = burst->add<lk::ParticleEffect>();
    fx->count = 10000;
    fx->set_lifetime(1e9f);
    fx->speed = 0.001f;
    fx->play();
    scene.world.tick(1.0 / 60);
    std::vector<double> list_ns, step_ns;
    for (auto _ : state) {
        for (int r = 0; r < 200; ++r) {
            auto t0 = Clock::now();
            const auto& list = scene.world.draw_list();
            benchmark::DoNotOptimize(list.items.data());
            auto t1 = Clock::now();
            scene.world.tick(1.0 / 60);
            auto t2 = Clock::now();
            double n = static_cast<double>(fx->particles().size());
            list_ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / n);
            step_ns.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / n);
        }
    }
    state.counters["list_ns_per_particle"] = median(list_ns);
    state.counters["step_ns_per_particle"] = median(step_ns);
}
BENCHMARK(BM_DrawList_Particles)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef LK_HAVE_DESKTOP
// The window's cost of a frame that changed nothing, at 100,000 nodes, into
// an 800 x 480 software surface: the list asked for and brought to the
// window as the window does it (neither built nor compared again when
// nothing drawn changed); `compare_ms` is the comparison with the frame
// shown alone, as when the list was built anew and came out the same.
void BM_IdleWindow(benchmark::State& state) {
    lk::MediaLibraries media;
    DrawScene scene(static_cast<int>(state.range(0)));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) {
        state.SkipWithError("no software renderer");
        return;
    }
    std::vector<double> frame_us, compare_us;
    {
        lk::SceneRenderer renderer(r, lk::default_font_path());
        lk::FrameMemo shown;
        const SDL_Rect area{0, 0, 800, 480};
        renderer.draw_changes(shown, scene.world.draw_list(), scene.world.camera(), area);
        for (auto _ : state) {
            for (int i = 0; i < 30; ++i) {
                auto t0 = Clock::now();
                bool drawn = !renderer.draw_changes(shown, scene.world.draw_list(), scene.world.camera(), area).empty();
                frame_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                if (drawn) state.SkipWithError("an unchanged frame was drawn");
                const lk::DrawList& list = scene.world.draw_list();
                shown.list = nullptr; // compared as a list built anew
                auto t1 = Clock::now();
                renderer.draw_changes(shown, list, scene.world.camera(), area);
                compare_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t1).count());
            }
        }
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    state.counters["median_ms"] = median(frame_us) / 1000.0;
    state.counters["compare_ms"] = median(compare_us) / 1000.0;
}
BENCHMARK(BM_IdleWindow)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace
