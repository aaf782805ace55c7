#pragma once
// Runs mutated scenes: the fuzz input is read as a stream of decisions that
// pick one of a few valid scenes, change values of its parsed JSON (numbers,
// names, paths, lists, keys), load it, and, when it loads, play it on the
// headless back end with presses, drags and releases, mostly aimed at nodes'
// colliders so that the game's own logic runs. Shared by the fuzz target and
// the test that replays its seed corpus.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "assembly/game_registry.h"
#include "backends/headless/headless_game.h"
#include "platform/components.h"
#include "platform/draw_list.h"
#include "platform/node.h"
#include "platform/world.h"

namespace lk::fuzz {

using nlohmann::json;

// Bounds per input, so that every input runs in well under a second.
constexpr int kMaxMutations = 12;
constexpr int kMaxFrames = 600;
constexpr long kMaxNodes = 3000;      // after repeats are expanded
constexpr std::size_t kMaxValues = 40000;

// Scene folders, relative to the source tree: small test scenes of every
// subsystem and the demo game.
inline constexpr const char* kRunScenes[] = {
    "tests/data/sample", "tests/data/core",       "tests/data/items_panel", "tests/data/rooms",
    "tests/data/doors",  "tests/data/puzzles",    "tests/data/puzzles_lock", "tests/data/buttons",
    "tests/data/util",   "tests/data/ads_mobile", "tests/data/ads_web",     "tests/data/end",
    "tests/data/items_use", "scenes/demo",
};

// The input, one decision at a time; past its end every decision is 0.
class Decisions {
public:
    Decisions(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    unsigned byte() { return p_ == end_ ? 0u : *p_++; }
    // A number in [0, n).
    std::size_t below(std::size_t n) {
        if (n <= 1) return 0;
        std::size_t v = byte();
        if (n > 256) v = v << 8 | byte();
        if (n > 65536) v = v << 8 | byte();
        return v % n;
    }
    std::string text(std::size_t max) {
        std::size_t n = below(max + 1);
        std::string s;
        while (n-- > 0 && !empty()) s += static_cast<char>(byte());
        return s;
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

struct BaseScene {
    std::string folder;
    json doc;
    std::vector<std::string> strings;                // every string value, once
    std::vector<std::pair<std::string, json>> pairs; // every object member, for grafting elsewhere
};

inline void gather(const json& j, BaseScene& s, std::set<std::string>& seen) {
    if (j.is_string()) {
        if (seen.insert(j.get<std::string>()).second) s.strings.push_back(j.get<std::string>());
    } else if (j.is_array()) {
        for (const auto& e : j) gather(e, s, seen);
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            s.pairs.emplace_back(it.key(), it.value());
            gather(it.value(), s, seen);
        }
    }
}

// The scenes of kRunScenes under `source_root`, read once.
inline const std::vector<BaseScene>& base_scenes(const std::string& source_root) {
    static const std::vector<BaseScene> scenes = [&] {
        std::vector<BaseScene> out;
        for (const char* rel : kRunScenes) {
            BaseScene s;
            s.folder = source_root + "/" + rel;
            std::ifstream in(s.folder + "/scene.json", std::ios::binary);
            std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            s.doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
            if (s.doc.is_discarded()) continue;
            std::set<std::string> seen;
            gather(s.doc, s, seen);
            out.push_back(std::move(s));
        }
        return out;
    }();
    return scenes;
}

struct Values {
    std::vector<json*> all, numbers, strings, bools, arrays, objects;
    // The same, inside behaviours only: the settings the game's own code reads.
    std::vector<json*> setting_numbers, setting_strings, setting_bools, setting_arrays;
};

inline void collect(json& j, Values& v, bool setting = false) {
    v.all.push_back(&j);
    auto add = [&](std::vector<json*>& everywhere, std::vector<json*>& settings) {
        everywhere.push_back(&j);
        if (setting) settings.push_back(&j);
    };
    if (j.is_number()) add(v.numbers, v.setting_numbers);
    else if (j.is_string()) add(v.strings, v.setting_strings);
    else if (j.is_boolean()) add(v.bools, v.setting_bools);
    else if (j.is_array()) {
        add(v.arrays, v.setting_arrays);
        for (auto& e : j) collect(e, v, setting);
    } else if (j.is_object()) {
        v.objects.push_back(&j);
        for (auto it = j.begin(); it != j.end(); ++it) collect(it.value(), v, setting || it.key() == "behaviours");
    }
}

inline json* pick(Decisions& d, const std::vector<json*>& from) {
    return from.empty() ? nullptr : from[d.below(from.size())];
}
// Half the time a behaviour's setting, when there is one of the kind.
inline json* pick(Decisions& d, const std::vector<json*>& anywhere, const std::vector<json*>& settings) {
    return !settings.empty() && d.below(2) ? pick(d, settings) : pick(d, anywhere);
}

// Values a reader may meet at the edge of a type or beyond it.
inline json boundary_number(Decisions& d) {
    static const json table[] = {
        0, -0.0, 1, -1, 2, 0.5, -0.5, 0.0001, 255, 256, 65535, 65536, 2147483647, -2147483647 - 1,
        2147483648u, 4294967295u, 4294967296u, -4294967296ll, 9007199254740993ull, 18446744073709551615ull,
        -9223372036854775807ll - 1, 1e9, -1e9, 1e18, -1e18, 1e30, -1e30, 3.4e38, 3.5e38, -3.5e38,
        1e300, -1e300, 1e-45, 1e-300, 16777217, 0.01, 100, 1000, 10000, 1e6,
    };
    return table[d.below(std::size(table))];
}

inline json odd_text(Decisions& d) {
    static const char* table[] = {"NaN", "Infinity", "-Infinity", "1e999", "-1e999", "-0", "0x10", "12abc", "",
                                  " 1", "1 ", "true", "null", "[]", "{}", "\xff\xfe", "\xc3\x28"};
    return table[d.below(std::size(table))];
}

inline std::string odd_path(Decisions& d, const std::string& was) {
    switch (d.below(14)) {
    case 0: return "";
    case 1: return ".";
    case 2: return "..";
    case 3: return "../";
    case 4: return "sounds";
    case 5: return "sounds/";
    case 6: return "missing.wav";
    case 7: return "x/../../scene.json";
    case 8: return "scene.json";
    case 9: return "./" + was;
    case 10: return was + "/";
    case 11: return "a//" + was;
    case 12: return std::string(300, 'a') + ".png";
    default: {
        auto dot = was.rfind('.');
        return dot == std::string::npos ? was + ".png" : was.substr(0, dot);
    }
    }
}

// The digits of a name changed: "zoom3" to "zoom0", "zoom4", "zoom99", ...
inline std::string renumber(Decisions& d, std::string s) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] >= '0' && s[i] <= '9') {
            std::size_t j = i;
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            runs.emplace_back(i, j - i);
            i = j;
        } else {
            ++i;
        }
    }
    static const char* table[] = {"0", "1", "2", "-1", "99", "00", "10", "2147483648", "4294967296", ""};
    if (runs.empty()) return s + table[d.below(std::size(table))];
    auto [at, len] = runs[d.below(runs.size())];
    std::string digits = s.substr(at, len);
    std::string with;
    switch (d.below(3)) {
    case 0: with = table[d.below(std::size(table))]; break;
    case 1: with = std::to_string(std::atoll(digits.substr(0, 9).c_str()) + 1); break;
    default: with = std::to_string(std::atoll(digits.substr(0, 9).c_str()) - 1); break;
    }
    return s.replace(at, len, with);
}

