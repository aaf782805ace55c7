/*
 * Ties live nodes to their objects in the scene text and rewrites single values there. build
 * parses the text and walks it beside the node tree, filling a map from node address to span
 * index; value, value_text and refusal look through that map, and write turns waiting values into
 * byte edits on a copy. The spans fit only the text in text_ and the map only the tree it was
 * built from, so a changed text or a reloaded tree needs build again.
 */
#include "design/scene_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/node.h"

namespace lk::design {

const char* field_key(Field f) { return f == Field::Position ? "position" : "scale"; }

// Whole numbers under ten million print without a point, 12 and not 12.0; the rest get six
// significant digits, so 1234.567 gives 1234.57. The bound also keeps the cast to long long in
// range.
std::string format_number(float v) {
    if (v == 0) return "0"; // no "-0"
    if (std::abs(v) < 1e7f && v == std::round(v)) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
    return buf;
}

bool SceneSource::build(std::string text, const Node& root) {
    text_ = std::move(text);
    nodes_.clear();
    if (!spans_.parse(text_)) return false;
    int r = spans_.member(spans_.root(), "root");
    return r >= 0 && walk(r, root, false, 0);
}

// The loader builds one node per element of "children", and a repeat's
// copies in a row, so the two trees are walked side by side.
bool SceneSource::walk(int object, const Node& node, bool from_repeat, int repeat_line) {
    if (spans_.at(object).kind != JsonSpan::Object) return false;
    // The copies of a repeat all map to the same object, which is why refusal turns them away.
    nodes_[&node] = {object, from_repeat, repeat_line};
    int children = spans_.member(object, "children");
    if (children < 0) return true;
    int k = 0;
    for (int element : spans_.at(children).children) {
        int repeat = spans_.member(element, "repeat");
        int copies = 1;
        bool rep = from_repeat;
        int rep_line = repeat_line;
        if (repeat >= 0) {
            double from = 0, to = 0;
            if (!spans_.number(spans_.member(repeat, "from"), text_, from) ||
                !spans_.number(spans_.member(repeat, "to"), text_, to))
                return false;
            // Both ends count: from 1 to 3 makes 3 copies.
            copies = static_cast<int>(to - from) + 1;
            rep = true;
            // In nested repeats the outermost one's line is kept.
            if (!from_repeat) rep_line = line_of(spans_.at(element).begin);
        }
        for (int c = 0; c < copies; ++c, ++k) {
            // More elements than nodes means the trees do not match. Nodes left over are no
            // failure; they stay out of the map, and refusal reports them.
            if (k >= node.child_count()) return false;
            if (!walk(element, *node.child(k), rep, rep_line)) return false;
        }
    }
    return true;
}

const NodeSource* SceneSource::find(const Node* n) const {
    auto it = nodes_.find(n);
    return it == nodes_.end() ? nullptr : &it->second;
}

int SceneSource::line_of(std::size_t offset) const {
    return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(
                                                                             std::min(offset, text_.size())), '\n'));
}

// Empty means write may go ahead. write then counts on what was checked here: the node is in the
// map, and a missing key has a name to follow.
std::string SceneSource::refusal(const Node* n, Field f) const {
    const NodeSource* s = find(n);
    if (!s) return "made while the game runs, so not in scene.json";
    if (s->from_repeat)
        return std::string("its ") + field_key(f) + " comes from the repeat at line " + std::to_string(s->repeat_line) +
               ", which every copy shares: edit it there";
    int span = value_span(n, f);
    if (span >= 0 && spans_.at(span).kind == JsonSpan::Object) return "its value is no number list";
    if (span < 0 && spans_.member(s->object, "name") < 0) return "it has no name to write the key after";
    return "";
}

int SceneSource::value_span(const Node* n, Field f) const {
    const NodeSource* s = find(n);
    return s ? spans_.member(s->object, field_key(f)) : -1;
}

// Starts from the default and overwrites what the text gives: [5, 6] is 5, 6, 0 as a position and
// 5, 6, 1 as a scale. A single number fills all three axes.
Vec3 SceneSource::value(const Node* n, Field f, bool* written) const {
    Vec3 v = f == Field::Position ? Vec3{0, 0, 0} : Vec3{1, 1, 1};
    int span = value_span(n, f);
    if (written) *written = span >= 0;
    if (span < 0) return v;
    const JsonSpan& s = spans_.at(span);
    double d = 0;
    if (s.kind == JsonSpan::Scalar && spans_.number(span, text_, d)) {
        float x = static_cast<float>(d);
        return {x, x, x};
    }
    float* out[3] = {&v.x, &v.y, &v.z};
    for (std::size_t i = 0; i < s.children.size() && i < 3; ++i)
        if (spans_.number(s.children[i], text_, d)) *out[i] = static_cast<float>(d);
    return v;
}

