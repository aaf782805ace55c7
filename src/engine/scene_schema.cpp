// The JSON Schema of the scene format, for editors. Generated from the same
// tables the loader reads, so the two cannot drift apart.
#include "engine/scene_loader.h"
#include "platform/registry.h"

namespace lk {

namespace {

json num() { return {{"type", "number"}}; }
json integer() { return {{"type", "integer"}}; }
json boolean() { return {{"type", "boolean"}}; }
json str(const char* description = nullptr) {
    json s = {{"type", "string"}};
    if (description) s["description"] = description;
    return s;
}
json vec(int min, int max) {
    return {{"type", "array"}, {"items", num()}, {"minItems", min}, {"maxItems", max}};
}
json color() { return {{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}}; }
json object(json props, json required = json::array()) {
    json o = {{"type", "object"}, {"properties", std::move(props)}, {"additionalProperties", false}};
    if (!required.empty()) o["required"] = std::move(required);
    return o;
}

} // namespace

json scene_schema(const BehaviourRegistry& registry) {
    json behaviours = json::array();
    for (auto& name : registry.names()) {
        const BehaviourClass* cls = registry.find(name);
        json props = {{"type", {{"const", name}}}};
        std::unique_ptr<Behaviour> fresh = cls->create();
        for (auto& s : cls->settings) {
            if (!s.read || !s.schema) continue; // no schema in a build without the scene tools
            json p = s.schema();
            if (json initial = s.write(*fresh); !initial.is_null()) p["default"] = initial;
            props[s.name] = p;
        }
        json b = object(props, json::array({"type"}));
        if (!cls->summary.empty()) b["description"] = cls->summary;
        behaviours.push_back(b);
    }
    json clip_entry = object({{"at", num()}, {"duration", num()}, {"scale", vec(2, 3)}, {"position", vec(2, 3)},
                              {"rotation", num()}, {"alpha", num()}});
    json node = object(
        {
            {"name", str()},
            {"active", boolean()},
            {"tag", str()},
            {"position", vec(2, 3)},
            {"rotation", {{"oneOf", json::array({num(), vec(3, 3)})}}},
            {"scale", {{"oneOf", json::array({num(), vec(2, 3)})}}},
            {"sprite", object({{"image", str("PNG file, relative to the scene")},
                               {"optional", boolean()},
                               {"color", color()},
                               {"size", vec(2, 2)},
                               {"pixels_per_unit", num()},
                               {"pivot", vec(2, 2)},
                               {"order", integer()},
                               {"enabled", boolean()},
                               {"material", {{"type", "object"}, {"additionalProperties", num()}}}})},
            {"collider", object({{"size", vec(2, 2)}, {"offset", vec(2, 2)}, {"trigger", boolean()}, {"enabled", boolean()}})},
            {"body", boolean()},
            {"text", object({{"value", str()}, {"size", num()}, {"color", color()},
                             {"align", {{"enum", json::array({"left", "center", "right"})}}},
                             {"box", vec(2, 2)}, {"font", str()}, {"order", integer()}})},
            {"raw_image", object({{"size", vec(2, 2)}, {"order", integer()}, {"color", color()}})},
            {"rect", object({{"size", vec(2, 2)}})},
            {"button", object({{"interactable", boolean()},
                               {"on_click", {{"type", "array"},
                                             {"items", object({{"node", str("node path from the root")},
                                                               {"call", {{"type", "string"}, {"pattern", "^[A-Za-z_0-9]+\\.[A-Za-z_0-9]+$"}}},
                                                               {"arg", json::object()}},
                                                              json::array({"call"}))}}}})},
            {"input_field", object({{"text", str()}})},
            {"particles", object({{"count", integer()}, {"lifetime", num()}, {"speed", num()}, {"start_size", num()},
                                  {"color", color()}, {"order", integer()}})},
            {"animation", object({{"clip", {{"type", "array"}, {"items", clip_entry}}}})},
            {"sound", object({{"clip", str()}, {"volume", num()}, {"pitch", num()}, {"loop", boolean()},
                              {"play_on_awake", boolean()}})},
            {"web_view", object({{"size", vec(2, 2)}})},
            {"behaviours", {{"type", "array"}, {"items", {{"oneOf", behaviours}}}}},
            {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/node"}}}}},
            {"repeat", object({{"from", integer()}, {"to", integer()}}, json::array({"from", "to"}))},
        },
        json::array({"name"}));
    json game = object({{"app_id", str()}, {"design_size", vec(2, 2)},
                        {"hosts", {{"type", "object"}, {"additionalProperties", str()}}}});
    return {
        {"$schema", "https://json-schema.org/draft/2020-12/schema"},
        {"title", "latchkey scene"},
        {"type", "object"},
        {"properties", {{"format", {{"const", "latchkey-scene-1"}}}, {"game", game}, {"root", {{"$ref", "#/$defs/node"}}}}},
        {"required", json::array({"format", "root"})},
        {"additionalProperties", false},
        {"$defs", {{"node", node}}},
    };
}

} // namespace lk
