// Probes for the browser tests, linked only into the test build: where a
// node sits on the canvas (so a test can click it with real pointer events),
// the value of a class-wide field, stepping the game frame by frame, opening
// an address as the game's links do, and a script's lines answered by the
// headless runner's code, with records of what the game asked of the url
// opener and the host page kept in front of the page's own.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/headless/autoplay_lines.h"
#include "backends/headless/headless_host_page.h"
#include "backends/headless/headless_url_opener.h"
#include "backends/web/web_game.h"
#include "platform/completion_queue.h"
#include "platform/components.h"
#include "platform/registry.h"
#include "platform/services/host_page.h"
#include "platform/services/url_opener.h"

namespace lk {
WebGame* web_game();
}

namespace {

// The page address's seed=N (a decimal number), else -1.
EM_JS(double, lkjs_test_seed, (), {
    var text = new URLSearchParams(location.search).get('seed');
    var digits = text === null ? null : /^[0-9]{1,15}/.exec(text);
    return digits && digits[0].length === text.length ? Number(text) : -1;
});

std::string answer;

const char* reply(const nlohmann::json& j) {
    answer = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer.c_str();
}

// The page's host page and url opener, each with the headless back end's
// record of what it was asked in front: `expect script`, `bridge` and
// `opened` read what the game asked for, as on the headless back end,
// whether or not the page could do it.
class RecordedHostPage final : public lk::HostPage {
public:
    explicit RecordedHostPage(lk::HostPage* page) : page_(page) {}
    void open_in_new_tab(const std::string& url) override {
        record.open_in_new_tab(url);
        if (page_) page_->open_in_new_tab(url);
    }
    void call_bridge(const std::string& name, const std::vector<std::string>& args) override {
        record.call_bridge(name, args);
        if (page_) page_->call_bridge(name, args);
    }
    lk::HeadlessHostPage record;

private:
    lk::HostPage* page_;
};

class RecordedUrlOpener final : public lk::UrlOpener {
public:
    explicit RecordedUrlOpener(lk::UrlOpener* opener) : opener_(opener) {}
    void open_url(const std::string& url) override {
        record.open_url(url);
        if (opener_) opener_->open_url(url);
    }
    lk::HeadlessUrlOpener record;

private:
    lk::UrlOpener* opener_;
};

struct Recorders {
    RecordedHostPage host_page;
    RecordedUrlOpener url_opener;
};
// The page's one game has them from its start on.
std::unique_ptr<Recorders> recorders;

// Where a script's expectations stand, as the page keeps it between lines.
nlohmann::json cursors_json(const lk::ScriptCursors& at) {
    return {{"log", at.log},       {"sound", at.sound}, {"opened", at.opened}, {"script", at.script},
            {"bridge", at.bridge}, {"page", at.page},   {"toast", at.toast},   {"dialog", at.dialog},
            {"share", at.share},   {"ad", at.ad},       {"saves", at.saves}};
}

lk::ScriptCursors cursors_of(const nlohmann::json& j) {
    lk::ScriptCursors at;
    if (!j.is_object()) return at;
    auto read = [&](const char* key, auto& into) {
        auto it = j.find(key);
        if (it != j.end() && it->is_number_integer() && it->template get<long long>() >= 0)
            into = static_cast<std::remove_reference_t<decltype(into)>>(it->template get<long long>());
    };
    read("log", at.log);
    read("sound", at.sound);
    read("opened", at.opened);
    read("script", at.script);
    read("bridge", at.bridge);
    read("page", at.page);
    read("toast", at.toast);
    read("dialog", at.dialog);
    read("share", at.share);
    read("ad", at.ad);
    read("saves", at.saves);
    return at;
}

// A script line the headless runner answers from the world and the
// simulated services (autoplay_lines.h), answered the same way: every
// `expect`, `call`, `kit` and `page` line. `words_json` is the line's words
// as a JSON array, `cursors` where its expectations stand; {"value": where
// they stand after it} when it holds, else {"error": the headless runner's failure}.
const char* answer_line(lk::WebGame* game, const std::string& words_json, const std::string& cursors) {
    if (!recorders) return reply({{"error", "the game has not started"}});
    nlohmann::json parsed = nlohmann::json::parse(words_json, nullptr, false);
    std::vector<std::string> w;
    if (parsed.is_array())
        for (const auto& word : parsed)
            if (word.is_string()) w.push_back(word.get<std::string>());
    if (w.empty() || w.size() != parsed.size()) return reply({{"error", "expected the line's words"}});
    lk::ScriptCursors at = cursors_of(nlohmann::json::parse(cursors, nullptr, false));
    lk::World& world = game->world();
    std::string failure;
    bool ok = false;
    if (w[0] == "call") ok = lk::call_line(world, w, failure);
    else if (w[0] == "kit") ok = lk::kit_line(game->kit(), w, failure);
    else if (w[0] == "page") ok = lk::page_line(game->web_view(), w, failure);
    else if (w[0] == "expect" && world.registry()) {
        lk::Storage* storage = world.platform().storage;
        lk::ScriptView view{world,
                            *world.registry(),
                            game->audio(),
                            game->audio().events(),
                            game->kit(),
                            game->web_view(),
                            recorders->url_opener.record.opened(),
                            recorders->host_page.record,
                            [storage] { return storage ? storage->write_count() : 0; }};
        ok = lk::expect_line(view, at, w, failure);
    } else {
        return reply({{"error", "no probe for the line " + w[0]}});
    }
    return ok ? reply({{"value", cursors_json(at)}}) : reply({{"error", failure}});
}

} // namespace

