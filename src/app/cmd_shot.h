#pragma once
#include <string>
#include <vector>

namespace lk::cli {

// latchkey shot SCENE [--script SCRIPT] OUT.png [run options]
int cmd_shot(const std::vector<std::string>& args);

} // namespace lk::cli
