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
#include "platform/game_plan.h"
#include "platform/state.h"
#include "platform/table_fn.h"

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

// A value only the scene tools read: a setting's description, the schema's
// view of a key. A build without the tools keeps an empty type instead, which
// takes the value at compile time and reads as the type's empty value, so
// the build holds neither the value nor code that stores it.
template <class T>
struct Dropped {
    constexpr Dropped() = default;
    template <class U>
        requires std::is_convertible_v<const U&, T>
    consteval Dropped(const U&) {}
    constexpr operator T() const { return T{}; }
    constexpr bool empty() const { return true; }
};
template <class T>
using ToolOnly = std::conditional_t<kSceneTools, T, Dropped<T>>;
using ToolText = ToolOnly<std::string_view>;

// A closed or half-open interval a number must lie in.
struct Range {
    double min = 0, max = 0;
    bool has_min = false, has_max = false, min_exclusive = false;

    constexpr bool any() const { return has_min || has_max; }
    constexpr bool holds(double v) const {
        if (has_min && (min_exclusive ? !(v > min) : !(v >= min))) return false;
        return !(has_max && !(v <= max));
    }
    // How the loader and `check` word a value outside it.
    std::string message() const;
};
constexpr Range above(double min) { return {min, 0, true, false, true}; }
constexpr Range between(double min, double max) { return {min, max, true, true, false}; }

struct SettingInfo {
    std::string name;
    [[no_unique_address]] ToolText description; // one line, shown by editors on hover
    // Made only when the schema is written; the default is `write` of a new object.
    json (*schema)() = nullptr;
    TableFn<bool(Behaviour&, const json&, ReadContext&)> read;
    TableFn<json(const Behaviour&)> write;
    TableFn<void(Behaviour&, const CloneMap&)> remap; // empty when the type holds no references
};

// A class-wide field: a member of the class's part of a world's state.
struct ClassFieldInfo {
    std::string name;
    TableFn<json(StateStore&)> get;
    TableFn<bool(StateStore&, const json&, ReadContext&)> set;
};

struct OperationInfo {
    std::string name;
    // Reads the argument with a run-time context; arguments that do not fit are errors.
    TableFn<void(Behaviour&, const json& arg, ReadContext& ctx)> run;
    bool takes_arg = false;
};

// Points in a class's life at which it runs work that other subsystems add
// to its entry (`ClassBuilder::hook`); the class runs them itself.
// Points of a class's life where other subsystems add work; Copy runs in a
// copy of a running world, after its state is in place.
enum class ClassHook { Start, Enable, Disable, Copy };

// What `latchkey check` reports about a scene. An error is a fault the game
// would meet at run time and stops `play`; a warning is likely a mistake
// (a sound missing from the table, a likely dead end) and does not.
enum class Severity { Error, Warning };
struct Finding {
    const Node* node = nullptr;
    std::string message;
    Severity severity = Severity::Error;
};
using Findings = std::vector<Finding>;

struct BehaviourClass {
    std::string name;
    TableFn<std::unique_ptr<Behaviour>()> create;
    std::vector<SettingInfo> settings;
    std::vector<ClassFieldInfo> class_fields;
    std::map<std::string, OperationInfo, std::less<>> operations;
    // The ranges of the few number settings that have one, by setting index.
    std::vector<std::pair<std::size_t, Range>> setting_ranges;
    // Checks one behaviour of this class in a loaded, not yet started scene.
    std::function<void(const Behaviour&, Findings&)> check;
    // A check that proves by search, for `latchkey check` only: `play` skips it.
    std::function<void(const Behaviour&, Findings&)> proof;
    // Declares what one behaviour of this class needs and gives on the way
    // to the end page (platform/game_plan.h); empty for classes outside it.
    std::function<void(const Behaviour&, plan::Builder&)> plan;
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
    // The range the loader holds a setting to; null when it has none.
    const Range* range_of(const SettingInfo& s) const {
        for (auto& [i, r] : setting_ranges)
            if (&settings[i] == &s) return &r;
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

// A setting's readers.
template <class T, class V>
struct ReadSetting {
    V T::*member;
    bool operator()(Behaviour& b, const json& j, ReadContext& ctx) const {
        return Codec<V>::read(j, static_cast<T&>(b).*member, ctx);
    }
};
template <class T, class V>
struct WriteSetting {
    V T::*member;
    json operator()(const Behaviour& b) const { return Codec<V>::write(static_cast<const T&>(b).*member); }
};
template <class T, class V>
struct RemapSetting {
    V T::*member;
    void operator()(Behaviour& b, const CloneMap& m) const { Codec<V>::remap(static_cast<T&>(b).*member, m); }
};
} // namespace detail

template <class T>
class ClassBuilder {
public:
    ClassBuilder(BehaviourRegistry& reg, BehaviourClass& c) : reg_(reg), c_(c) {}

