/*
 * Splits script text into commands and plays them in order against a headless game until one
 * fails. exec handles input, waiting and http answers itself, and passes call, kit, page and
 * expect lines to the shared functions of autoplay_lines. Game time moves only in frames(), which
 * also echoes new log lines after each step. The log position and the expectation cursors live in
 * the Autoplay object, so a second run on it carries on from where the first stopped.
 */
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

// Lines count from 1 and include blank ones and comments, so a reported number matches the file.
// Commands are appended to out, which isn't cleared; those before a malformed line stay there on
// failure. Quotes may sit inside a word: a"b c"d becomes the single word ab cd.
bool parse_script(const std::string& text, std::vector<ScriptLine>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // load_script reads in binary, so a CRLF file still has its carriage return here; kept, it
        // would become part of the last word.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        ScriptLine line;
        line.number = number;
        std::string word;
        bool in_word = false, quoted = false;
        size_t i = 0;
        for (; i < raw.size(); ++i) {
            char c = raw[i];
            if (quoted) {
                // Inside quotes a backslash takes the next character as it is: \" gives a quote,
                // \n just the letter n. Outside quotes it is an ordinary character.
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
            // Setting in_word at the opening quote lets "" count as an empty word.
            if (c == '"' ) { quoted = true; in_word = true; continue; }
            word += c;
            in_word = true;
        }
        // Quoted text can't run on to the next line, because quoted starts afresh for each one.
        if (quoted) {
            error = "line " + std::to_string(number) + ": unterminated quoted text";
            return false;
        }
        if (in_word) line.words.push_back(word);
        // i stopped at the # or at the end of the line, so the text shown in failures leaves the
        // comment out.
        line.text = raw.substr(0, i);
        while (!line.text.empty() && (line.text.back() == ' ' || line.text.back() == '\t')) line.text.pop_back();
        // Only lines with a word are kept; exec reads words[0] without checking.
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

Autoplay::Autoplay(HeadlessGame& game, std::string folder) : game_(game), folder_(std::move(folder)) {}

// echoed_ moves on even with no callback set, so a callback added later gets just the lines logged
// after that.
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

// The first flush echoes what the game logged before the script began. On a failure the log is
// flushed before returning, so the lines leading up to it come out first.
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

} // namespace

// Runs one command, which must have at least one word. Words beyond those a command reads are
// ignored.
bool Autoplay::exec(const ScriptLine& line, std::string& failure) {
    const auto& w = line.words;
    const std::string& cmd = w[0];
    World& world = game_.world();
    auto need = [&](size_t n) { return has_args(w, 1 + n, n, failure); };
    auto node_at = [&](const std::string& path) { return find_script_node(world, path, failure); };
    auto screen_of = [&](Node* n) { return world.camera().world_to_screen(node_point(*n)); };

    if (cmd == "press") {
        if (!need(1)) return false;
        Node* n = node_at(w[1]);
        if (!n) return false;
        // The pointer stays down after this command; a later release lifts it wherever the last
        // move left it.
        world.input().pointer_down(screen_of(n));
        frames(1);
    } else if (cmd == "release") {
        world.input().pointer_up(world.input().pointer_screen());
        frames(1);
    } else if (cmd == "click") {
        if (!need(1)) return false;
        Node* n = node_at(w[1]);
        if (!n) return false;
        // Worked out once, so the release lands on the same point even if the node moves during
        // the frame between.
        Vec2 at = screen_of(n);
        world.input().pointer_down(at);
        frames(1);
        world.input().pointer_up(at);
        frames(1);
    } else if (cmd == "drag") {
        if (!need(2)) return false;
        Node* a = node_at(w[1]);
        if (!a) return false;
        // Both ends are looked up before the press, so a missing target fails without leaving the
        // pointer down.
        Node* b = node_at(w[2]);
        if (!b) return false;
        Vec2 from = screen_of(a);
        world.input().pointer_down(from);
        frames(1);
        // Ten frames, each going a tenth further from the fixed start to the target's present
        // place: from x 100 to 200, step 3 is at 130 and step 10 on the target. If the target has
        // gone, the pointer returns to the start.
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
        // Rounded to whole frames: 0.5 s gives 30, 0.01 s gives 1, and 0.005 s gives none.
        frames(static_cast<int>(std::llround(s * 60.0)));
    } else if (cmd == "frames") {
        double n;
        if (!need(1)) return false;
        if (!parse_script_number(w[1], n) || n < 0 || std::floor(n) != n) { failure = "expected a number of frames"; return false; }
        frames(static_cast<int>(n));
    } else if (cmd == "call") {
        // No frame is stepped for call, kit, http or page lines, so an effect that needs a step
        // shows only after a later wait or frames line.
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
                // Without a file the body is empty. Binary mode passes the file's bytes on
                // unchanged.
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
    HeadlessPlatform& hp = game_.platform();
    // Rebuilt for each line over the game's live records, while at_ keeps the positions between
    // lines. The values must follow the order of ScriptView's fields.
    ScriptView view{game_.world(),         game_.registry(),          hp.audio(),
                    hp.audio().events(),   hp.kit(),                  hp.web_view(),
                    hp.url_opener().opened(), hp.host_page(),
                    [&hp] { return hp.storage().write_count(); }};
    return expect_line(view, at_, line.words, failure);
}

} // namespace lk
