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

const char* kUsage =
    "latchkey " LK_VERSION " - point-and-click escape-room games\n"
    "\n"
    "usage:\n"
    "  latchkey play [SCENE] [--as desktop|android|web] [--save-dir DIR] [--seed N]\n"
    "  latchkey check SCENE\n"
    "  latchkey autoplay SCENE SCRIPT [--as desktop|android|web] [--save-dir DIR] [--seed N] [--screen W H]\n"
    "  latchkey shot SCENE [--script SCRIPT] OUT.png [--as desktop|android|web] [--seed N] [--screen W H]\n"
    "  latchkey save show FILE | latchkey save write FILE < STATE.json\n"
    "  latchkey schema\n"
    "  latchkey --help | --version\n"
    "\n"
    "SCENE is a scene folder (holding scene.json) or its scene.json.\n"
    "play      shows the scene in a window (default: the demo game); Escape is the back key\n"
    "check     lists every fault of the scene with its location; exit 1 when any\n"
    "autoplay  runs a script on the headless back end and prints the game's log;\n"
    "          exit 1 naming the script line when an expectation fails\n"
    "shot      renders a frame (after the script, if any) to a PNG image, without a window\n"
    "save      prints a save file as JSON, or writes one from JSON\n"
    "schema    prints the JSON Schema of the scene format\n";

int run(std::vector<std::string> args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::printf("latchkey %s\n", LK_VERSION);
        return 0;
    }
    std::string cmd = args[0];
    args.erase(args.begin());
    if (cmd == "check") return lk::cli::cmd_check(args);
    if (cmd == "autoplay") return lk::cli::cmd_autoplay(args);
    if (cmd == "schema") return lk::cli::cmd_schema(args);
    if (cmd == "play") return lk::cli::cmd_play(args);
    if (cmd == "shot") return lk::cli::cmd_shot(args);
    if (cmd == "save") return lk::cli::cmd_save(args);
    std::fprintf(stderr, "latchkey: unknown command \"%s\"\n\n%s", cmd.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Running out of memory ends the command with a message, not an abort.
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        std::fputs("latchkey: out of memory\n", stderr);
    } catch (const std::length_error&) {
        std::fputs("latchkey: out of memory\n", stderr);
    }
    return 1;
}
