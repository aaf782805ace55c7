// Probes for the browser tests, linked only into the test build: where a
// node sits on the canvas (so a test can click it with real pointer events)
// and the value of a class-wide field.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "backends/web/web_game.h"
#include "platform/components.h"
#include "platform/registry.h"

namespace lk {
WebGame* web_game();
}

namespace {

std::string answer;

const char* reply(const nlohmann::json& j) {
    answer = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer.c_str();
}

} // namespace

extern "C" {

// {"found", "active", "x", "y", "width", "height"}: the canvas-pixel bounds of
// the node's collider, else its sprite, else a point at its origin.
EMSCRIPTEN_KEEPALIVE const char* lk_node_rect(const char* path) {
    lk::WebGame* game = lk::web_game();
    lk::Node* n = game && path ? game->world().find(path) : nullptr;
    if (!n) return reply({{"found", false}});
    lk::Vec2 center{}, size{};
    if (auto* c = n->get<lk::BoxCollider>()) {
        center = c->offset;
        size = c->size;
    } else if (auto* s = n->get<lk::SpriteRenderer>()) {
        center = s->unit_center();
        size = s->unit_size();
    }
    const lk::Camera& cam = game->world().camera();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (float u : {-0.5f, 0.5f})
        for (float v : {-0.5f, 0.5f}) {
            lk::Vec2 p = cam.world_to_screen(n->local_to_world({center.x + u * size.x, center.y + v * size.y}));
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    return reply({{"found", true}, {"active", n->active_in_hierarchy()}, {"x", x0}, {"y", y0},
                  {"width", x1 - x0}, {"height", y1 - y0}});
}

// A class-wide field as JSON ({"value": ...}), or {"error": ...}.
EMSCRIPTEN_KEEPALIVE const char* lk_class_field(const char* class_name, const char* field) {
    lk::WebGame* game = lk::web_game();
    const lk::BehaviourRegistry* reg = game ? game->world().registry() : nullptr;
    const lk::BehaviourClass* cls = reg && class_name ? reg->find(class_name) : nullptr;
    if (!cls || !field) return reply({{"error", "no such class"}});
    for (const auto& f : cls->class_fields)
        if (f.name == field) return reply({{"value", f.get()}});
    return reply({{"error", "no such field"}});
}

} // extern "C"
