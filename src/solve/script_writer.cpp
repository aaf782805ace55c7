/*
 * Turns a path the search found into an autoplay script by comparing the snapshots on either side
 * of each step. walkthrough copies the recorded lines of each state, takes the words for the
 * heading above them from milestones and the checks below them from milestone_expects. Both find
 * new flags through each_new_flag, so a row added to kWords reaches the headings and the checks
 * alike. Nothing is played here.
 */
#include "solve/script_writer.h"

#include <algorithm>

namespace lk::solve {

namespace {

struct FlagWords {
    int array;       // index into kFlagNames
    const char* what; // "item %d collected"
};
// The flags that mark a milestone, in the order the script checks them.
const FlagWords kWords[] = {{1, "obj%d collected"}, {3, "door%d open"}, {0, "target %d done"},
                            {2, "zoom%d solved"},   {4, "clue %d seen"}};

// The pattern must contain "%d", since the result of find is used unchecked. With "zoom%d solved"
// and 2, at is 4 and the parts join to "zoom2 solved".
std::string fill(const char* f, int k) {
    std::string s = f;
    auto at = s.find("%d");
    return s.substr(0, at) + std::to_string(k) + s.substr(at + 2);
}

template <class Fn>
void each_new_flag(const Snapshot& from, const Snapshot& to, Fn fn) {
    for (const auto& w : kWords) {
        const auto& a = flags(from.save, w.array);
        const auto& b = flags(to.save, w.array);
        // Only a change from false to true counts; a cleared flag is passed over. b is read at the
        // indexes of a, so it must be at least as long.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!a[i] && b[i]) fn(w, static_cast<int>(i));
    }
}

std::string list(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
    return s;
}

} // namespace

std::vector<std::string> milestone_expects(const Snapshot& from, const Snapshot& to, EndCheck end) {
    std::vector<std::string> out;
    // A step that ends the game returns here, so flags, items or a background changed by the same
    // step get no check.
    if (to.ended) {
        out.push_back("expect state Inventory_Script.game_end true");
        if (end == EndCheck::AnyKind) out.push_back("expect inactive inventory");
        else if (!to.page.empty()) out.push_back("expect active " + to.page);
        return out;
    }
    each_new_flag(from, to, [&](const FlagWords& w, int i) {
        out.push_back(std::string("expect state ") + kFlagNames[w.array] + "[" + std::to_string(i) + "] true");
    });
    if (items_held(from.save) != items_held(to.save))
        out.push_back("expect state inv_arr " + list(to.save.inv_arr.items()));
    if (from.current_bg != to.current_bg) out.push_back("expect state current_bg " + std::to_string(to.current_bg));
    return out;
}

std::vector<std::string> milestones(const Snapshot& from, const Snapshot& to) {
    std::vector<std::string> out;
    if (to.ended) return {"the end page"};
    each_new_flag(from, to, [&](const FlagWords& w, int i) { out.push_back(fill(w.what, i)); });
    // Each match is erased from has, so duplicates are counted: with 3,3 before and 3 after, the
    // second 3 finds nothing and is reported as used up. Gained items are not reported here.
    std::vector<int> had = items_held(from.save), has = items_held(to.save);
    for (int k : had) {
        auto it = std::find(has.begin(), has.end(), k);
        if (it == has.end()) out.push_back("item " + std::to_string(k) + " used up");
        else has.erase(it);
    }
    return out;
}

std::string walkthrough(const SearchResult& r, int end, const std::string& scene_name, const std::string& prelude,
                        EndCheck end_check) {
    // end must be the index of a state: for -1 the path is empty and path.size() - 1 below would
    // wrap around. The path includes the start, so three states make 2 steps.
    std::vector<int> path = path_to(r, end);
    int clicks = 0, drags = 0;
    for (int s : path)
        for (const auto& l : r.states[static_cast<size_t>(s)].lines) {
            if (l.rfind("click ", 0) == 0) ++clicks;
            if (l.rfind("drag ", 0) == 0) ++drags;
        }
    std::string out = "# " + scene_name + " from the title screen to the end page, found by latchkey solve:\n# " +
                      std::to_string(path.size() - 1) + " steps, " + std::to_string(clicks) + " clicks and " +
                      std::to_string(drags) + " drags. Every puzzle answer is in here; spoilers.\n";
    if (!prelude.empty()) {
        out += "\n# The prelude the search began with.\n" + prelude;
        if (prelude.back() != '\n') out += "\n";
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        const State& s = r.states[static_cast<size_t>(path[i])];
        if (i == 0) {
            out += "\n# The title screen.\n";
        } else {
            const State& p = r.states[static_cast<size_t>(path[i - 1])];
            auto words = milestones(p.snap, s.snap);
            std::string said;
            for (const auto& w : words) said += (said.empty() ? "" : ", ") + w;
            out += "\n# " + std::to_string(i) + ". " + s.label + (said.empty() ? "" : ": " + said) + "\n";
        }
        for (const auto& l : s.lines) out += l + "\n";
        // The start has no step before it to compare with, so checks begin at the second state,
        // after the lines that bring them about.
        if (i > 0)
            for (const auto& e : milestone_expects(r.states[static_cast<size_t>(path[i - 1])].snap, s.snap, end_check))
                out += e + "\n";
    }
    return out;
}

} // namespace lk::solve
