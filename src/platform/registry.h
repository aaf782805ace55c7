#pragma once
// The table of behaviour classes: for each class its factory, its scene
// settings (name, type, initial value), its class-wide fields, its public
// operations by name. The scene
// loader, `latchkey check`, autoplay and the JSON Schema all read it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/behaviour.h"
#include "platform/codec.h"
#include "platform/state.h"

#ifndef LK_SCENE_TOOLS
#define LK_SCENE_TOOLS 1
#endif

namespace lk {

class World;

// Whether the registry keeps the scene checks and the schema of settings
// (`latchkey check`, `latchkey schema`); a build without them drops their code.
inline constexpr bool kSceneTools = LK_SCENE_TOOLS;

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

// Points in a class's life at which it runs work that other subsystems add
// to its entry (`ClassBuilder::hook`); the class runs them itself.
enum class ClassHook { Start, Enable, Disable };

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

    // What a service adds: an operation run by a function.
    void add_operation(const char* name, void (*run)(Behaviour&, const json&, ReadContext&), bool takes_arg);
};

// What ClassBuilder::hook adds to the registry (declared below).
class BehaviourRegistry;
void add_class_hook(BehaviourRegistry& reg, const BehaviourClass& c, ClassHook when, void (*run)(Behaviour&));

namespace detail {
template <class T>
using bare = std::remove_cv_t<std::remove_reference_t<T>>;
}

template <class T>
class ClassBuilder {
public:
    ClassBuilder(BehaviourRegistry& reg, BehaviourClass& c) : reg_(reg), c_(c) {}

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

    // An operation of a service, a function that takes the behaviour it runs
    // on (and the argument): op<&fn>(name) for `void fn(T&)` or `void fn(T&, A)`.
    template <auto Fn>
    ClassBuilder& op(const char* name) {
        c_.add_operation(name, &run_function<Fn>, !std::is_invocable_v<decltype(Fn), T&>);
        return *this;
    }

    // Work the class runs at `when`, in the order the hooks were added:
    // hook<&fn>(when) for `void fn(T&)`.
    template <auto Fn>
    ClassBuilder& hook(ClassHook when) {
        add_class_hook(reg_, c_, when, [](Behaviour& b) { Fn(static_cast<T&>(b)); });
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
    template <class>
    struct arg_of;
    template <class R, class A>
    struct arg_of<R (*)(T&, A)> {
        using type = detail::bare<A>;
    };
    template <auto Fn>
    static void run_function(Behaviour& b, const json& arg, ReadContext& ctx) {
        if constexpr (std::is_invocable_v<decltype(Fn), T&>) {
            Fn(static_cast<T&>(b));
        } else {
            typename arg_of<decltype(Fn)>::type value{};
            if (!Codec<decltype(value)>::read(arg, value, ctx)) return;
            Fn(static_cast<T&>(b), value);
        }
    }

    BehaviourRegistry& reg_;
    BehaviourClass& c_;
};

class BehaviourRegistry {
public:
    template <class T>
    ClassBuilder<T> add() {
        auto c = std::make_unique<BehaviourClass>();
        c->name = std::string(T::kClassName);
        c->create = [] { return std::make_unique<T>(); };
        BehaviourClass& ref = *c;
        classes_[c->name] = std::move(c);
        return ClassBuilder<T>(*this, ref);
    }

    // The entry of a class added before, for the operations and hooks that
    // another subsystem adds to it when it registers.
    template <class T>
    ClassBuilder<T> extend() {
        return ClassBuilder<T>(*this, entry(T::kClassName));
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

    // Runs the hooks that other subsystems added to the class at `when`.
    void run_hooks(std::string_view class_name, ClassHook when, Behaviour& b) const;

private:
    friend void add_class_hook(BehaviourRegistry&, const BehaviourClass&, ClassHook, void (*)(Behaviour&));
    BehaviourClass& entry(std::string_view name); // a class added before

    struct Hook {
        const BehaviourClass* cls;
        ClassHook when;
        void (*run)(Behaviour&);
    };

    std::map<std::string, std::unique_ptr<BehaviourClass>, std::less<>> classes_;
    std::vector<Hook> hooks_; // in the order they were added
    std::vector<std::function<void(const Node&, Findings&)>> scene_checks_;
};

// Whether any node of the tree carries a behaviour of that class.
bool tree_has_behaviour(const Node& root, std::string_view class_name);

// Runs every check of the registry over a loaded scene tree.
Findings check_scene(const BehaviourRegistry& reg, const Node& root);

// Points the references of a cloned behaviour at the copies.
void remap_references(const BehaviourRegistry& reg, Behaviour& b, const CloneMap& map);

} // namespace lk
