#pragma once
// The search of a game from its first settled frame. States are the moments
// at which the save fields change (see state_key.h); a step into the next
// state is a click, a drag or a puzzle solved, after any number of clicks
// that only change what is open (a room arrow, a zoom view, an inner view).
// Every step is played on a copy of its state's world, so nothing is
// replayed from the start, and states with equal snapshots are merged.
//
// The order is uniform cost: states are expanded cheapest first, the cost
// being the clicks and drags from the start, so the first end page taken is
// reached in the fewest of them. With `first_safe` (the default), a state
// that offers a step which only adds — sets flags, gains items, takes
// nothing away — gets that one step as its only successor: such a step can
// be taken before any other without closing a way, so the end stays in reach
// and only the choices that use something up branch. This is what makes a
// game of many independent rooms searchable in seconds; the solution is
// then short but not proved shortest.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_game.h"
#include "solve/state_key.h"

namespace lk {
class BehaviourRegistry;
}

namespace lk::solve {

struct SearchOptions {
    HeadlessOptions run;                // platform kind and seed of the game searched
    std::size_t max_states = 20'000;    // distinct states kept before the search gives up
    std::size_t max_worlds = 400;       // copies of the world held at once (a few MB each) before it gives up
    bool first_safe = true;             // see above; false searches every choice (fewest actions)
    int view_depth = 32;                // clicks that only change what is open, before a step
    std::size_t aside_actions = 200;    // with first_safe: actions spent on the choices put aside once
                                        // the preferred way ran out short of the end
    // Autoplay lines played once the scene is loaded, before the search: what
    // the kind's platform answers (an ad ready, the portal's files, the host
    // page's domain). They begin the walkthrough; `http` files are looked up
    // in prelude_folder.
    std::string prelude;
    std::string prelude_folder;
};

struct State {
    Snapshot snap;
    int parent = -1;                 // the state the cheapest path here came from
    int cost = 0;                    // clicks and drags from the start
    int steps = 0;                   // steps from the start
    std::string label;               // the step from the parent, its last action
    std::vector<std::string> lines;  // the script lines of that step, waits included
    std::vector<int> next;           // states one step away (merged ones too)
    std::unique_ptr<HeadlessGame> game; // kept until the state is expanded
    bool expanded = false;
    bool aside = false;              // choices of it not yet followed
};

struct SearchResult {
    bool loaded = false;
    std::string error;              // why the game could not be searched at all
    std::vector<State> states;      // states[0] is the start
    int end = -1;                   // the cheapest end state
    bool complete = false;          // every state found was expanded
    bool every_choice = true;       // no step was passed over for one that only adds
    bool first_safe = true;
    std::size_t actions_played = 0; // actions played on copies
    std::size_t refused_copies = 0; // copies a world refused
    std::string first_refusal;
};

SearchResult search(const BehaviourRegistry& registry, const std::string& scene, const SearchOptions& options);

// Plays the options' prelude on a game just loaded; "" or why it failed.
std::string play_prelude(HeadlessGame& game, const SearchOptions& options);

// The states from the start to `to` along the cheapest paths found.
std::vector<int> path_to(const SearchResult& r, int to);

// Clicks and drags among script lines (a drag's scrolling clicks included).
int action_count(const std::vector<std::string>& lines);

} // namespace lk::solve
