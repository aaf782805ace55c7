#pragma once
// How a setting's value is read from scene JSON, written back (for tools and
// autoplay expectations) and described in the JSON Schema. One codec per C++
// type, so the loader, `check` and the schema can never disagree.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/table_fn.h"
#include "platform/texture.h"

namespace lk {

using nlohmann::json;

// Where values are read: the loader (errors with locations, references
// resolved after the tree is built) or run-time callers (autoplay, bindings).
class ReadContext {
public:
    virtual ~ReadContext() = default;
    virtual void error(const std::string& message) = 0;
    // Element or member below the value being read, for error locations.
    virtual void enter(const std::string& key) = 0;
    virtual void leave() = 0;
    // Resolves a node path from the root, now or once the tree is complete.
    // `what` names the expected kind for the error ("node", "BoxCollider"...);
    // `accept` returns false when the node lacks what is needed.
    virtual void resolve_node(const std::string& path, const std::string& what,
                              std::function<bool(Node*)> accept) = 0;
    virtual TextureRef load_texture(const std::string& path) = 0;
    // A file the scene names (sound clips, fonts): its full path, or "" after an error.
    virtual std::string resolve_file(const std::string& path) = 0;
};

class Tween;

// Old node -> copy, for references inside a cloned subtree or a copied world.
struct CloneMap {
    std::unordered_map<const Node*, Node*> nodes;
    std::unordered_map<const Component*, Component*> components;
    // A copy of a whole world (World::copy): there a reference the map does
    // not hold points at nothing of the copy (a node destroyed since), so it
    // becomes null; in a cloned subtree it stays where it points.
    bool whole_world = false;
    std::unordered_map<const Tween*, std::shared_ptr<Tween>> tweens; // world copies only
};

template <class T, class Enable = void>
struct Codec;

inline std::string json_kind(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a number";
    }
}

template <>
struct Codec<bool> {
    static bool read(const json& j, bool& out, ReadContext& ctx) {
        if (!j.is_boolean()) { ctx.error("expected true or false, found " + json_kind(j)); return false; }
        out = j.get<bool>();
        return true;
    }
    static json write(bool v) { return v; }
    static json schema() { return {{"type", "boolean"}}; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool read(const json& j, T& out, ReadContext& ctx) {
        if (j.is_number_integer()) {
            auto v = j.get<std::int64_t>();
            if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                ctx.error("number out of range"); return false;
            }
            if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
                ctx.error("number out of range"); return false;
            }
            out = static_cast<T>(v);
            return true;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (std::floor(d) == d && std::fabs(d) < 2147483648.0) { out = static_cast<T>(d); return true; }
        }
        ctx.error("expected a whole number, found " + (j.is_number() ? std::string("a fraction") : json_kind(j)));
        return false;
    }
    static json write(T v) { return v; }
    static json schema() { return {{"type", "integer"}}; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool read(const json& j, T& out, ReadContext& ctx) {
        if (!j.is_number()) { ctx.error("expected a number, found " + json_kind(j)); return false; }
        out = static_cast<T>(j.get<double>());
        return true;
    }
    static json write(T v) { return static_cast<double>(v); }
    static json schema() { return {{"type", "number"}}; }
};

template <>
struct Codec<std::string> {
    static bool read(const json& j, std::string& out, ReadContext& ctx) {
        if (!j.is_string()) { ctx.error("expected a string, found " + json_kind(j)); return false; }
        out = j.get<std::string>();
        return true;
    }
    static json write(const std::string& v) { return v; }
    static json schema() { return {{"type", "string"}}; }
};

namespace detail {
inline bool read_floats(const json& j, float* out, size_t min_n, size_t max_n, ReadContext& ctx) {
    if (!j.is_array() || j.size() < min_n || j.size() > max_n) {
        ctx.error("expected an array of " + std::to_string(min_n) +
                  (min_n == max_n ? "" : " or " + std::to_string(max_n)) + " numbers");
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.enter(std::to_string(i));
            ctx.error("expected a number, found " + json_kind(j[i]));
            ctx.leave();
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}
} // namespace detail

template <>
struct Codec<Vec2> {
    static bool read(const json& j, Vec2& out, ReadContext& ctx) {
        float v[2] = {0, 0};
        if (!detail::read_floats(j, v, 2, 2, ctx)) return false;
        out = {v[0], v[1]};
        return true;
    }
    static json write(Vec2 v) { return json::array({v.x, v.y}); }
    static json schema() { return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 2}}; }
};

template <>
struct Codec<Vec3> {
    static bool read(const json& j, Vec3& out, ReadContext& ctx) {
        float v[3] = {0, 0, 0};
        if (!detail::read_floats(j, v, 2, 3, ctx)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    static json write(Vec3 v) { return json::array({v.x, v.y, v.z}); }
    static json schema() { return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 3}}; }
};