extern "C" {

// Before the scene starts: the recorders in front of the page's services.
void lk_test_services(lk::Platform* p) {
    if (!recorders) recorders.reset(new Recorders{RecordedHostPage(p->host_page), RecordedUrlOpener(p->url_opener)});
    p->host_page = &recorders->host_page;
    p->url_opener = &recorders->url_opener;
}

// ?seed=N in the page's address: the engine's random source starts from N
// (as autoplay's --seed does) and the game moves only by Module.step, from
// its first frame on, so a script meets the draws and timing it meets on the
// headless back end.
bool lk_test_start_seed(std::uint64_t* seed) {
    double s = lkjs_test_seed();
    if (s < 0) return false;
    *seed = static_cast<std::uint64_t>(s);
    return true;
}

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
    nlohmann::json r = {{"found", true}, {"active", n->active_in_hierarchy()}, {"x", x0}, {"y", y0},
                        {"width", x1 - x0}, {"height", y1 - y0}};
    if (auto* t = n->get<lk::UIText>()) r["text"] = t->value();
    return reply(r);
}

// A class-wide field as JSON ({"value": ...}), or {"error": ...}.
EMSCRIPTEN_KEEPALIVE const char* lk_class_field(const char* class_name, const char* field) {
    lk::WebGame* game = lk::web_game();
    const lk::BehaviourRegistry* reg = game ? game->world().registry() : nullptr;
    const lk::BehaviourClass* cls = reg && class_name ? reg->find(class_name) : nullptr;
    if (!cls || !field) return reply({{"error", "no such class"}});
    for (const auto& f : cls->class_fields)
        if (f.name == field) return reply({{"value", f.get(game->world().state())}});
    return reply({{"error", "no such field"}});
}

// From the first call on, the game moves only when the test steps it: up to
// `n` fixed frames (fewer when a step leaves a fetch in flight), then a draw.
// Returns the frames stepped so far.
EMSCRIPTEN_KEEPALIVE double lk_test_step(int n) {
    lk::WebGame* game = lk::web_game();
    if (!game) return -1;
    game->set_manual(true);
    // A script's log expectations read the whole log, as on the headless back end.
    game->world().log().set_limit(0);
    return static_cast<double>(game->step(std::max(0, n), true));
}

// Opens `url` through the game's address opener, or the host page's new tab,
// in its next frame, where the game's own links open it: from inside the
// page's main loop.
EMSCRIPTEN_KEEPALIVE void lk_test_open_url(const char* url, int new_tab) {
    lk::WebGame* game = lk::web_game();
    if (!game || !url) return;
    lk::Platform& p = game->world().platform();
    if (!p.completions || !p.url_opener || !p.host_page) return;
    p.completions->post([opener = p.url_opener, page = p.host_page, new_tab, address = std::string(url)] {
        if (new_tab) page->open_in_new_tab(address);
        else opener->open_url(address);
    });
}

