#pragma once
// The table of behaviour classes: for each class its factory, its scene
// settings (name, type, initial value), its class-wide fields, its public
// operations by name. The scene
// loader, `latchkey check`, autoplay and the JSON Schema all read it.
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/behaviour.h"
#include "platform/codec.h"
#include "platform/copy_option.h"
#include "platform/state.h"

#ifndef LK_SCENE_TOOLS
#define LK_SCENE_TOOLS 1
#endif

namespace lk {

class World;

// Whether the registry keeps the scene checks and the schema of settings
// (`latchkey check`, `latchkey schema`); a build without them drops their code.
inline constexpr bool kSceneTools = LK_SCENE_TOOLS;
// Whether the registry copies behaviours for a copy of a running world is
// kWorldCopy (platform/copy_option.h); a build without it drops the code.

struct SettingInfo {
    std::string name;
    // Made only when the schema is written; the default is `write` of a new object.
    json (*schema)() = nullptr;
    std::function<bool(Behaviour&, const json&, ReadContext&)> read;
    std::function<json(const Behaviour&)> write;
    std::function<void(Behaviour&, const CloneMap&)> remap; // empty when the type holds no references
};

// A class-wide field: a member of the class's part of a world's state.
struct ClassFieldInfo {
    std::string name;
    std::function<json(StateStore&)> get;
    std::function<bool(StateStore&, const json&, ReadContext&)> set;
};

struct OperationInfo {
    std::string name;
    // Reads the argument with a run-time context; arguments that do not fit are errors.
    std::function<void(Behaviour&, const json& arg, ReadContext& ctx)> run;
    bool takes_arg = false;
};

// What `latchkey check` reports about a scene: a fault the game would meet at run time.
struct Finding {
    const Node* node = nullptr;
    std::string message;
};
using Findings = std::vector<Finding>;

struct BehaviourClass {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<SettingInfo> settings;
    std::vector<ClassFieldInfo> class_fields;
    std::map<std::string, OperationInfo, std::less<>> operations;
    // Checks one behaviour of this class in a loaded, not yet started scene.
    std::function<void(const Behaviour&, Findings&)> check;
    std::string summary;
    // For a copy of a running world (`World::copy`), null in a build without
    // it. `copy` makes an exact copy of a behaviour (its copy constructor);
    // `resume_copy` runs on the copy once the whole world is copied (a class
    // says so with `void resume_copy(const T& original, const CloneMap&)`):
    // what its copy constructor leaves out is taken from the original,
    // references that are no setting follow the map, and ties to the
    // platform are made with the copy's services. `copy_refusal` (a class's
    // `std::string copy_refusal() const`) names what cannot be copied now.
    // Both are found only when public.
    std::unique_ptr<Behaviour> (*copy)(const Behaviour&) = nullptr;
    void (*resume_copy)(Behaviour& copy, const Behaviour& original, const CloneMap& map) = nullptr;
    std::string (*copy_refusal)(const Behaviour&) = nullptr;

