#pragma once
// What each behaviour of a scene needs and gives on the way from the title
// to the end page, as its class declares it (`ClassBuilder::plan`). The game
// graph of `latchkey check` and `latchkey map` is built from these steps.
#include <compare>
#include <string>
#include <vector>

namespace lk {

class Node;

namespace plan {

// A piece of progress that steps give and need.
enum class FactKind {
    Room,  // "Bg<n>" shown
    Zoom,  // zoom view n open
    Inner, // inner view n open
    Item,  // item n in the inventory
    Seen,  // seen_arr[n]
    Hit,   // hit_arr[n]
    Code,  // code_arr[n]: the puzzle of zoom view n solved
    Door,  // door_arr[n]
    Done,  // the target at `node` completed
    End,   // the end sequence runs
    Shown, // the node at `node`, hidden until something reveals it, shows
    RootZoomTouch, // the root's Zoom_Touch names a hotspot: no step gives it, the scene does or not
};

struct Fact {
    FactKind kind = FactKind::Room;
    int n = 0;
    const Node* node = nullptr; // Done and Shown only

    auto operator<=>(const Fact&) const = default;

    static Fact room(int n) { return {FactKind::Room, n}; }
    static Fact zoom(int n) { return {FactKind::Zoom, n}; }
    static Fact inner(int n) { return {FactKind::Inner, n}; }
    static Fact item(int n) { return {FactKind::Item, n}; }
    static Fact seen(int n) { return {FactKind::Seen, n}; }
    static Fact hit(int n) { return {FactKind::Hit, n}; }
    static Fact code(int n) { return {FactKind::Code, n}; }
    static Fact door(int n) { return {FactKind::Door, n}; }
    static Fact done(const Node* target) { return {FactKind::Done, 0, target}; }
    static Fact end() { return {FactKind::End}; }
    static Fact shown(const Node* n) { return {FactKind::Shown, 0, n}; }
};

// The verbs of a puzzle dependency chart.
enum class StepKind { Start, Go, Open, See, Collect, Use, Solve, End };

struct Step {
    StepKind kind = StepKind::Open;
    const Node* node = nullptr; // where the player acts; its place (room, view, what shows it) is needed too
    std::string label;          // short, in the designer's words: "collect item 7"
    std::vector<Fact> needs;
    std::vector<Fact> gives;
    std::vector<int> uses_up; // items gone from the inventory after it
    bool at_node = true;      // false: the step needs no place (the title, a view opened from an item)
    bool optional = false;    // a way in the scene need not use: needs nothing gives are no fault
};

// A finding a class notes while it declares its steps.
struct Note {
    const Node* node = nullptr;
    std::string message;
    bool error = true;
};

// What the classes of a scene declare, gathered over the tree.
class Builder {
public:
    Step& step(StepKind kind, const Node* node, std::string label) {
        steps.push_back({kind, node, std::move(label), {}, {}, {}, true, false});
        return steps.back();
    }
    // `node` is hidden until `when` holds (a door's open look, a solved hotspot's "object").
    void reveal(const Node* node, Fact when) {
        if (node) reveals.push_back({node, when});
    }
    void note(const Node* node, std::string message, bool error = true) {
        notes.push_back({node, std::move(message), error});
    }

    struct Reveal {
        const Node* node;
        Fact when;
    };
    std::vector<Step> steps;
    std::vector<Reveal> reveals;
    std::vector<Note> notes;
};

} // namespace plan
} // namespace lk
