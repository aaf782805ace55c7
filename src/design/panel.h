#pragma once
// What the designer's side panel says, line by line: the keys, the selected
// node (path, components, behaviours with each setting's value and
// description, its position and scale as the file holds them, whether they
// can be written), its findings, the steps of the room shown, and the last
// save's result. The window draws the lines; this decides them.
#include <string>
#include <vector>

namespace lk {
class BehaviourRegistry;
class Node;
}

namespace lk::design {

class EditLog;
class SceneSource;
struct Diagnosis;

enum class Tone { Heading, Plain, Dim, Error, Warning, Good };

struct PanelLine {
    std::string text;
    Tone tone = Tone::Plain;
    int indent = 0; // levels
};

struct Overlays {
    bool colliders = true; // C
    bool names = false;    // N
    bool steps = true;     // G
};

struct PanelInput {
    const BehaviourRegistry* registry = nullptr;
    const Node* selected = nullptr;
    std::size_t stack_index = 0, stack_size = 0; // the selection's place in the stack under the last click
    const SceneSource* source = nullptr;
    const EditLog* edits = nullptr;
    const Diagnosis* diagnosis = nullptr;
    const Node* place = nullptr; // the room or view shown
    Overlays overlays;
    std::vector<std::string> status; // the last save or reload, as it went
    bool status_ok = true;
};

std::vector<PanelLine> panel_lines(const PanelInput& in);

// Splits a line into pieces of at most `width` characters at spaces (longer words are cut).
std::vector<std::string> wrap_text(const std::string& text, std::size_t width);

} // namespace lk::design