std::optional<std::string> SceneSource::value_text(const Node* n, Field f) const {
    int span = value_span(n, f);
    if (span < 0) return std::nullopt;
    return text_.substr(spans_.at(span).begin, spans_.at(span).end - spans_.at(span).begin);
}

// Collects edits as offsets into the unchanged text_, then applies them to a copy. The cases for a
// value run from taking its key out, through giving its first text back and changing its numbers,
// to adding the key.
std::string SceneSource::write(const std::vector<WriteValue>& values, std::vector<std::string>* refused) const {
    struct Edit {
        std::size_t begin, end;
        std::string text;
    };
    std::vector<Edit> edits;
    for (const WriteValue& w : values) {
        std::string why = refusal(w.node, w.field);
        if (!why.empty()) {
            if (refused) refused->push_back(w.node->path() + ": " + why);
            continue;
        }
        const NodeSource& s = *find(w.node);
        int span = value_span(w.node, w.field);
        int name = spans_.member(s.object, "name");
        float now[3] = {w.value.x, w.value.y, w.value.z};
        if (span >= 0) {
            const JsonSpan& v = spans_.at(span);
            if (w.absent) {
                // Taken out again: from the end of the name to the end of this value,
                // when the key follows the name, as written by this tool.
                if (name >= 0 && text_.compare(spans_.at(name).end, 1, ",") == 0 &&
                    spans_.member(s.object, field_key(w.field)) == span) {
                    // In "name": "a", "position": [1, 2], "x": 3 the cut from after "a" to after ]
                    // leaves "name": "a", "x": 3. Another key in between would be cut too, so then
                    // nothing is removed.
                    std::size_t after_name = spans_.at(name).end;
                    std::string between = text_.substr(after_name, v.key_begin - after_name);
                    if (between.find_first_not_of(", \t\r\n") == std::string::npos)
                        edits.push_back({after_name, v.end, ""});
                }
                continue;
            }
            if (w.text) {
                edits.push_back({v.begin, v.end, *w.text});
                continue;
            }
            if (v.kind == JsonSpan::Scalar) {
                if (value(w.node, w.field) == w.value) continue;
                // One number for all axes: it stays one while they stay equal.
                if (w.value.x == w.value.y)
                    edits.push_back({v.begin, v.end, format_number(w.value.x)});
                else
                    edits.push_back({v.begin, v.end, "[" + format_number(w.value.x) + ", " + format_number(w.value.y) + "]"});
                continue;
            }
            // Only the numbers that changed are written; separators stay.
            Vec3 was = value(w.node, w.field);
            float old[3] = {was.x, was.y, was.z};
            // With x moved to 12, [10.0, 20.0] becomes [12, 20.0].
            for (std::size_t i = 0; i < v.children.size() && i < 3; ++i)
                if (old[i] != now[i]) {
                    const JsonSpan& e = spans_.at(v.children[i]);
                    edits.push_back({e.begin, e.end, format_number(now[i])});
                }
            continue;
        }
        // With no key this is the default, so a value equal to it needs no key.
        Vec3 initial = value(w.node, w.field);
        if (w.absent || initial == w.value) continue;
        // A new key after the name, spaced as the name is.
        const JsonSpan& nm = spans_.at(name);
        std::string colon = text_.substr(nm.key_end, nm.begin - nm.key_end);
        std::string gap = " ";
        const JsonSpan& obj = spans_.at(s.object);
        std::size_t next = std::string::npos;
        for (std::size_t i = 0; i + 1 < obj.children.size(); ++i)
            if (obj.children[i] == name) next = spans_.at(obj.children[i + 1]).key_begin;
        if (next != std::string::npos) {
            std::size_t comma = text_.find(',', nm.end);
            // The space between the name's comma and the next key, such as a line break and
            // indent, is repeated before the new key.
            if (comma != std::string::npos && comma < next) gap = text_.substr(comma + 1, next - comma - 1);
        }
        // A zero z of a position is left out, and so is a scale's z; value() reads them back as 0
        // and 1.
        std::string list = "[" + format_number(now[0]) + ", " + format_number(now[1]) +
                           (w.field == Field::Position && now[2] != 0 ? ", " + format_number(now[2]) : "") + "]";
        // An empty range, so this inserts: a comma that followed the name now follows the new
        // list.
        edits.push_back({nm.end, nm.end, "," + gap + "\"" + field_key(w.field) + "\"" + colon + list});
    }
    // Last first, so a change of length leaves the offsets of the edits still to be made valid.
    // Two new keys of one node share an offset, and as each brings its own comma either order will
    // do.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
    std::string out = text_;
    for (const Edit& e : edits) out.replace(e.begin, e.end - e.begin, e.text);
    return out;
}

bool read_text(const std::string& file, std::string& out) {
    // Binary, so that line ends reach the text as the file has them.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

} // namespace lk::design