inline std::string rename(Decisions& d, std::string s) {
    switch (d.below(7)) {
    case 0: return s + "x";
    case 1: return s.empty() ? s : s.substr(0, s.size() - 1);
    case 2: return "";
    case 3: return s + "/";
    case 4: return "/" + s;
    case 5: return s + "{i}";
    default:
        for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c);
        return s;
    }
}

// Most changes keep a value's type, so that the scene still loads and the
// game meets the changed value; a few break it, for the loader's sake.
inline void mutate_number(Decisions& d, json& j) {
    double v = j.get<double>();
    bool big = j.is_number_float() || std::fabs(v) > 1e15;
    switch (d.below(12)) {
    case 0:
    case 1:
    case 2: j = boundary_number(d); break;
    case 3:
    case 4: {
        long long delta = static_cast<long long>(d.below(9)) - 4;
        if (big) j = v + static_cast<double>(delta);
        else j = j.get<long long>() + delta;
        break;
    }
    case 5: j = big ? json(-v) : json(-j.get<long long>()); break;
    case 6:
    case 7: {
        double f = std::pow(10.0, static_cast<double>(1 + d.below(9)));
        j = d.below(2) ? v * f : v / f;
        break;
    }
    case 8: j = 0; break;
    case 9:
        if (!j.is_number_float()) j = v + 0.5;
        else if (!std::isnan(v)) j = static_cast<long long>(std::clamp(v, -1e15, 1e15));
        break;
    case 10: j = odd_text(d); break;
    default: j = d.below(2) ? json(nullptr) : json(v != 0); break;
    }
}