// A node, named by its path from the root ("." is the root).
template <>
struct Codec<Node*> {
    static bool read(const json& j, Node*& out, ReadContext& ctx) {
        if (j.is_null()) { out = nullptr; return true; }
        if (!j.is_string()) { ctx.error("expected a node path, found " + json_kind(j)); return false; }
        Node** slot = &out;
        ctx.resolve_node(j.get<std::string>(), "node", [slot](Node* n) { *slot = n; return true; });
        return true;
    }
    static json write(const Node* n) { return n ? json(n->path().empty() ? "." : n->path()) : json(); }
    static json schema() { return {{"type", {"string", "null"}}, {"description", "node path from the root"}}; }
    static void remap(Node*& n, const CloneMap& m) {
        if (auto it = m.nodes.find(n); it != m.nodes.end()) n = it->second;
        else if (m.whole_world) n = nullptr;
    }
};

namespace detail {
// Reads a node path for a slot that `fill` sets from the node, false when
// the node lacks what the slot needs; one reader serves every kind of slot.
inline bool read_node_slot(const json& j, void* slot, bool (*fill)(void* slot, Node* n), const std::string& what,
                           ReadContext& ctx) {
    if (!j.is_string()) { ctx.error("expected a node path, found " + json_kind(j)); return false; }
    ctx.resolve_node(j.get<std::string>(), what, [slot, fill](Node* n) { return fill(slot, n); });
    return true;
}
} // namespace detail

// A component or behaviour, named by the path of the node that carries it.
template <class T>
struct Codec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool read(const json& j, T*& out, ReadContext& ctx) {
        if (j.is_null()) { out = nullptr; return true; }
        return detail::read_node_slot(j, &out, &fill, component_name(), ctx);
    }
    static bool fill(void* slot, Node* n) {
        T*& out = *static_cast<T**>(slot);
        out = n ? n->get<T>() : nullptr;
        return out != nullptr;
    }
    static json write(const T* c) {
        if (!c || !c->node()) return nullptr;
        return c->node()->path().empty() ? "." : c->node()->path();
    }
    static json schema() { return {{"type", {"string", "null"}}, {"description", "path of a node with " + component_name()}}; }
    static void remap(T*& c, const CloneMap& m) {
        if (auto it = m.components.find(c); it != m.components.end()) c = static_cast<T*>(it->second);
        else if (m.whole_world) c = nullptr;
    }
    static std::string component_name() {
        if constexpr (requires { T::kClassName; }) return std::string(T::kClassName);
        else { T probe; return std::string(probe.type_name()); }
    }
};

// A behaviour named through an interface its class implements, so that a
// layer below the class can hold it (`kBehaviourClass` names the class).
template <class I>
struct Codec<I*, std::enable_if_t<!std::is_base_of_v<Component, I> && requires { I::kBehaviourClass; }>> {
    static bool read(const json& j, I*& out, ReadContext& ctx) {
        if (j.is_null()) { out = nullptr; return true; }
        return detail::read_node_slot(j, &out, &fill, I::kBehaviourClass, ctx);
    }
    static bool fill(void* slot, Node* n) {
        I*& out = *static_cast<I**>(slot);
        out = n ? n->get<I>() : nullptr;
        return out != nullptr;
    }
    static_assert(std::is_base_of_v<ComponentInterface, I>);
    static json write(const I* c) {
        const Component* comp = c ? c->component() : nullptr;
        if (!comp || !comp->node()) return nullptr;
        return comp->node()->path().empty() ? "." : comp->node()->path();
    }
    static json schema() {
        return {{"type", {"string", "null"}}, {"description", std::string("path of a node with ") + I::kBehaviourClass}};
    }
    static void remap(I*& c, const CloneMap& m) {
        if (!c) return;
        if (auto it = m.components.find(c->component()); it != m.components.end()) c = Node::as<I>(it->second);
    }
};

template <>
struct Codec<TextureRef> {
    static bool read(const json& j, TextureRef& out, ReadContext& ctx) {
        if (j.is_null()) { out = nullptr; return true; }
        if (!j.is_string()) { ctx.error("expected an image path, found " + json_kind(j)); return false; }
        out = ctx.load_texture(j.get<std::string>());
        return out != nullptr;
    }
    static json write(const TextureRef& t) { return t ? json(t->source) : json(); }
    static json schema() { return {{"type", {"string", "null"}}, {"description", "image file, relative to the scene"}}; }
};