// The fixed frames the game has stepped so far.
EMSCRIPTEN_KEEPALIVE double lk_test_frames() {
    lk::WebGame* game = lk::web_game();
    return game ? static_cast<double>(game->frames_stepped()) : -1;
}

// What the page cannot see for itself, for the script player's expectations
// (the headless runner's messages where it fails): `world` and `tag` of the
// node at `path`; `node`, its local transform, sprite and collider; `field` of it, `arg` naming Behaviour.FIELD; `paused` and
// `volume` of the audio; `sounds`, every sound started and stopped; `kit`,
// what the game asked of the simulated kit (toasts, dialogs, shares, ads);
// `line`, a script line answered as the headless runner answers it (`path`
// its words as JSON, `arg` where the script's expectations stand, as JSON).
EMSCRIPTEN_KEEPALIVE const char* lk_test_probe(const char* what_c, const char* path, const char* arg_c) {
    lk::WebGame* game = lk::web_game();
    if (!game || !what_c) return reply({{"error", "the game has not started"}});
    const std::string what = what_c, arg = arg_c ? arg_c : "";
    if (what == "line") return answer_line(game, path ? path : "", arg);
    if (what == "paused") return reply({{"value", game->audio().paused()}});
    if (what == "volume") return reply({{"value", game->audio().master_volume()}});
    if (what == "sounds") {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& e : game->audio().events())
            list.push_back({{"kind", e.kind == lk::AudioEvent::Play ? "play" : "stop"}, {"clip", e.clip}, {"name", e.name}});
        return reply({{"value", list}});
    }
    if (what == "kit") {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& e : game->kit().events()) list.push_back({{"kind", e.kind}, {"text", e.text}, {"shown", e.shown}});
        return reply({{"value", list}});
    }
    lk::Node* n = path ? game->world().find(path) : nullptr;
    if (!n) return reply({{"error", std::string("no node at \"") + (path ? path : "") + "\""}});
    if (what == "world") {
        lk::Vec3 v = n->position();
        return reply({{"value", {v.x, v.y}}});
    }
    if (what == "tag") return reply({{"value", n->tag()}});
    if (what == "node") {
        auto vec = [](lk::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); };
        nlohmann::json r = {{"position", vec(n->local_position())}, {"scale", vec(n->local_scale())},
                            {"rotation", vec(n->local_rotation())}, {"sprite", nullptr}, {"collider", nullptr}};
        if (auto* sp = n->get<lk::SpriteRenderer>())
            r["sprite"] = {{"order", sp->order()}, {"alpha", sp->color().a}, {"enabled", sp->enabled()}};
        if (auto* c = n->get<lk::BoxCollider>()) r["collider"] = {{"enabled", c->enabled()}, {"trigger", c->trigger}};
        return reply({{"value", r}});
    }
    if (what == "field") {
        auto dot = arg.find('.');
        if (dot == std::string::npos) return reply({{"error", "expected Behaviour.FIELD"}});
        std::string cls = arg.substr(0, dot), field = arg.substr(dot + 1);
        lk::Behaviour* b = n->behaviour(cls);
        const lk::BehaviourRegistry* reg = game->world().registry();
        const lk::BehaviourClass* c = reg ? reg->find(cls) : nullptr;
        const lk::SettingInfo* s = c ? c->setting(field) : nullptr;
        if (!b || !s) return reply({{"error", b ? "no field " + arg : "no " + cls + " on the node"}});
        return reply({{"value", s->write(*b)}});
    }
    return reply({{"error", "no probe " + what}});
}

// Fetches the game started whose answers have not come back yet.
EMSCRIPTEN_KEEPALIVE int lk_test_http_in_flight() {
    lk::WebGame* game = lk::web_game();
    return game ? static_cast<int>(game->http_in_flight()) : 0;
}

} // extern "C"