inline void mutate_string(Decisions& d, json& j, const BaseScene& base) {
    std::string s = j.get<std::string>();
    switch (d.below(12)) {
    case 0:
    case 1:
    case 2:
        if (!base.strings.empty()) j = base.strings[d.below(base.strings.size())];
        break;
    case 3:
    case 4: j = renumber(d, s); break;
    case 5: j = rename(d, s); break;
    case 6:
    case 7: j = odd_path(d, s); break;
    case 8: j = d.text(40); break;
    case 9: j = odd_text(d); break;
    case 10: j = ""; break;
    default:
        switch (d.below(5)) {
        case 0: j = nullptr; break;
        case 1: j = boundary_number(d); break;
        case 2: j = true; break;
        case 3: j = json::array({s}); break;
        default: j = json::object(); break;
        }
    }
}

inline void mutate_array(Decisions& d, json& j) {
    if (j.empty()) {
        if (d.below(2)) j.push_back(boundary_number(d));
        return;
    }
    std::size_t n = j.size();
    switch (d.below(8)) {
    case 0: j.erase(n - 1); break;
    case 1: j.erase(d.below(n)); break;
    case 2: j = json::array(); break;
    case 3:
    case 4: {
        json copy = j[d.below(n)];
        for (std::size_t k = 1 + d.below(8); k-- > 0;) j.push_back(copy);
        break;
    }
    case 5: std::swap(j[d.below(n)], j[d.below(n)]); break;
    case 6: std::reverse(j.begin(), j.end()); break;
    default: j.erase(j.begin() + 1, j.end()); break;
    }
}

inline void mutate_object(Decisions& d, json& j, const BaseScene& base) {
    auto some_member = [&] {
        auto it = j.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(d.below(j.size())));
        return it;
    };
    switch (d.below(8)) {
    case 0:
    case 1:
    case 2: // a member's value swapped for that of a namesake elsewhere in the scene
        if (!j.empty()) {
            std::string key = some_member().key();
            std::vector<const json*> namesakes;
            for (const auto& [k, value] : base.pairs)
                if (k == key) namesakes.push_back(&value);
            if (!namesakes.empty()) j[key] = *namesakes[d.below(namesakes.size())];
        }
        break;
    case 3:
    case 4:
        if (!j.empty()) j.erase(some_member());
        break;
    case 5: // a member of another object of the scene, grafted here
        if (!base.pairs.empty()) {
            const auto& [key, value] = base.pairs[d.below(base.pairs.size())];
            j[key] = value;
        }
        break;
    case 6:
        if (!j.empty() && !base.pairs.empty()) { // a key renamed to another key of the scene
            auto it = some_member();
            json value = *it;
            j.erase(it);
            j[base.pairs[d.below(base.pairs.size())].first] = std::move(value);
        }
        break;
    default: j[d.text(16)] = boundary_number(d); break;
    }
}

// One change somewhere in the document; false when it has grown too big to change further.
inline bool mutate(Decisions& d, json& doc, const BaseScene& base) {
    Values v;
    collect(doc, v);
    if (v.all.size() > kMaxValues) return false;
    std::size_t roll = d.below(20);
    if (roll < 7) {
        if (json* j = pick(d, v.numbers, v.setting_numbers)) mutate_number(d, *j);
    } else if (roll < 12) {
        if (json* j = pick(d, v.strings, v.setting_strings)) mutate_string(d, *j, base);
    } else if (roll < 14) {
        if (json* j = pick(d, v.bools, v.setting_bools)) *j = d.below(8) ? json(!j->get<bool>()) : json(d.below(2));
    } else if (roll < 16) {
        if (json* j = pick(d, v.arrays, v.setting_arrays)) mutate_array(d, *j);
    } else if (roll < 19) {
        if (json* j = pick(d, v.objects)) mutate_object(d, *j, base);
    } else if (json* j = pick(d, v.all); j && j != &doc) {
        *j = d.below(2) ? json(nullptr) : odd_text(d);
    }
    return true;
}