template <class T>
struct Codec<std::vector<T>> {
    static bool read(const json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) { ctx.error("expected an array, found " + json_kind(j)); return false; }
        out.assign(j.size(), T{});
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.enter(std::to_string(i));
            ok = Codec<T>::read(j[i], out[i], ctx) && ok;
            ctx.leave();
        }
        return ok;
    }
    static json write(const std::vector<T>& v) {
        json a = json::array();
        for (auto& e : v) a.push_back(Codec<T>::write(e));
        return a;
    }
    static json schema() { return {{"type", "array"}, {"items", Codec<T>::schema()}}; }
    static void remap(std::vector<T>& v, const CloneMap& m) {
        if constexpr (requires(T& t) { Codec<T>::remap(t, m); })
            for (auto& e : v) Codec<T>::remap(e, m);
    }
};

template <class T, size_t N>
struct Codec<std::array<T, N>> {
    static bool read(const json& j, std::array<T, N>& out, ReadContext& ctx) {
        if (!j.is_array() || j.size() > N) {
            ctx.error("expected an array of at most " + std::to_string(N) + " elements");
            return false;
        }
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.enter(std::to_string(i));
            ok = Codec<T>::read(j[i], out[i], ctx) && ok;
            ctx.leave();
        }
        return ok;
    }
    static json write(const std::array<T, N>& v) {
        json a = json::array();
        for (auto& e : v) a.push_back(Codec<T>::write(e));
        return a;
    }
    static json schema() { return {{"type", "array"}, {"items", Codec<T>::schema()}, {"maxItems", N}}; }
};

// A file of the scene (a sound clip, a font), relative to the scene folder.
struct FilePath {
    std::string path;     // as written in the scene
    std::string resolved; // full path once loaded
};

template <>
struct Codec<FilePath> {
    static bool read(const json& j, FilePath& out, ReadContext& ctx) {
        if (!j.is_string()) { ctx.error("expected a file path, found " + json_kind(j)); return false; }
        out.path = j.get<std::string>();
        out.resolved = ctx.resolve_file(out.path);
        return !out.resolved.empty();
    }
    static json write(const FilePath& f) { return f.path; }
    static json schema() { return {{"type", "string"}, {"description", "file, relative to the scene"}}; }
};

// Records (a struct read as an object by field name) describe their fields
// once with `describe`: `static void describe(RecordFields<Sound>& f) { f("name", &Sound::name); }`.
template <class R>
class RecordFields {
public:
    struct Field {
        std::string name;
        TableFn<bool(R&, const json&, ReadContext&)> read;
        TableFn<json(const R&)> write;
        TableFn<json()> schema;
    };
    template <class V>
    void operator()(const char* name, V R::*member) {
        fields.push_back({name,
                          [member](R& r, const json& j, ReadContext& ctx) { return Codec<V>::read(j, r.*member, ctx); },
                          [member](const R& r) { return Codec<V>::write(r.*member); },
                          [] { return Codec<V>::schema(); }});
    }
    std::vector<Field> fields;
};

template <class R>
struct Codec<R, std::void_t<decltype(R::describe(std::declval<RecordFields<R>&>()))>> {
    static const RecordFields<R>& fields() {
        static const RecordFields<R> f = [] { RecordFields<R> r; R::describe(r); return r; }();
        return f;
    }
    static bool read(const json& j, R& out, ReadContext& ctx) {
        if (!j.is_object()) { ctx.error("expected an object, found " + json_kind(j)); return false; }
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const typename RecordFields<R>::Field* f = nullptr;
            for (auto& cand : fields().fields)
                if (cand.name == it.key()) f = &cand;
            ctx.enter(it.key());
            if (!f) { ctx.error("unknown field \"" + it.key() + "\""); ok = false; }
            else ok = f->read(out, it.value(), ctx) && ok;
            ctx.leave();
        }
        return ok;
    }
    static json write(const R& r) {
        json o = json::object();
        for (auto& f : fields().fields) o[f.name] = f.write(r);
        return o;
    }
    static json schema() {
        json props = json::object();
        for (auto& f : fields().fields) props[f.name] = f.schema();
        return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
    }
};

// Enumerations read from their names: specialise EnumNames<E> with a list.
template <class E>
struct EnumNames;

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool read(const json& j, E& out, ReadContext& ctx) {
        if (j.is_string())
            for (auto& [name, value] : EnumNames<E>::list)
                if (j.get<std::string>() == name) { out = value; return true; }
        std::string all;
        for (auto& [name, value] : EnumNames<E>::list) all += (all.empty() ? "" : ", ") + std::string(name);
        ctx.error("expected one of " + all);
        return false;
    }
    static json write(E v) {
        for (auto& [name, value] : EnumNames<E>::list)
            if (value == v) return name;
        return nullptr;
    }
    static json schema() {
        json names = json::array();
        for (auto& [name, value] : EnumNames<E>::list) names.push_back(name);
        return {{"enum", names}};
    }
};

} // namespace lk
