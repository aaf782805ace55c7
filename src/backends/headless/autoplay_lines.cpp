/*
 * Carries out and checks script lines using only the objects passed in, with no state of its own,
 * and reports a problem by returning false with a message in failure. expect_line picks the check
 * by the line's second word. Checks on recorded events search forward from a cursor in
 * ScriptCursors and move it just past the match, so the next one sees only later events; a failed
 * search leaves the cursor alone. Checks on present state, such as nodes, fields and volume, move
 * no cursor and mostly compare through value_matches.
 */
#include "backends/headless/autoplay_lines.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "backends/headless/headless_host_page.h"
#include "backends/headless/headless_kit.h"
#include "backends/headless/headless_web_view.h"
#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/registry.h"
#include "platform/services/audio_out.h"
#include "platform/world.h"

namespace fs = std::filesystem;

namespace lk {

using nlohmann::json;

// The whole text must be used up, so "12px" fails, and the finite check turns away "inf", "nan"
// and "1e999", which overflows. out may have been written even when the result is false.
bool parse_script_number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// total counts the command word too, while args is only for the message: call passes 3 and 2.
bool has_args(const std::vector<std::string>& w, std::size_t total, std::size_t args, std::string& failure) {
    if (w.size() >= total) return true;
    failure = "needs " + std::to_string(args) + " argument" + (args == 1 ? "" : "s");
    return false;
}

namespace {

// Strings go without JSON quotes, so a failure shows a value the way a script would write it.
std::string show(const json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

} // namespace

Node* find_script_node(World& world, const std::string& path, std::string& failure) {
    Node* n = world.find(path);
    if (!n) failure = "no node at \"" + path + "\"";
    return n;
}

// The type of the actual value decides how the expected text is read. Lists call this again for
// each element, so "1..2,5" accepts [1.5, 5].
bool value_matches(const json& actual, const std::string& expected) {
    // Ranges include both ends. If the value isn't a number, or either side of the dots isn't, the
    // text falls through to the checks below, so a string that holds ".." can still match exactly.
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
        // Empty text means no parts and so matches an empty array, whereas "1," makes two parts,
        // the second one empty.
        if (!expected.empty()) parts.push_back(cur);
        if (parts.size() != actual.size()) return false;
        for (size_t i = 0; i < parts.size(); ++i)
            if (!value_matches(actual[i], parts[i])) return false;
        return true;
    }
    if (actual.is_boolean()) {
        // Case is ignored, so "True" matches true; "1" doesn't.
        std::string e = expected;
        for (auto& c : e) c = static_cast<char>(std::tolower(c));
        return (e == "true" && actual.get<bool>()) || (e == "false" && !actual.get<bool>());
    }
    if (actual.is_number()) {
        double v;
        // The tolerance absorbs float rounding: 0.1f widened to a double is about 0.1000000015,
        // yet it must match "0.1".
        return parse_script_number(expected, v) && std::fabs(actual.get<double>() - v) <= 0.001;
    }
    if (actual.is_null()) return expected == "null" || expected == "none";
    if (actual.is_string()) return actual.get<std::string>() == expected;
    // Objects are left, compared with their compact JSON text: no spaces, keys in sorted order.
    return actual.dump() == expected;
}

// Splits the third word at its first dot into behaviour and operation, then calls the operation
// through the world.
bool call_line(World& world, const std::vector<std::string>& w, std::string& failure) {
    if (!has_args(w, 3, 2, failure)) return false;
    Node* n = find_script_node(world, w[1], failure);
    if (!n) return false;
    auto dot = w[2].find('.');
    if (dot == std::string::npos) {
        failure = "expected Behaviour.operation";
        return false;
    }
    Behaviour* b = n->behaviour(w[2].substr(0, dot));
    if (!b) {
        failure = "no " + w[2].substr(0, dot) + " on \"" + w[1] + "\"";
        return false;
    }
    json arg;
    if (w.size() > 3) {
        // With exceptions off, bad JSON comes back as a discarded value, and the word is then
        // passed as a string. So 5 is a number and hello is text; to pass the string 5, the script
        // writes "\"5\"". With no argument, arg stays null.
        arg = json::parse(w[3], nullptr, false);
        if (arg.is_discarded()) arg = w[3];
    }
    // The log's length before the call, whatever the levels. If a failed call added lines, the
    // last of them becomes the failure message; otherwise an old, unrelated line would be blamed.
    std::size_t errors_before = world.log().lines().size();
    if (!world.call(b, w[2].substr(dot + 1), arg)) {
        auto& lines = world.log().lines();
        failure = lines.size() > errors_before ? lines.back().text : "call failed";
        return false;
    }
    return true;
}

bool kit_line(HeadlessKit& kit, const std::vector<std::string>& w, std::string& failure) {
    if (!has_args(w, 2, 1, failure)) return false;
    const std::string& what = w[1];
    // A missing argument becomes empty text, which fits none of the branches that need one, so the
    // line ends as an unknown kit command.
    std::string arg = w.size() > 2 ? w[2] : "";
    if (what == "interstitial" && (arg == "loaded" || arg == "unloaded")) kit.set_interstitial_loaded(arg == "loaded");
    else if (what == "rewarded" && (arg == "loaded" || arg == "unloaded")) kit.set_rewarded_loaded(arg == "loaded");
    else if (what == "rewarded" && (arg == "complete" || arg == "skip")) {
        // "complete" passes true and "skip" false; a false result means there was no rewarded ad
        // to finish.
        if (!kit.finish_rewarded(arg == "complete")) {
            failure = "no rewarded ad is showing";
            return false;
        }
    } else if (what == "no-popup") kit.set_no_popup(true);
    else if (what == "answer" && (arg == "0" || arg == "1")) {
        if (!kit.answer_dialog(arg == "1" ? 1 : 0)) {
            failure = "no dialog is open";
            return false;
        }
    } else {
        failure = "unknown kit command";
        return false;
    }
    return true;
}

bool page_line(HeadlessWebView& view, const std::vector<std::string>& w, std::string& failure) {
    if (!has_args(w, 3, 2, failure)) return false;
    if (w[1] == "message") view.page_message(w[2]);
    else if (w[1] == "foreign") view.foreign_message("https://foreign.invalid", w[2]);
    else {
        failure = "expected \"page message PATH\" or \"page foreign PATH\"";
        return false;
    }
    return true;
}

// Compares the saves made since the previous check: with total 5 and seen 3, only 2 passes.
bool expect_saves(int total, int& seen, const std::vector<std::string>& w, std::string& failure) {
    double n;
    if (!has_args(w, 3, 1, failure) || !parse_script_number(w[2], n)) {
        failure = "expected a count";
        return false;
    }
    int since = total - seen;
    // Moved on before the comparison, so the next check counts from here even when this one fails.
    seen = total;
    if (since != static_cast<int>(n)) {
        failure = "found " + std::to_string(since);
        return false;
    }
    return true;
}

// Other items may come before the match, but they are skipped for good: in a, b, c, finding b puts
// the cursor at 2, and looking for a then fails.
bool expect_in_order(const std::vector<std::string>& items, std::size_t& cursor, const std::string& text,
                     const std::string& kind, std::string& failure) {
    for (std::size_t i = cursor; i < items.size(); ++i)
        if (items[i] == text) {
            cursor = i + 1;
            return true;
        }
    failure = "no " + kind + " \"" + text + "\"";
    // Names the newest item, not the one right after the cursor.
    if (cursor < items.size()) failure += "; after the previous one came \"" + items.back() + "\"";
    else failure += "; none since the previous one";
    return false;
}

// w[0] is the expect word and w[1] the kind, so need(n) asks for 2 + n words in all.
bool expect_line(const ScriptView& view, ScriptCursors& at, const std::vector<std::string>& w, std::string& failure) {
    if (!has_args(w, 2, 1, failure)) return false;
    const std::string& what = w[1];
    World& world = view.world;
    auto need = [&](size_t n) { return has_args(w, 2 + n, n, failure); };
    auto node_at = [&](const std::string& path) { return find_script_node(world, path, failure); };
    auto ordered = [&](const std::vector<std::string>& items, size_t& cursor, const std::string& text,
                       const char* kind) { return expect_in_order(items, cursor, text, kind, failure); };

    // The text must equal the whole log line; log accepts any level. These kinds share one cursor,
    // so a matched warning also moves the start of the next log check.
    if (what == "log" || what == "warning" || what == "error" || what == "no-log") {
        if (!need(1)) return false;
        auto& lines = world.log().lines();
        const std::string& text = w[2];
        for (size_t i = at.log; i < lines.size(); ++i) {
            bool level_ok = what == "log" || what == "no-log" ||
                            (what == "warning" && lines[i].level == LogLevel::Warning) ||
                            (what == "error" && lines[i].level == LogLevel::Error);
            if (level_ok && lines[i].text == text) {
                // no-log searches from the last match to the end of the log and never moves the
                // cursor; an equal line before that match doesn't count.
                if (what == "no-log") {
                    failure = "the log has \"" + text + "\"";
                    return false;
                }
                at.log = i + 1;
                return true;
            }
        }
        if (what == "no-log") return true;
        failure = "no " + (what == "log" ? std::string("log line") : what) + " \"" + text + "\" after the previous match";
        // The line right after the last match, whatever its level, which often shows what was
        // logged instead.
        if (at.log < lines.size()) failure += "; the next line is \"" + lines[at.log].text + "\"";
        return false;
    }
    // Uses world.find directly because a missing node isn't always a failure here: "inactive"
    // passes when no node is there, as well as when the node or a parent is off.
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
    // Checks a class-wide field, written as Class.field or just field, with [k] to pick one array
    // element.
    if (what == "state") {
        if (!need(2)) return false;
        std::string field = w[2], cls = "Global";
        if (auto dot = field.find('.'); dot != std::string::npos) cls = field.substr(0, dot), field = field.substr(dot + 1);
        int index = -1;
        // For current_bg[2] the bracket is at 10 and the length is 13, so one character from 11
        // on, "2", is the index and current_bg the field.
        if (auto br = field.find('['); br != std::string::npos && field.back() == ']') {
            double k;
            if (!parse_script_number(field.substr(br + 1, field.size() - br - 2), k)) { failure = "bad index"; return false; }
            index = static_cast<int>(k);
            field = field.substr(0, br);
        }
        const BehaviourClass* c = view.registry.find(cls);
        const ClassFieldInfo* f = c ? c->class_field(field) : nullptr;
        if (!f) { failure = "no class-wide field " + cls + "." + field; return false; }
        json v = f->get(world.state());
        // An index of -1 means none was given, and the whole value is compared, so an array can be
        // checked as "1,2,3".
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
        // Two lookups are needed: the live behaviour on the node, and the class's description of
        // the setting, whose write() gives that behaviour's value as JSON.
        Behaviour* b = n->behaviour(cls);
        const BehaviourClass* c = view.registry.find(cls);
        const SettingInfo* s = c ? c->setting(field) : nullptr;
        if (!b || !s) { failure = b ? "no field " + w[3] : "no " + cls + " on the node"; return false; }
        json v = s->write(*b);
        if (!value_matches(v, w[4])) { failure = "found " + show(v); return false; }
        return true;
    }
    // Only the first number is required; a second and third are checked when given, so "position 1
    // 2" leaves z alone.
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
        // Numbers start at word 4, hence got[i - 4]. Angles are compared as plain numbers, so 360
        // doesn't match 0.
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
        // Only these three read the sprite; collider, tag and text work on nodes without one.
        if ((what == "order" || what == "alpha" || what == "sprite") && !sprite) { failure = "the node has no sprite"; return false; }
        if (what == "order") {
            // Order and alpha go through value_matches, so ranges such as "1..5" work; the kinds
            // below compare exact words.
            if (!value_matches(sprite->order(), e)) { failure = "found " + std::to_string(sprite->order()); return false; }
        } else if (what == "alpha") {
            if (!value_matches(sprite->color().a, e)) { failure = "found " + fmt_num(sprite->color().a); return false; }
        } else if (what == "sprite") {
            std::string got = sprite->enabled() ? "enabled" : "disabled";
            if (got != e) { failure = "found " + got; return false; }
        } else if (what == "collider") {
            auto* c = n->get<BoxCollider>();
            // "none" passes only without a collider, and the other words only with one. "trigger"
            // doesn't look at whether the collider is enabled.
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
            // A UIText wins over an InputField on the same node. The empty fallback is never
            // compared, since the next check fails first when the node has neither.
            std::string got = t ? t->value() : n->get<InputField>() ? n->get<InputField>()->text : "";
            if (!t && !n->get<InputField>()) { failure = "the node has no text"; return false; }
            if (got != e) { failure = "found \"" + got + "\""; return false; }
        }
        return true;
    }
    // Starts and stops are searched in one list with one cursor, so "sound a" then "stopped a"
    // needs the stop to come after the start.
    if (what == "sound" || what == "stopped") {
        if (!need(1)) return false;
        auto& events = view.sounds;
        auto kind = what == "sound" ? AudioEvent::Play : AudioEvent::Stop;
        for (size_t i = at.sound; i < events.size(); ++i) {
            const std::string& clip = events[i].clip;
            // A sound answers to its name, its full clip path or the clip's file name without
            // folder and extension: audio/click.ogg matches click.
            if (events[i].kind == kind && (events[i].name == w[2] || clip == w[2] || fs::path(clip).stem().string() == w[2])) {
                at.sound = i + 1;
                return true;
            }
        }
        failure = std::string("no sound ") + (what == "sound" ? "started" : "stopped") + " named \"" + w[2] + "\"";
        return false;
    }
    if (what == "saves") return expect_saves(view.saves(), at.saves, w, failure);
    if (what == "opened") return need(1) && ordered(view.opened, at.opened, w[2], "opened address");
    if (what == "script") return need(1) && ordered(view.host_page.scripts(), at.script, w[2], "script");
    if (what == "page") return need(1) && ordered(view.web_view.loaded_pages(), at.page, w[2], "page");
    if (what == "bridge") {
        if (!need(1)) return false;
        // The names are copied afresh in recorded order each time, so at.bridge fits only while
        // earlier calls stay in the record.
        std::vector<std::string> names;
        for (auto& c : view.host_page.bridge_calls()) names.push_back(c.name);
        return ordered(names, at.bridge, w[2], "bridge call");
    }
    // Filters the kit's events down to one kind and searches those. Ads are matched by their type,
    // such as rewarded, the others by their text.
    if (what == "toast" || what == "dialog" || what == "share" || what == "ad") {
        if (!need(1)) return false;
        std::vector<std::string> items;
        std::vector<bool> shown;
        std::string kind = what;
        for (auto& e : view.kit.events()) {
            if ((what == "ad" && (e.kind == "interstitial" || e.kind == "rewarded" || e.kind == "banner")) ||
                e.kind == kind) {
                items.push_back(what == "ad" ? e.kind : e.text);
                // items and shown grow together, so the same index in both belongs to one event.
                shown.push_back(e.shown);
            }
        }
        // Each cursor counts within its own filtered list, not within all kit events, so the kinds
        // can't share one.
        size_t& cursor = what == "toast" ? at.toast : what == "dialog" ? at.dialog : what == "share" ? at.share : at.ad;
        const char* name = what == "ad" ? "ad" : what.c_str();
        // Without a qualifier any request counts; "shown" and "not-shown" ask
        // whether the kit could show it.
        if ((what != "ad" && what != "dialog") || w.size() < 4) return ordered(items, cursor, w[2], name);
        if (w[3] != "shown" && w[3] != "not-shown") {
            failure = "expected \"shown\" or \"not-shown\" after the " + std::string(name);
            return false;
        }
        bool want = w[3] == "shown";
        // Both the text and the shown state must fit. After a rewarded ad that wasn't shown and
        // then one that was, "ad rewarded shown" skips the first and leaves the cursor at 2.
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
        float v = view.audio.master_volume();
        // Goes through value_matches, so a volume can be given as a range, such as "0.4..0.6".
        if (!value_matches(v, w[2])) { failure = "found " + fmt_num(v); return false; }
        return true;
    }
    if (what == "paused") {
        if (!need(1)) return false;
        bool p = view.audio.paused();
        if (!value_matches(p, w[2])) { failure = std::string("found ") + (p ? "true" : "false"); return false; }
        return true;
    }
    failure = "unknown expectation \"" + what + "\"";
    return false;
}

} // namespace lk