// How many nodes the loader would build, repeats expanded; saturates above kMaxNodes.
inline long node_estimate(const json& node) {
    long n = 1;
    auto it = node.is_object() ? node.find("children") : node.end();
    if (!node.is_object() || it == node.end() || !it->is_array()) return n;
    for (const auto& c : *it) {
        long copies = 1;
        if (c.is_object())
            if (auto r = c.find("repeat"); r != c.end() && r->is_object()) {
                auto from = r->find("from"), to = r->find("to");
                if (from != r->end() && to != r->end() && from->is_number() && to->is_number())
                    copies = static_cast<long>(std::clamp(to->get<double>() - from->get<double>() + 1, 0.0, 1e6));
            }
        n += copies * node_estimate(c);
        if (n > kMaxNodes) return kMaxNodes + 1;
    }
    return n;
}

// Where a press on the node lands, as autoplay aims; kept on the screen, as
// a real pointer is.
inline Vec2 aim(World& w, const Node& n) {
    Vec2 p = n.position().xy();
    if (auto* c = n.get<BoxCollider>()) p = n.local_to_world(c->offset);
    else if (auto* s = n.get<SpriteRenderer>()) p = n.local_to_world(s->unit_center());
    Vec2 at = w.camera().world_to_screen(p);
    auto clamp = [](float v, int hi) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, static_cast<float>(hi)); };
    return {clamp(at.x, w.camera().screen_w), clamp(at.y, w.camera().screen_h)};
}

inline void clickable(Node& n, std::vector<Node*>& out) {
    if (!n.active_in_hierarchy()) return;
    auto* c = n.get<BoxCollider>();
    if ((c && c->enabled()) || n.get<UIButton>()) out.push_back(&n);
    for (int i = 0; i < n.child_count(); ++i) clickable(*n.child(i), out);
}

struct RunResult {
    bool loaded = false;
    int frames = 0;
    int saves = 0;
    std::uint64_t log_digest = 0; // of every line logged, to show that a run repeats exactly
};

