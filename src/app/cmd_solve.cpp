/*
 * Searches a scene for a winning script, replays that script on a new game and can write it to a
 * file. The report is printed whether or not the search won; after a search the exit code is 0
 * only if a win was found, the replay held and a requested file was written. A second entry runs
 * the search with default options and prints its report indented, without a replay.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/cli.h"
#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "solve/solve.h"

namespace lk::cli {

int cmd_solve(const std::vector<std::string>& args) {
    const CommandSpec& spec = *find_command("solve");
    ParsedArgs parsed;
    if (int rc = parse_command(spec, args, parsed, 1, 1); rc >= 0) return rc;
    solve::SearchOptions options;
    std::string error;
    if (!run_options(parsed, options.run, error)) return usage_error(spec, error);
    options.first_safe = !parsed.has("--shortest");
    if (parsed.has("--prelude")) {
        const std::string& path = parsed.values("--prelude")[0];
        // Binary mode hands the text over byte for byte, with no line-ending translation.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "latchkey: cannot read %s\n", path.c_str());
            return 1;
        }
        options.prelude.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        options.prelude_folder = std::filesystem::path(path).parent_path().string();
    }
    if (parsed.has("--max-states")) {
        long long n;
        // Values below 1 are refused before the cast to an unsigned type, where -1 would become
        // the largest size_t.
        if (!to_int(parsed.values("--max-states")[0], n) || n < 1) return usage_error(spec, "--max-states takes a whole number");
        options.max_states = static_cast<std::size_t>(n);
    }
    solve::Outcome o = solve::solve_scene(game_registry(), parsed.positional[0], options);
    std::fputs(o.report.c_str(), stdout);
    if (!o.won) return 1;
    // The walkthrough is played once more on a new game before it is kept.
    if (std::string failed = solve::replay(game_registry(), parsed.positional[0], options, o.script); !failed.empty()) {
        std::fprintf(stderr, "latchkey: the walkthrough found does not play back: %s\n", failed.c_str());
        return 1;
    }
    if (parsed.has("--out")) {
        const std::string& out = parsed.values("--out")[0];
        std::ofstream f(out, std::ios::binary);
        // The stream buffers, so a write error may show only at the flush.
        if (!(f << o.script) || !(f.flush())) {
            std::fprintf(stderr, "latchkey: cannot write %s\n", out.c_str());
            return 1;
        }
        std::printf("walkthrough written to %s (played back: every expectation held)\n", out.c_str());
        // Its `http` lines read their answers beside it, as autoplay does.
        std::vector<ScriptLine> lines;
        std::string ignored;
        // The parse result is dropped: these lines serve only the notes below, and the walkthrough
        // is already written.
        parse_script(options.prelude, lines, ignored);
        const std::filesystem::path beside = std::filesystem::path(out).parent_path();
        // The size test comes first because words[3], the answer's file name, exists only with
        // four words or more.
        for (const ScriptLine& l : lines)
            if (l.words.size() > 3 && l.words[0] == "http" && !std::filesystem::exists(beside / l.words[3]))
                std::printf("note: %s is not beside the walkthrough; autoplay looks for it there\n", l.words[3].c_str());
    }
    return 0;
}

int check_solve(const std::string& scene) {
    solve::Outcome o = solve::solve_scene(game_registry(), scene);
    std::string text = o.report;
    // Indented under the check's own findings.
    std::printf("solve:\n");
    std::string line;
    for (char c : text) {
        // The comma makes printing and clearing one statement, so the else still belongs to this
        // if.
        if (c == '\n') std::printf("  %s\n", line.c_str()), line.clear();
        else line += c;
    }
    return o.won ? 0 : 1;
}

} // namespace lk::cli