    // A scene setting backed by a field; its initial value is what a fresh
    // object of the class holds. The description is one line for editors;
    // without the scene tools it is an empty type, passed and kept as nothing.
    template <class V>
    ClassBuilder& setting(const char* name, V T::*member, ToolText description = {}) {
        SettingInfo s;
        s.name = name;
        s.description = description;
        if constexpr (kSceneTools) s.schema = &Codec<V>::schema;
        s.read = detail::ReadSetting<T, V>{member};
        s.write = detail::WriteSetting<T, V>{member};
        if constexpr (requires(V& v, const CloneMap& m) { Codec<V>::remap(v, m); })
            s.remap = detail::RemapSetting<T, V>{member};
        c_.settings.push_back(std::move(s));
        return *this;
    }

    // A number setting the loader holds to a range. A form of its own, so a
    // setting without a range builds and stores nothing for one.
    template <class V>
    ClassBuilder& setting(const char* name, V T::*member, ToolText description, Range range) {
        setting(name, member, description);
        c_.setting_ranges.emplace_back(c_.settings.size() - 1, range);
        return *this;
    }

    // A field that tools may read but the scene does not set.
    template <class V>
    ClassBuilder& field(const char* name, V T::*member, ToolText description = {}) {
        setting(name, member, description);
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

    // A class-wide field of the state that `find` reaches in the store, for
    // classes that share one part, each with a piece of its own.
    template <class V, class Owner, class Find>
    ClassBuilder& class_field(const char* name, V Owner::*member, Find find) {
        c_.class_fields.push_back(
            {name, [member, find](StateStore& st) { return Codec<V>::write(find(st).*member); },
             [member, find](StateStore& st, const json& j, ReadContext& ctx) {
                 return Codec<V>::read(j, find(st).*member, ctx);
             }});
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
    template <class F>
    ClassBuilder& op_with(const char* name, F fn) {
        c_.operations[name] = {name,
                               [fn](Behaviour& b, const json& arg, ReadContext& ctx) { fn(static_cast<T&>(b), arg, ctx); },
                               true};
        return *this;
    }

    template <class F>
    ClassBuilder& check(F fn) {
        if constexpr (kSceneTools)
            c_.check = [fn = std::move(fn)](const Behaviour& b, Findings& out) { fn(static_cast<const T&>(b), out); };
        return *this;
    }

    template <class F>
    ClassBuilder& proof(F fn) {
        if constexpr (kSceneTools)
            c_.proof = [fn = std::move(fn)](const Behaviour& b, Findings& out) { fn(static_cast<const T&>(b), out); };
        return *this;
    }

    template <class F>
    ClassBuilder& plan(F fn) {
        if constexpr (kSceneTools)
            c_.plan = [fn = std::move(fn)](const Behaviour& b, plan::Builder& out) { fn(static_cast<const T&>(b), out); };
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
        return add<T>(std::string(T::kClassName), [] { return std::make_unique<T>(); });
    }
    // A class whose objects `create` makes: names that share one C++ class,
    // each making it with settings of its own (the presets of a kind).
    template <class T>
    ClassBuilder<T> add(std::string name, TableFn<std::unique_ptr<Behaviour>()> create) {
        auto c = std::make_unique<BehaviourClass>();
        c->name = std::move(name);
        c->create = std::move(create);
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
    // Steps that belong to the whole scene rather than one behaviour.
    template <class F>
    void add_scene_plan(F fn) {
        if constexpr (kSceneTools) scene_plans_.emplace_back(std::move(fn));
    }
    const std::vector<std::function<void(const Node&, plan::Builder&)>>& scene_plans() const { return scene_plans_; }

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
    std::vector<std::function<void(const Node&, plan::Builder&)>> scene_plans_;
};

// Whether any node of the tree carries a behaviour of that class.
bool tree_has_behaviour(const Node& root, std::string_view class_name);

// Runs every check of the registry over a loaded scene tree; the proofs by
// search too unless skipped (a game about to be played needs none of them).
enum class Proofs { run, skip };
Findings check_scene(const BehaviourRegistry& reg, const Node& root, Proofs proofs = Proofs::run);

// Points the references of a cloned behaviour at the copies.
void remap_references(const BehaviourRegistry& reg, Behaviour& b, const CloneMap& map);

} // namespace lk
