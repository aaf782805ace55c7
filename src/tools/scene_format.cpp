/*
 * Writes a scene tree as text in two layouts: a node under the root gets its own line with its
 * children indented below it, and every other value is squeezed onto one line. format_scene walks
 * the top-level keys and hands the root object to node, which recurses into children and gives the
 * rest to compact. Each appends to the string it is given, and keys come out in the tree's own
 * order because ordered_json keeps insertion order.
 */
#include <cmath>

#include "tools/starter_game.h"

namespace lk::tools {

namespace {

using J = nlohmann::ordered_json;

// One value on one line, with a blank after each ',' and ':'.
void compact(std::string& out, const J& v) {
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            out += J(it.key()).dump();
            out += ": ";
            compact(out, it.value());
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            compact(out, v[i]);
        }
        out += ']';
    } else if (v.is_number_float() && std::isfinite(v.get<double>()) && std::floor(v.get<double>()) == v.get<double>() &&
               std::fabs(v.get<double>()) < 1e15) {
        // Below 1e15 a double holds a whole number exactly and long long has room for it, so the
        // cast loses nothing; 0.5 or 1e20 goes to dump() instead.
        out += J(static_cast<long long>(v.get<double>())).dump(); // 20, not 20.0
    } else {
        out += v.dump();
    }
}

void node(std::string& out, const J& n, const std::string& indent) {
    out += indent + '{';
    bool first = true;
    for (auto it = n.begin(); it != n.end(); ++it) {
        // Held back so that children end the node, wherever the key stands in the object.
        if (it.key() == "children") continue;
        if (!first) out += ", ";
        first = false;
        out += J(it.key()).dump() + ": ";
        compact(out, it.value());
    }
    auto kids = n.find("children");
    // An empty children array, or one that is not an array, leaves no trace in the text.
    if (kids != n.end() && kids->is_array() && !kids->empty()) {
        out += std::string(first ? "" : ", ") + "\"children\": [\n";
        for (std::size_t i = 0; i < kids->size(); ++i) {
            node(out, (*kids)[i], indent + "  ");
            out += i + 1 < kids->size() ? ",\n" : "\n";
        }
        out += indent + "]";
    }
    out += '}';
}

} // namespace

std::string format_scene(const J& scene) {
    std::string out = "{\n";
    bool first = true;
    for (auto it = scene.begin(); it != scene.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += "  " + J(it.key()).dump() + ": ";
        if (it.key() == "root" && it.value().is_object()) {
            std::string body;
            node(body, it.value(), "  ");
            // node() starts with the two-blank indent it was given; dropping it puts the brace
            // right after the key.
            out += body.substr(2);
        } else {
            compact(out, it.value());
        }
    }
    out += "\n}\n";
    return out;
}

} // namespace lk::tools
