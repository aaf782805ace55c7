#pragma once
// Writing a new game's files into a folder of its own: only into a folder
// that does not exist yet or is empty, and never through a link.
#include <string>
#include <vector>

#include "tools/starter_game.h"

namespace lk::tools {

// Why `dir` cannot take a new game, or "" when it can: it must be missing
// or an empty folder, and not a link.
std::string refuse_new_folder(const std::string& dir);

// Creates `dir` (and its missing parents) and writes every file below it,
// making its folders. Each name is created afresh without following links
// (a file or link already there fails the write). False with `error` on
// the first failure; what was written before it stays.
bool write_new_folder(const std::string& dir, const std::vector<StarterFile>& files, std::string& error);

} // namespace lk::tools
