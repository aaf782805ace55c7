#pragma once
// The scene file's text beside the tree loaded from it: for each node, where
// its object, its name and its position and scale values are written, and
// whether it was written at all (a node made by a `repeat` shares its
// template's text; one made while the game runs has none). Position and
// scale changes are written back by replacing only those values' text.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "design/json_spans.h"
#include "platform/math.h"

namespace lk {
class Node;
}

namespace lk::design {

enum class Field { Position, Scale };
const char* field_key(Field f); // "position", "scale"

struct NodeSource {
    int object = -1;       // the node's object span
    bool from_repeat = false;
    int repeat_line = 0;   // where the repeat is written
};

// A value to write for one node.
struct WriteValue {
    const Node* node = nullptr;
    Field field = Field::Position;
    Vec3 value{};
    // The exact text to write instead of a formatted one (the file's first
    // text of this value, so that moving a node back restores its bytes);
    // `absent` says the key was not written then, and is taken out again.
    std::optional<std::string> text;
    bool absent = false;
};

class SceneSource {
public:
    // Walks the text beside a tree just loaded from it (before the game
    // adds nodes of its own). False when the text is no scene the tree came from.
    bool build(std::string text, const Node& root);

    const std::string& text() const { return text_; }
    const NodeSource* find(const Node* n) const;
    // Why the field of a node cannot be written, or "" when it can.
    std::string refusal(const Node* n, Field f) const;
    // The value the file holds (0, 0, 0 and 1, 1, 1 when absent), and whether it is written.
    Vec3 value(const Node* n, Field f, bool* written = nullptr) const;
    // The value's exact text; nullopt when the key is absent.
    std::optional<std::string> value_text(const Node* n, Field f) const;
    int line_of(std::size_t offset) const;

    // The file's text with those values written; `refused` gets a line for
    // each value that cannot be written, and those are left as they are.
    std::string write(const std::vector<WriteValue>& values, std::vector<std::string>* refused = nullptr) const;

private:
    bool walk(int object, const Node& node, bool from_repeat, int repeat_line);
    int value_span(const Node* n, Field f) const;

    std::string text_;
    JsonSpans spans_;
    std::unordered_map<const Node*, NodeSource> nodes_;
};

// A number as a designer writes it: whole numbers without a point, others
// with up to six significant digits.
std::string format_number(float v);

// The whole file as it is on disk; false when it cannot be read.
bool read_text(const std::string& file, std::string& out);

} // namespace lk::design
