#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/cli.h"
#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "plan/chart.h"
#include "plan/winnability.h"

extern char** environ;

namespace lk::cli {

namespace {

bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Runs Graphviz's dot on `text`, writing `out` in `format`; "" when it worked.
std::string run_dot(const std::string& text, const std::string& format, const std::string& out) {
    int in[2];
    if (pipe(in) != 0) return std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    const std::string type = "-T" + format;
    std::vector<char*> argv{const_cast<char*>("dot"), const_cast<char*>(type.c_str()), const_cast<char*>("-o"),
                            const_cast<char*>(out.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "dot", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    if (rc != 0) {
        close(in[1]);
        return rc == ENOENT ? "Graphviz's dot program is not installed (Debian package graphviz); OUT.dot needs no Graphviz"
                            : std::strerror(rc);
    }
    for (size_t done = 0; done < text.size();) {
        ssize_t w = write(in[1], text.data() + done, text.size() - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "dot could not draw the chart";
    return "";
}

} // namespace

int cmd_map(const std::vector<std::string>& args) {
    ParsedArgs parsed;
    if (int rc = parse_command(*find_command("map"), args, parsed, 2, 2); rc >= 0) return rc;
    const std::string& out = parsed.positional[1];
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
    plan::Chart chart = plan::make_chart(graph, plan::winnability(graph, root));
    const GameSettings& game = result.scene->game;
    std::string title = !game.title.empty() ? game.title : !game.app_id.empty() ? game.app_id : result.scene->file;
    std::string text = plan::to_dot(graph, chart, title);
    if (format == "dot") {
        std::ofstream f(out, std::ios::binary);
        if (!(f << text)) {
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
