#pragma once
// The walkthrough a search found, as an autoplay script: each step's clicks,
// drags and waits as they were played, and an `expect` at each milestone
// (an item collected, a door open, a target done, a puzzle solved, a clue
// seen, the end page).
#include <string>
#include <vector>

#include "solve/search.h"

namespace lk::solve {

// The expectations that hold after a step from `from` to `to`.
std::vector<std::string> milestone_expects(const Snapshot& from, const Snapshot& to);
// The milestones in words: "item 3 collected", "zoom2 solved", ...
std::vector<std::string> milestones(const Snapshot& from, const Snapshot& to);

std::string walkthrough(const SearchResult& r, int end, const std::string& scene_name);

} // namespace lk::solve
