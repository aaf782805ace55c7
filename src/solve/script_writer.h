#pragma once
// The walkthrough a search found, as an autoplay script: each step's clicks,
// drags and waits as they were played, and an `expect` at each milestone
// (an item collected, a door open, a target done, a puzzle solved, a clue
// seen, the end page).
#include <string>
#include <vector>

#include "solve/search.h"

namespace lk::solve {

// How the walkthrough checks the end page: by the page of the kind searched,
// or by what every kind's end page does (the game's panel gone), for a
// walkthrough played on each kind with that kind's own ending after it.
enum class EndCheck { PageOfKind, AnyKind };

// The expectations that hold after a step from `from` to `to`.
std::vector<std::string> milestone_expects(const Snapshot& from, const Snapshot& to,
                                           EndCheck end = EndCheck::PageOfKind);
// The milestones in words: "item 3 collected", "zoom2 solved", ...
std::vector<std::string> milestones(const Snapshot& from, const Snapshot& to);

// The prelude (autoplay lines the search played first) opens the script.
std::string walkthrough(const SearchResult& r, int end, const std::string& scene_name, const std::string& prelude = "",
                        EndCheck end_check = EndCheck::PageOfKind);

} // namespace lk::solve
