/*
 * Draws a scene's game graph, together with what the winnability check finds in it, as a chart in
 * a file. The scene is loaded, made into a graph, then a chart, then dot text; that text is
 * written as it is for .dot, or laid out by Graphviz for .svg and .png.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/cli.h"
#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "plan/chart.h"
#include "plan/winnability.h"
#include "tools/run_program.h"

namespace lk::cli {

namespace {

// Tests the length first, because the unsigned subtraction would wrap for a string shorter than
// the tail.
bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A file that cannot be opened leaves the stream failed, so the one result covers opening and
// inserting.
bool write_text(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    return static_cast<bool>(f << text);
}

// Lays the chart out with Graphviz's dot into `out`; "" when it worked. The
// dot text goes in a file of its own beside `out`, removed afterwards.
std::string run_dot(const std::string& text, const std::string& format, const std::string& out) {
    // Absolute, so a name starting with '-' is never read as an option.
    const std::string input = std::filesystem::absolute(out + ".dot-input").string();
    if (!write_text(input, text)) return "cannot write " + input;
    std::string output, error;
    // The output name is joined to -o in one word, so a name that starts with '-' still reads as
    // its value.
    bool ok = tools::run_program({"dot", "-T" + format, "-o" + out, input}, output, error);
    // Removed before the result is looked at, so a failed layout leaves no input file behind
    // either.
    std::remove(input.c_str());
    if (ok) return "";
    // This matches the start of run_program's error text; if that wording changes, the hint about
    // installing Graphviz is lost.
    if (error.rfind("cannot run dot", 0) == 0)
        return "Graphviz's dot program is not installed (Debian package graphviz); OUT.dot needs no Graphviz";
    return error;
}

} // namespace

int cmd_map(const std::vector<std::string>& args) {
    ParsedArgs parsed;
    if (int rc = parse_command(*find_command("map"), args, parsed, 2, 2); rc >= 0) return rc;
    const std::string& out = parsed.positional[1];
    // The ending picks the format, which is also the word given to dot's -T. An unknown ending
    // leaves it empty and is refused with 2 before the scene is loaded.
    std::string format = ends_with(out, ".svg") ? "svg" : ends_with(out, ".png") ? "png" : ends_with(out, ".dot") ? "dot" : "";
    if (format.empty()) {
        std::fprintf(stderr, "latchkey: %s: the chart is written as .svg, .png or .dot\n", out.c_str());
        return 2;
    }
    const BehaviourRegistry& reg = game_registry();
    auto result = load_scene(parsed.positional[0], reg);
    if (!result.ok()) {
        for (auto& e : result.errors) std::printf("%s\n", e.format().c_str());
        return 1;
    }
    const Node& root = *result.scene->root;
    plan::GameGraph graph = plan::build_game_graph(reg, root);
    // The same graph feeds the winnability check and the chart, so the findings refer to the graph
    // that is drawn.
    plan::Chart chart = plan::make_chart(graph, plan::winnability(graph, root));
    const GameSettings& game = result.scene->game;
    // The first that is not empty wins: the title, then the app id, then the scene's file.
    std::string title = !game.title.empty() ? game.title : !game.app_id.empty() ? game.app_id : result.scene->file;
    std::string text = plan::to_dot(graph, chart, title);
    if (format == "dot") {
        if (!write_text(out, text)) {
            std::fprintf(stderr, "latchkey: cannot write %s\n", out.c_str());
            return 1;
        }
    } else if (std::string why = run_dot(text, format, out); !why.empty()) {
        std::fprintf(stderr, "latchkey: %s\n", why.c_str());
        return 1;
    }
    std::printf("%s: %s\n", out.c_str(), plan::figures_line(chart).c_str());
    return 0;
}

} // namespace lk::cli
