#include "backends/headless/autoplay.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "backends/headless/autoplay_lines.h"
#include "backends/headless/headless_game.h"
#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace lk {

using nlohmann::json;

bool parse_script(const std::string& text, std::vector<ScriptLine>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        ScriptLine line;
        line.number = number;
        std::string word;
        bool in_word = false, quoted = false;
        size_t i = 0;
        for (; i < raw.size(); ++i) {
            char c = raw[i];
            if (quoted) {
                if (c == '\\' && i + 1 < raw.size()) word += raw[++i];
                else if (c == '"') quoted = false;
                else word += c;
                continue;
            }
            if (c == '#' && !in_word) break; // a comment: at the start or after a blank
            if (c == ' ' || c == '\t') {
                if (in_word) line.words.push_back(word), word.clear(), in_word = false;
                continue;
            }
            if (c == '"' ) { quoted = true; in_word = true; continue; }
            word += c;
            in_word = true;
        }
        if (quoted) {
            error = "line " + std::to_string(number) + ": unterminated quoted text";
            return false;
        }
        if (in_word) line.words.push_back(word);
        line.text = raw.substr(0, i);
        while (!line.text.empty() && (line.text.back() == ' ' || line.text.back() == '\t')) line.text.pop_back();
        if (!line.words.empty()) out.push_back(std::move(line));
    }
    return true;
}

