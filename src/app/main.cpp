// latchkey: play, check and script escape-room scenes.
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/cmd_save.h"
#include "app/cmd_shot.h"

namespace {

// Picks the command by its first argument and returns the exit code. args is a copy because the
// command name is erased from it. Help that was asked for goes to stdout with 0; a missing or
// unknown command is reported on stderr with 2.
int run(std::vector<std::string> args) {
    using namespace lk::cli;
    if (args.empty()) {
        std::fputs(top_help().c_str(), stderr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || (args[0] == "help" && args.size() == 1)) {
        std::fputs(top_help().c_str(), stdout);
        return 0;
    }
    // The bare form has returned above, so args[1] exists here.
    if (args[0] == "help") {
        const CommandSpec* c = find_command(args[1]);
        if (!c || args.size() > 2) {
            std::fprintf(stderr, "latchkey: no help for \"%s\"; the commands are in latchkey --help\n", args[1].c_str());
            return 2;
        }
        std::fputs(command_help(*c).c_str(), stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("latchkey %s\n", LK_VERSION);
        return 0;
    }
    std::string cmd = args[0];
    // Commands see only what follows their name: "save show f" reaches cmd_save as "show", "f".
    args.erase(args.begin());
    if (cmd == "new") return cmd_new(args);
    if (cmd == "check") return cmd_check(args);
    if (cmd == "map") return cmd_map(args);
    if (cmd == "autoplay") return cmd_autoplay(args);
    if (cmd == "schema") return cmd_schema(args);
    if (cmd == "play") return cmd_play(args);
    if (cmd == "shot") return cmd_shot(args);
    if (cmd == "save") return cmd_save(args);
    if (cmd == "export") return cmd_export(args);
    if (cmd == "solve") return cmd_solve(args);
    if (!cmd.empty() && cmd[0] == '-') std::fprintf(stderr, "latchkey: unknown option %s\n", cmd.c_str());
    else std::fprintf(stderr, "latchkey: unknown command \"%s\"\n", cmd.c_str());
    std::fputs("Try 'latchkey --help' for the commands and their options.\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Running out of memory ends the command with a message, not an abort.
    try {
        // argv[0], the program's name, is left out. The vector is built inside the try, so running
        // out of memory here is caught too.
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        std::fputs("latchkey: out of memory\n", stderr);
    } catch (const std::length_error&) {
        // A string or vector asked to grow past its maximum size throws length_error, not
        // bad_alloc, so both are caught.
        std::fputs("latchkey: out of memory\n", stderr);
    }
    return 1;
}
