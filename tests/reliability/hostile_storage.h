#pragma once
// Helpers for playing on storage that fights back: a short play-through that
// reports what went wrong as text, and a way to run code where the save
// folder's permissions really hold (as root, in a child process that has
// become an ordinary user).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lk::test {

// Starts the items_panel test scene on `save_dir`, checks that the title
// screen comes up, starts a new game and collects an object into the
// inventory. Error lines starting with one of `allowed_errors` are fine;
// returns "" when everything held, else what did not.
std::string play_a_little(const std::string& save_dir, const std::vector<std::string>& allowed_errors);

struct Unprivileged {
    bool skipped = false; // permissions cannot be made to hold here
    int exit_code = 0;
    std::string output;   // what `fn` returned
};

// Runs fn in a child process in which `read_only_dir` (mode 0555) cannot be
// written: as root the child first turns into the user "nobody" (65534).
Unprivileged run_unprivileged(const std::filesystem::path& read_only_dir, const std::function<std::string()>& fn);

} // namespace lk::test
