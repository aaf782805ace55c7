#pragma once
// Starts a program directly (no shell, looked up in PATH) and waits for it.
#include <string>
#include <vector>

namespace lk::tools {

// Runs argv and collects its standard output. False with `error` when it
// cannot start or does not exit with 0 (its standard error then in `error`).
bool run_program(const std::vector<std::string>& argv, std::string& output, std::string& error);

} // namespace lk::tools
