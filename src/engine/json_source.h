#pragma once
// A JSON reader that remembers where each value and each object key starts in
// the text, so that a fault found later in a value can be reported as
// file:line:column. Lines and columns are 1-based; a column counts the bytes
// of its line (a UTF-8 byte order mark at the start is not counted).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lk {

struct SourcePos {
    int line = 0; // 0 = unknown
    int column = 0;
};

struct JsonError {
    SourcePos pos;
    std::string message;
};

class JsonDoc {
public:
    nlohmann::json value;

    // Position where the value at this JSON pointer starts ("" is the document, "/root/children/0/name").
    // Unknown pointers give the position of the nearest known ancestor.
    SourcePos pos(const nlohmann::json::json_pointer& ptr) const;
    // Position of the KEY of an object member (for "unknown key" errors); falls back to pos().
    SourcePos key_pos(const nlohmann::json::json_pointer& member) const;
    // False for a document read by parse_json (every position unknown).
    bool has_positions() const { return !nodes_.empty(); }

private:
    friend class JsonDocBuilder;

    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    enum class Kind : std::uint8_t { scalar, array, object };

    // One per value, in document order; positions are byte offsets into the text.
    // The positions describe the text as parsed: they do not follow later edits of `value`.
    struct Node {
        std::uint32_t at = 0;          // where the value starts
        std::uint32_t key_at = kNone;  // where its key starts, for an object member
        std::uint32_t key_begin = 0;   // its key in keys_
        std::uint32_t key_size = 0;
        std::uint32_t first = 0;       // its children in links_; an object's sorted by key
        std::uint32_t count = 0;
        Kind kind = Kind::scalar;
    };

    // The deepest node the pointer reaches, and whether it reached all of the pointer.
    const Node* find(const nlohmann::json::json_pointer& ptr, bool& complete) const;
    SourcePos to_pos(std::uint32_t offset) const;

    std::vector<Node> nodes_;               // nodes_[0] is the document
    std::vector<std::uint32_t> links_;      // child node indexes, grouped by parent
    std::string keys_;                      // member keys, end to end
    std::vector<std::uint32_t> line_starts_;
};

// Parses text. On failure returns std::nullopt and fills err with position and a readable message
// (e.g. "syntax error while parsing object - unexpected string literal; expected ',' or '}'",
// "duplicate key \"name\"", "nesting deeper than 256 levels"). Never throws.
// Containers nested more than max_depth deep are refused; an outermost array or object is level 1.
std::optional<JsonDoc> parse_json_with_positions(std::string_view text, JsonError& err, int max_depth = 256);

// The same value, accepted and refused exactly as parse_json_with_positions
// does, without recording positions (no table of them to build). On failure
// returns std::nullopt and no message: parse again with positions to say why.
std::optional<JsonDoc> parse_json(std::string_view text, int max_depth = 256);

// Reads a file and parses it; an unreadable file is an error with pos {0,0}.
std::optional<JsonDoc> load_json_file(const std::string& path, JsonError& err, int max_depth = 256);

} // namespace lk