inline std::uint64_t digest(const Log& log) {
    std::uint64_t h = 1469598103934665603ull ^ log.dropped();
    for (const auto& l : log.lines()) {
        h = (h ^ static_cast<std::uint64_t>(l.level)) * 1099511628211ull;
        for (unsigned char c : l.text) h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// A temporary save folder for this process, emptied before every input so
// that no input sees what another saved; removed when the process ends.
class SaveFolder {
public:
    SaveFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "latchkey-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~SaveFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& fresh() {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path_, ec)) std::filesystem::remove_all(e.path(), ec);
        return path_;
    }

private:
    std::string path_;
};

class SceneRun {
public:
    // `start` makes a fresh program start on the same scene and save folder.
    using Start = std::function<std::unique_ptr<HeadlessGame>()>;
    SceneRun(Decisions& d, Start start) : d_(d), start_(std::move(start)), game_(start_()) {}

    RunResult run() {
        if (!game_) return result_;
        result_.loaded = true;
        frames(2);
        while (!d_.empty() && frames_ < kMaxFrames && !stopped()) act();
        frames(60);
        finish();
        result_.frames = frames_;
        return result_;
    }

private:
    static constexpr int kMaxRestarts = 3;

    World& w() { return game_->world(); }
    bool stopped() { return !game_ || game_->platform().app().quit_requested() || !w().root(); }
    void frames(int n) {
        for (; n > 0 && frames_ < kMaxFrames && !stopped(); --n) {
            game_->step(1);
            if (++frames_ % 32 == 0) (void)w().draw_list();
        }
    }
    void finish() {
        if (!game_) return;
        result_.saves += game_->platform().storage().write_count();
        result_.log_digest = result_.log_digest * 31 + digest(w().log());
        game_.reset();
    }
    // The program ends and starts again, loading what it saved.
    void restart() {
        if (restarts_++ >= kMaxRestarts) return;
        finish();
        game_ = start_();
    }

    Vec2 anywhere() {
        auto& cam = w().camera();
        return {static_cast<float>(d_.below(static_cast<std::size_t>(cam.screen_w) + 1)),
                static_cast<float>(d_.below(static_cast<std::size_t>(cam.screen_h) + 1))};
    }
    // Mostly a node one could press; now and then any pixel.
    Vec2 somewhere() {
        std::vector<Node*> nodes;
        if (w().root()) clickable(*w().root(), nodes);
        if (nodes.empty() || d_.below(8) == 0) return anywhere();
        return aim(w(), *nodes[d_.below(nodes.size())]);
    }

    void act() {
        Input& in = w().input();
        switch (d_.below(13)) {
        case 0:
        case 1:
        case 2:
        case 3: { // click
            Vec2 at = somewhere();
            in.pointer_down(at);
            frames(1 + static_cast<int>(d_.below(3)));
            in.pointer_up(at);
            frames(1);
            break;
        }
        case 4:
        case 5: { // drag
            Vec2 a = somewhere(), b = somewhere();
            in.pointer_down(a);
            frames(1);
            const int steps = 1 + static_cast<int>(d_.below(12));
            for (int i = 1; i <= steps; ++i) {
                float t = static_cast<float>(i) / static_cast<float>(steps);
                in.pointer_move({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
                frames(1);
            }
            in.pointer_up(b);
            frames(1);
            break;
        }
        case 6: // loose events, in any order
            for (std::size_t k = 1 + d_.below(4); k-- > 0;) {
                Vec2 at = somewhere();
                switch (d_.below(3)) {
                case 0: in.pointer_down(at); break;
                case 1: in.pointer_up(at); break;
                default: in.pointer_move(at); break;
                }
                if (d_.below(2)) frames(1);
            }
            break;
        case 7:
        case 8: frames(1 + static_cast<int>(d_.below(4) == 0 ? d_.below(240) : d_.below(30))); break;
        case 9:
            in.key_down(Key::Escape);
            frames(1);
            in.key_up(Key::Escape);
            frames(1);
            break;
        case 10: kit(); break;
        case 11: restart(); break;
        default: { // the window resized, the device turned
            static const int sizes[][2] = {{800, 480}, {480, 800}, {1, 1}, {0, 0}, {320, 240}, {1920, 1080}, {2560, 1080}};
            const auto& s = sizes[d_.below(std::size(sizes))];
            game_->platform().app().set_screen_size(s[0], s[1]);
            frames(1);
            break;
        }
        }
    }

    // The simulated mobile kit, answered as a player would.
    void kit() {
        HeadlessKit& kit = game_->platform().kit();
        switch (d_.below(4)) {
        case 0: kit.answer_dialog(static_cast<int>(d_.below(2))); break;
        case 1: kit.finish_rewarded(d_.below(2) != 0); break;
        case 2: kit.set_interstitial_loaded(d_.below(2) != 0); break;
        default: kit.set_rewarded_loaded(d_.below(2) != 0); break;
        }
        frames(1);
    }

    Decisions& d_;
    Start start_;
    std::unique_ptr<HeadlessGame> game_;
    RunResult result_;
    int frames_ = 0;
    int restarts_ = 0;
};

// One input: the scene picked, mutated, loaded and, when it loads, played.
// `source_root` holds the scenes of kRunScenes; saves go to `save_dir`.
inline RunResult run_scene_input(const std::uint8_t* data, std::size_t size, const std::string& source_root,
                                 const std::string& save_dir) {
    static const BehaviourRegistry& registry = game_registry();
    const auto& scenes = base_scenes(source_root);
    RunResult result;
    if (scenes.empty()) return result;
    Decisions d(data, size);
    const BaseScene& base = scenes[d.below(scenes.size())];
    HeadlessOptions o;
    o.kind = static_cast<PlatformKind>(d.below(3));
    o.save_dir = save_dir;
    json doc = base.doc;
    for (std::size_t m = d.below(kMaxMutations + 1); m-- > 0;)
        if (!mutate(d, doc, base) || !doc.is_object()) return result;
    auto root = doc.find("root");
    if (root != doc.end() && node_estimate(*root) > kMaxNodes) return result;
    Values v;
    collect(doc, v);
    if (v.all.size() > kMaxValues) return result;

    // Bytes of the input that are no UTF-8 become U+FFFD, so the text still parses.
    const std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    SceneRun run(d, [&]() -> std::unique_ptr<HeadlessGame> {
        auto game = std::make_unique<HeadlessGame>(registry, o);
        if (!game->load_text(text, base.folder)) return nullptr;
        game->world().log().set_limit(2000);
        return game;
    });
    return run.run();
}

} // namespace lk::fuzz
