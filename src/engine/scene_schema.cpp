// The JSON Schema of the scene format, for editors. Generated from the same
// tables the loader reads, so the two cannot drift apart.
#include "engine/scene_loader.h"
#include "engine/scene_tables.h"
#include "platform/registry.h"

namespace lk {

namespace {

json num() { return {{"type", "number"}}; }
json integer() { return {{"type", "integer"}}; }
json boolean() { return {{"type", "boolean"}}; }
json str() { return {{"type", "string"}}; }
// The bounds are lengths of the array: vec(2, 2) takes exactly two numbers, vec(2, 3) takes [x, y]
// or [x, y, z].
json vec(int min, int max) {
    return {{"type", "array"}, {"items", num()}, {"minItems", min}, {"maxItems", max}};
}
json color() { return {{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}}; }
// A closed object: a key outside `props` is refused. The "required" keyword is left out when no
// key is mandatory.
json object(json props, json required = json::array()) {
    json o = {{"type", "object"}, {"properties", std::move(props)}, {"additionalProperties", false}};
    if (!required.empty()) o["required"] = std::move(required);
    return o;
}

// Adds to a schema that is already built, so it has to run after `p` gets its type. A min of 0
// becomes "minimum": 0, or "exclusiveMinimum": 0 when min_exclusive is set, which refuses 0
// itself.
void describe(json& p, std::string_view description, const Range& range) {
    if (!description.empty()) {
        // The type's own hint (a node path, a file) follows the setting's meaning.
        auto hint = p.find("description");
        p["description"] = hint == p.end() ? std::string(description)
                                           : std::string(description) + " (" + hint->get<std::string>() + ")";
    }
    if (range.has_min) p[range.min_exclusive ? "exclusiveMinimum" : "minimum"] = range.min;
    if (range.has_max) p["maximum"] = range.max;
}

// Declared ahead because the two functions call each other: a row of kind object or list holds a
// table, whose rows may hold tables again.
json table_schema(const scene_table::Table& t, const json& behaviours);

json row_schema(const scene_table::Row& r, const json& behaviours) {
    using scene_table::Kind;
    json p;
    switch (r.kind) {
    case Kind::boolean: p = boolean(); break;
    case Kind::integer: p = integer(); break;
    case Kind::number: p = num(); break;
    case Kind::string:
    case Kind::file:
    case Kind::image: p = str(); break;
    case Kind::color: p = color(); break;
    // No pattern here: the string may also be a file path, which the colour pattern would refuse.
    case Kind::color_or_image: p = {{"type", "string"}}; break;
    case Kind::vec2: p = vec(2, 2); break;
    case Kind::vec2or3: p = vec(2, 3); break;
    case Kind::rotation: p = {{"oneOf", json::array({num(), vec(3, 3)})}}; break;
    case Kind::scale: p = {{"oneOf", json::array({num(), vec(2, 3)})}}; break;
    case Kind::choice: {
        json choices = json::array();
        for (auto c : std::span<const std::string_view>(r.choices)) choices.push_back(std::string(c));
        p = {{"enum", choices}};
        break;
    }
    case Kind::call: p = {{"type", "string"}, {"pattern", "^[A-Za-z_0-9]+\\.[A-Za-z_0-9]+$"}}; break;
    // An empty schema object sets no constraint, so every JSON value passes.
    case Kind::any: p = json::object(); break;
    case Kind::format: p = {{"const", std::string(scene_table::kFormatName)}}; break;
    case Kind::numbers_by_name: p = {{"type", "object"}, {"additionalProperties", num()}}; break;
    case Kind::strings_by_name: p = {{"type", "object"}, {"additionalProperties", str()}}; break;
    case Kind::object: p = table_schema(*r.table, behaviours); break;
    case Kind::list: p = {{"type", "array"}, {"items", table_schema(*r.table, behaviours)}}; break;
    // A reference instead of the node's keys in place: nodes hold child nodes, so writing them out
    // would never end.
    case Kind::node: p = {{"$ref", "#/$defs/node"}}; break;
    case Kind::children: p = {{"type", "array"}, {"items", {{"$ref", "#/$defs/node"}}}}; break;
    // The alternatives each require "type" with their own class name as its constant, so the name
    // selects the one that applies.
    case Kind::behaviours: p = {{"type", "array"}, {"items", {{"oneOf", behaviours}}}}; break;
    }
    // Comes after the switch because each case assigns `p` as a whole and would wipe out a
    // description or limit set earlier.
    describe(p, r.description, r.range ? *r.range : Range{});
    // `initial` is JSON text: "[0, 0]" parses to an array, and a string default carries its own
    // quotes. An empty text means no default is written.
    if (!r.initial.empty()) p["default"] = json::parse(std::string_view(r.initial));
    return p;
}

json table_schema(const scene_table::Table& t, const json& behaviours) {
    json props = json::object(), required = json::array();
    for (auto& r : t.rows) {
        props[std::string(r.key)] = row_schema(r, behaviours);
        if (r.required) required.push_back(std::string(r.key));
    }
    return object(std::move(props), std::move(required));
}

} // namespace

json scene_schema(const BehaviourRegistry& registry) {
    json behaviours = json::array();
    for (auto& name : registry.names()) {
        const BehaviourClass* cls = registry.find(name);
        json props = {{"type", {{"const", name}}}};
        // The defaults are read from a newly created instance, so they are the values the class
        // itself starts with.
        std::unique_ptr<Behaviour> fresh = cls->create();
        for (auto& s : cls->settings) {
            if (!s.read || !s.schema) continue; // no schema in a build without the scene tools
            json p = s.schema();
            const Range* range = cls->range_of(s);
            describe(p, s.description, range ? *range : Range{});
            // A setting that writes null gets no "default" entry.
            if (json initial = s.write(*fresh); !initial.is_null()) p["default"] = initial;
            props[s.name] = p;
        }
        // Only "type" is mandatory; a scene may leave out every other setting.
        json b = object(props, json::array({"type"}));
        if (!cls->summary.empty()) b["description"] = cls->summary;
        behaviours.push_back(b);
    }
    json top = table_schema(scene_table::kTop, behaviours);
    // `out` states these two itself; what remains, the properties and the required keys, is merged
    // into it below.
    top.erase("type");
    top.erase("additionalProperties");
    // The node schema is written once under "$defs", the place the "#/$defs/node" references point
    // to.
    json out = {
        {"$schema", "https://json-schema.org/draft/2020-12/schema"},
        {"title", "latchkey scene"},
        {"type", "object"},
        {"additionalProperties", false},
        {"$defs", {{"node", table_schema(scene_table::kNode, behaviours)}}},
    };
    out.update(top);
    return out;
}

} // namespace lk
