#pragma once
// `latchkey save show FILE` and `latchkey save write FILE`.
#include <string>
#include <vector>

namespace lk::cli {

// show: prints the save file as JSON. write: reads that JSON on stdin and
// replaces the file atomically. 0 on success, 1 on a bad file or input, 2 on
// bad usage.
int cmd_save(const std::vector<std::string>& args);

} // namespace lk::cli
