// `latchkey export desktop SCENE OUT/`: not built yet.
#include <cstdio>

#include "app/cli.h"

namespace lk::cli {

int cmd_export_desktop(const std::vector<std::string>&) {
    std::fputs("latchkey: export desktop is not built yet\n", stderr);
    return 2;
}

} // namespace lk::cli
