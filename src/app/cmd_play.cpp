#include <cstdio>

#include "app/cli.h"

namespace lk::cli {

// The windowed player is a separate back end; until it is part of the
// build, point at what works without a window.
int cmd_play(const std::vector<std::string>&) {
    std::fprintf(stderr,
                 "latchkey: this build has no window back end.\n"
                 "  Run a scene with a script instead:  latchkey autoplay SCENE SCRIPT\n"
                 "  Check a scene for faults:           latchkey check SCENE\n");
    return 2;
}

} // namespace lk::cli