bool load_script(const std::string& path, std::vector<ScriptLine>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!parse_script(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

namespace {

std::string show(const json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

} // namespace

bool value_matches(const json& actual, const std::string& expected) {
    if (auto dots = expected.find(".."); dots != std::string::npos) {
        double lo, hi;
        if (actual.is_number() && parse_script_number(expected.substr(0, dots), lo) && parse_script_number(expected.substr(dots + 2), hi)) {
            double v = actual.get<double>();
            return v >= lo - 1e-9 && v <= hi + 1e-9;
        }
    }
    if (actual.is_array()) {
        std::vector<std::string> parts;
        std::string cur;
        for (char c : expected) {
            if (c == ',') parts.push_back(cur), cur.clear();
            else cur += c;
        }
        if (!expected.empty()) parts.push_back(cur);
        if (parts.size() != actual.size()) return false;
        for (size_t i = 0; i < parts.size(); ++i)
            if (!value_matches(actual[i], parts[i])) return false;
        return true;
    }
    if (actual.is_boolean()) {
        std::string e = expected;
        for (auto& c : e) c = static_cast<char>(std::tolower(c));
        return (e == "true" && actual.get<bool>()) || (e == "false" && !actual.get<bool>());
    }
    if (actual.is_number()) {
        double v;
        return parse_script_number(expected, v) && std::fabs(actual.get<double>() - v) <= 0.001;
    }
    if (actual.is_null()) return expected == "null" || expected == "none";
    if (actual.is_string()) return actual.get<std::string>() == expected;
    return actual.dump() == expected;
}

Autoplay::Autoplay(HeadlessGame& game, std::string folder) : game_(game), folder_(std::move(folder)) {}

void Autoplay::flush_log() {
    auto& lines = game_.world().log().lines();
    for (; echoed_ < lines.size(); ++echoed_) {
        if (!echo_) continue;
        const LogLine& l = lines[echoed_];
        echo_(l.level == LogLevel::Plain ? l.text : std::string(log_level_name(l.level)) + ": " + l.text);
    }
}

void Autoplay::frames(int n) {
    for (int i = 0; i < n; ++i) {
        game_.step(1);
        flush_log();
    }
}

AutoplayResult Autoplay::run(const std::vector<ScriptLine>& lines) {
    AutoplayResult result;
    flush_log();
    for (auto& line : lines) {
        std::string failure;
        if (!exec(line, failure)) {
            flush_log();
            result.ok = false;
            result.line = line.number;
            result.message = "line " + std::to_string(line.number) + ": " + line.text + ": " + failure;
            return result;
        }
        flush_log();
    }
    return result;
}

namespace {

// Where a press on the node lands: its collider's centre, else its sprite's, else its origin.
Vec2 node_point(const Node& n) {
    if (auto* c = n.get<BoxCollider>()) return n.local_to_world(c->offset);
    if (auto* s = n.get<SpriteRenderer>()) return n.local_to_world(s->unit_center());
    return n.position().xy();
}

Node* find_node(World& world, const std::string& path, std::string& failure) {
    Node* n = world.find(path);
    if (!n) failure = "no node at \"" + path + "\"";
    return n;
}

} // namespace

bool Autoplay::exec(const ScriptLine& line, std::string& failure) {
    const auto& w = line.words;
    const std::string& cmd = w[0];
    World& world = game_.world();
    auto need = [&](size_t n) { return has_args(w, 1 + n, n, failure); };
    auto node_at = [&](const std::string& path) { return find_node(world, path, failure); };
    auto screen_of = [&](Node* n) { return world.camera().world_to_screen(node_point(*n)); };

    if (cmd == "press") {
        if (!need(1)) return false;
        Node* n = node_at(w[1]);
        if (!n) return false;
        world.input().pointer_down(screen_of(n));
        frames(1);
    } else if (cmd == "release") {
        world.input().pointer_up(world.input().pointer_screen());
        frames(1);
    } else if (cmd == "click") {
        if (!need(1)) return false;
        Node* n = node_at(w[1]);
        if (!n) return false;
        Vec2 at = screen_of(n);
        world.input().pointer_down(at);
        frames(1);
        world.input().pointer_up(at);
        frames(1);
    } else if (cmd == "drag") {
        if (!need(2)) return false;
        Node* a = node_at(w[1]);
        if (!a) return false;
        Node* b = node_at(w[2]);
        if (!b) return false;
        Vec2 from = screen_of(a);
        world.input().pointer_down(from);
        frames(1);
        for (int i = 1; i <= 10; ++i) {
            // The target may move while we drag; aim at where it is now.
            Vec2 to = world.find(w[2]) ? screen_of(world.find(w[2])) : from;
            float t = static_cast<float>(i) / 10.0f;
            world.input().pointer_move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            frames(1);
        }
        world.input().pointer_up(world.input().pointer_screen());
        frames(1);
    } else if (cmd == "move") {
        if (!need(1)) return false;
        Node* n = node_at(w[1]);
        if (!n) return false;
        world.input().pointer_move(screen_of(n));
        frames(1);
    } else if (cmd == "key") {
        if (!need(1)) return false;
        if (w[1] != "escape") { failure = "only \"key escape\" is known"; return false; }
        world.input().key_down(Key::Escape);
        frames(1);
        world.input().key_up(Key::Escape);
        frames(1);
    } else if (cmd == "wait") {
        double s;
        if (!need(1)) return false;
        if (!parse_script_number(w[1], s) || s < 0) { failure = "expected seconds"; return false; }
        frames(static_cast<int>(std::llround(s * 60.0)));
    } else if (cmd == "frames") {
        double n;
        if (!need(1)) return false;
        if (!parse_script_number(w[1], n) || n < 0 || std::floor(n) != n) { failure = "expected a number of frames"; return false; }
        frames(static_cast<int>(n));
    } else if (cmd == "call") {
        return call_line(world, w, failure);
    } else if (cmd == "kit") {
        return kit_line(game_.platform().kit(), w, failure);
    } else if (cmd == "http") {
        if (!need(2)) return false;
        auto& http = game_.platform().http();
        if (w[2] == "error") {
            http.answer_error(w[1]);
        } else {
            double status;
            if (!parse_script_number(w[2], status)) { failure = "expected a status number or \"error\""; return false; }
            std::string body;
            if (w.size() > 3) {
                std::ifstream in(fs::path(folder_) / w[3], std::ios::binary);
                if (!in) { failure = "cannot read \"" + w[3] + "\" beside the script"; return false; }
                body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            http.answer(w[1], static_cast<int>(status), body);
        }
    } else if (cmd == "page") {
        return page_line(game_.platform().web_view(), w, failure);
    } else if (cmd == "expect") {
        if (!need(1)) return false;
        return expect(line, failure);
    } else {
        failure = "unknown command \"" + cmd + "\"";
        return false;
    }
    return true;
}

bool Autoplay::expect(const ScriptLine& line, std::string& failure) {
    const auto& w = line.words;
    const std::string& what = w[1];
    World& world = game_.world();
    HeadlessPlatform& hp = game_.platform();
    auto need = [&](size_t n) { return has_args(w, 2 + n, n, failure); };
    auto node_at = [&](const std::string& path) { return find_node(world, path, failure); };
    auto ordered = [&](const std::vector<std::string>& items, size_t& cursor, const std::string& text,
                       const char* kind) { return expect_in_order(items, cursor, text, kind, failure); };

    if (what == "log" || what == "warning" || what == "error" || what == "no-log") {
        if (!need(1)) return false;
        auto& lines = world.log().lines();
        const std::string& text = w[2];
        for (size_t i = log_cursor_; i < lines.size(); ++i) {
            bool level_ok = what == "log" || what == "no-log" ||
                            (what == "warning" && lines[i].level == LogLevel::Warning) ||
                            (what == "error" && lines[i].level == LogLevel::Error);
            if (level_ok && lines[i].text == text) {
                if (what == "no-log") {
                    failure = "the log has \"" + text + "\"";
                    return false;
                }
                log_cursor_ = i + 1;
                return true;
            }
        }
        if (what == "no-log") return true;
        failure = "no " + (what == "log" ? std::string("log line") : what) + " \"" + text + "\" after the previous match";
        if (log_cursor_ < lines.size()) failure += "; the next line is \"" + lines[log_cursor_].text + "\"";
        return false;
    }
    if (what == "active" || what == "inactive" || what == "missing") {
        if (!need(1)) return false;
        Node* n = world.find(w[2]);
        if (what == "active" && !(n && n->active_in_hierarchy())) {
            failure = n ? "the node is inactive" : "no node there";
            return false;
        }
        if (what == "inactive" && n && n->active_in_hierarchy()) { failure = "the node is active"; return false; }
        if (what == "missing" && n) { failure = "a node is there"; return false; }
        return true;
    }
    if (what == "state") {
        if (!need(2)) return false;
        std::string field = w[2], cls = "Global";
        if (auto dot = field.find('.'); dot != std::string::npos) cls = field.substr(0, dot), field = field.substr(dot + 1);
        int index = -1;
        if (auto br = field.find('['); br != std::string::npos && field.back() == ']') {
            double k;
            if (!parse_script_number(field.substr(br + 1, field.size() - br - 2), k)) { failure = "bad index"; return false; }
            index = static_cast<int>(k);
            field = field.substr(0, br);
        }
        const BehaviourClass* c = game_.registry().find(cls);
        const ClassFieldInfo* f = c ? c->class_field(field) : nullptr;
        if (!f) { failure = "no class-wide field " + cls + "." + field; return false; }
        json v = f->get(game_.world().state());
        if (index >= 0) {
            if (!v.is_array() || index >= static_cast<int>(v.size())) { failure = "index out of range"; return false; }
            v = v[static_cast<size_t>(index)];
        }
        if (!value_matches(v, w[3])) { failure = "found " + show(v); return false; }
        return true;
    }
    if (what == "field") {
        if (!need(3)) return false;
        Node* n = node_at(w[2]);
        if (!n) return false;
        auto dot = w[3].find('.');
        if (dot == std::string::npos) { failure = "expected Behaviour.FIELD"; return false; }
        std::string cls = w[3].substr(0, dot), field = w[3].substr(dot + 1);
        Behaviour* b = n->behaviour(cls);
        const BehaviourClass* c = game_.registry().find(cls);
        const SettingInfo* s = c ? c->setting(field) : nullptr;
        if (!b || !s) { failure = b ? "no field " + w[3] : "no " + cls + " on the node"; return false; }
        json v = s->write(*b);
        if (!value_matches(v, w[4])) { failure = "found " + show(v); return false; }
        return true;
    }
    if (what == "local" || what == "world") {
        if (!need(3)) return false;
        Node* n = node_at(w[2]);
        if (!n) return false;
        Vec3 v;
        if (what == "world") {
            if (w[3] != "position") { failure = "only \"world PATH position X Y\""; return false; }
            v = n->position();
        } else if (w[3] == "position") v = n->local_position();
        else if (w[3] == "scale") v = n->local_scale();
        else if (w[3] == "rotation") v = n->local_rotation();
        else { failure = "expected position, scale or rotation"; return false; }
        float got[3] = {v.x, v.y, v.z};
        for (size_t i = 4; i < w.size() && i < 7; ++i) {
            double e;
            if (!parse_script_number(w[i], e)) { failure = "expected numbers"; return false; }
            if (std::fabs(got[i - 4] - e) > 0.001) {
                failure = "found " + fmt_num(v.x) + " " + fmt_num(v.y) + (what == "local" ? " " + fmt_num(v.z) : "");
                return false;
            }
        }
        return true;
    }
    if (what == "order" || what == "alpha" || what == "sprite" || what == "collider" || what == "tag" || what == "text") {
        if (!need(2)) return false;
        Node* n = node_at(w[2]);
        if (!n) return false;
        const std::string& e = w[3];
        auto* sprite = n->get<SpriteRenderer>();
        if ((what == "order" || what == "alpha" || what == "sprite") && !sprite) { failure = "the node has no sprite"; return false; }
        if (what == "order") {
            if (!value_matches(sprite->order, e)) { failure = "found " + std::to_string(sprite->order); return false; }
        } else if (what == "alpha") {
            if (!value_matches(sprite->color.a, e)) { failure = "found " + fmt_num(sprite->color.a); return false; }
        } else if (what == "sprite") {
            std::string got = sprite->enabled() ? "enabled" : "disabled";
            if (got != e) { failure = "found " + got; return false; }
        } else if (what == "collider") {
            auto* c = n->get<BoxCollider>();
            bool ok = e == "none" ? !c : c && ((e == "enabled" && c->enabled()) || (e == "disabled" && !c->enabled()) ||
                                              (e == "trigger" && c->trigger));
            if (!ok) {
                failure = !c ? "no collider" : std::string(c->enabled() ? "enabled" : "disabled") + (c->trigger ? ", trigger" : "");
                return false;
            }
        } else if (what == "tag") {
            if (n->tag() != e) { failure = "found " + n->tag(); return false; }
        } else {
            auto* t = n->get<UIText>();
            std::string got = t ? t->value : n->get<InputField>() ? n->get<InputField>()->text : "";
            if (!t && !n->get<InputField>()) { failure = "the node has no text"; return false; }
            if (got != e) { failure = "found \"" + got + "\""; return false; }
        }
        return true;
    }
    if (what == "sound" || what == "stopped") {
        if (!need(1)) return false;
        auto& events = hp.audio().events();
        auto kind = what == "sound" ? AudioEvent::Play : AudioEvent::Stop;
        for (size_t i = sound_cursor_; i < events.size(); ++i) {
            const std::string& clip = events[i].clip;
            if (events[i].kind == kind && (events[i].name == w[2] || clip == w[2] || fs::path(clip).stem().string() == w[2])) {
                sound_cursor_ = i + 1;
                return true;
            }
        }
        failure = std::string("no sound ") + (what == "sound" ? "started" : "stopped") + " named \"" + w[2] + "\"";
        return false;
    }
    if (what == "saves") return expect_saves(hp.storage().write_count(), saves_seen_, w, failure);
    if (what == "opened") return need(1) && ordered(hp.url_opener().opened(), opened_cursor_, w[2], "opened address");
    if (what == "script") return need(1) && ordered(hp.host_page().scripts(), script_cursor_, w[2], "script");
    if (what == "page") return need(1) && ordered(hp.web_view().loaded_pages(), page_cursor_, w[2], "page");
    if (what == "bridge") {
        if (!need(1)) return false;
        std::vector<std::string> names;
        for (auto& c : hp.host_page().bridge_calls()) names.push_back(c.name);
        return ordered(names, bridge_cursor_, w[2], "bridge call");
    }
    if (what == "toast" || what == "dialog" || what == "share" || what == "ad") {
        if (!need(1)) return false;
        std::vector<std::string> items;
        std::vector<bool> shown;
        std::string kind = what;
        for (auto& e : hp.kit().events()) {
            if ((what == "ad" && (e.kind == "interstitial" || e.kind == "rewarded" || e.kind == "banner")) ||
                e.kind == kind) {
                items.push_back(what == "ad" ? e.kind : e.text);
                shown.push_back(e.shown);
            }
        }
        size_t& cursor = what == "toast" ? toast_cursor_ : what == "dialog" ? dialog_cursor_ : what == "share" ? share_cursor_ : ad_cursor_;
        const char* name = what == "ad" ? "ad" : what.c_str();
        // Without a qualifier any request counts; "shown" and "not-shown" ask
        // whether the kit could show it.
        if ((what != "ad" && what != "dialog") || w.size() < 4) return ordered(items, cursor, w[2], name);
        if (w[3] != "shown" && w[3] != "not-shown") {
            failure = "expected \"shown\" or \"not-shown\" after the " + std::string(name);
            return false;
        }
        bool want = w[3] == "shown";
        for (size_t i = cursor; i < items.size(); ++i)
            if (items[i] == w[2] && shown[i] == want) {
                cursor = i + 1;
                return true;
            }
        failure = std::string("no ") + name + " \"" + w[2] + "\" " + w[3] + " since the previous one";
        return false;
    }
    if (what == "volume") {
        if (!need(1)) return false;
        float v = hp.audio().master_volume();
        if (!value_matches(v, w[2])) { failure = "found " + fmt_num(v); return false; }
        return true;
    }
    if (what == "paused") {
        if (!need(1)) return false;
        bool p = hp.audio().paused();
        if (!value_matches(p, w[2])) { failure = std::string("found ") + (p ? "true" : "false"); return false; }
        return true;
    }
    failure = "unknown expectation \"" + what + "\"";
    return false;
}

} // namespace lk