    const SettingInfo* setting(std::string_view n) const {
        for (auto& s : settings)
            if (s.name == n) return &s;
        return nullptr;
    }
    const ClassFieldInfo* class_field(std::string_view n) const {
        for (auto& f : class_fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const OperationInfo* operation(std::string_view n) const {
        auto it = operations.find(n);
        return it == operations.end() ? nullptr : &it->second;
    }
};

namespace detail {
template <class T>
using bare = std::remove_cv_t<std::remove_reference_t<T>>;
}

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(BehaviourClass& c) : c_(c) {}

    // A scene setting backed by a field; its initial value is what a fresh
    // object of the class holds.
    template <class V>
    ClassBuilder& setting(const char* name, V T::*member) {
        SettingInfo s;
        s.name = name;
        if constexpr (kSceneTools) s.schema = &Codec<V>::schema;
        s.read = [member](Behaviour& b, const json& j, ReadContext& ctx) {
            return Codec<V>::read(j, static_cast<T&>(b).*member, ctx);
        };
        s.write = [member](const Behaviour& b) { return Codec<V>::write(static_cast<const T&>(b).*member); };
        if constexpr (requires(V& v, const CloneMap& m) { Codec<V>::remap(v, m); })
            s.remap = [member](Behaviour& b, const CloneMap& m) { Codec<V>::remap(static_cast<T&>(b).*member, m); };
        c_.settings.push_back(std::move(s));
        return *this;
    }

    // A field that tools may read but the scene does not set.
    template <class V>
    ClassBuilder& field(const char* name, V T::*member) {
        setting(name, member);
        c_.settings.back().read = nullptr;
        return *this;
    }

    // A class-wide field, readable and settable by name: a member of the
    // part S of the world's state (by default the struct that declares it).
    template <class Part = void, class V, class Owner>
    ClassBuilder& class_field(const char* name, V Owner::*member) {
        using S = std::conditional_t<std::is_void_v<Part>, Owner, Part>;
        c_.class_fields.push_back(
            {name, [member](StateStore& st) { return Codec<V>::write(st.get<S>().*member); },
             [member](StateStore& st, const json& j, ReadContext& ctx) { return Codec<V>::read(j, st.get<S>().*member, ctx); }});
        return *this;
    }

    template <class R>
    ClassBuilder& op(const char* name, R (T::*fn)()) {
        c_.operations[name] = {name, [fn](Behaviour& b, const json&, ReadContext&) { (static_cast<T&>(b).*fn)(); }, false};
        return *this;
    }

    template <class R, class A>
    ClassBuilder& op(const char* name, R (T::*fn)(A)) {
        c_.operations[name] = {name,
                               [fn](Behaviour& b, const json& arg, ReadContext& ctx) {
                                   detail::bare<A> value{};
                                   if (!Codec<detail::bare<A>>::read(arg, value, ctx)) return;
                                   (static_cast<T&>(b).*fn)(value);
                               },
                               true};
        return *this;
    }

    // An operation that reads its argument itself (several values as an array).
    ClassBuilder& op_with(const char* name, std::function<void(T&, const json&, ReadContext&)> fn) {
        c_.operations[name] = {name,
                               [fn = std::move(fn)](Behaviour& b, const json& arg, ReadContext& ctx) {
                                   fn(static_cast<T&>(b), arg, ctx);
                               },
                               true};
        return *this;
    }

    template <class F>
    ClassBuilder& check(F fn) {
        if constexpr (kSceneTools)
            c_.check = [fn = std::move(fn)](const Behaviour& b, Findings& out) { fn(static_cast<const T&>(b), out); };
        return *this;
    }

    ClassBuilder& summary(std::string text) {
        c_.summary = std::move(text);
        return *this;
    }

private:
    BehaviourClass& c_;
};

class BehaviourRegistry {
public:
    template <class T>
    ClassBuilder<T> add() {
        auto c = std::make_unique<BehaviourClass>();
        c->name = std::string(T::kClassName);
        c->create = [] { return std::make_unique<T>(); };
        if constexpr (kWorldCopy) {
            c->copy = [](const Behaviour& b) -> std::unique_ptr<Behaviour> {
                return std::make_unique<T>(static_cast<const T&>(b));
            };
            if constexpr (requires(T& t, const T& o, const CloneMap& m) { t.resume_copy(o, m); })
                c->resume_copy = [](Behaviour& copy, const Behaviour& original, const CloneMap& m) {
                    static_cast<T&>(copy).resume_copy(static_cast<const T&>(original), m);
                };
            if constexpr (requires(const T& t) { { t.copy_refusal() } -> std::convertible_to<std::string>; })
                c->copy_refusal = [](const Behaviour& b) -> std::string { return static_cast<const T&>(b).copy_refusal(); };
        }
        BehaviourClass& ref = *c;
        classes_[c->name] = std::move(c);
        return ClassBuilder<T>(ref);
    }

    const BehaviourClass* find(std::string_view name) const {
        auto it = classes_.find(name);
        return it == classes_.end() ? nullptr : it->second.get();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& [n, c] : classes_) out.push_back(n);
        return out;
    }
    // Checks that look at the whole scene rather than one behaviour.
    template <class F>
    void add_scene_check(F fn) {
        if constexpr (kSceneTools) scene_checks_.emplace_back(std::move(fn));
    }
    const std::vector<std::function<void(const Node&, Findings&)>>& scene_checks() const { return scene_checks_; }

private:
    std::map<std::string, std::unique_ptr<BehaviourClass>, std::less<>> classes_;
    std::vector<std::function<void(const Node&, Findings&)>> scene_checks_;
};

// Whether any node of the tree carries a behaviour of that class.
bool tree_has_behaviour(const Node& root, std::string_view class_name);

// Runs every check of the registry over a loaded scene tree.
Findings check_scene(const BehaviourRegistry& reg, const Node& root);

// Points the references of a cloned behaviour at the copies.
void remap_references(const BehaviourRegistry& reg, Behaviour& b, const CloneMap& map);

} // namespace lk
