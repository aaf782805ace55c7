/*
 * Looks up behaviour classes by name and applies what they registered: click operations, hooks,
 * reference remapping and checks. Unregistered names are mostly passed over quietly, with find
 * returning null, whereas entry requires the class to exist. check_scene ties it together by
 * walking a tree and handing its behaviours to their class's checks before the scene-wide ones.
 */
#include "platform/registry.h"

#include <cassert>
#include <cstdio>

#include "platform/components.h"
#include "platform/node.h"

namespace lk {

void UIButton::Binding::resolve(const BehaviourRegistry* registry) {
    // "Probe.show_fun" splits into class "Probe" and operation "show_fun". Without a dot the whole
    // text is the class and the operation is empty.
    auto dot = call.find('.');
    class_name = call.substr(0, dot);
    op_name = dot == std::string::npos ? "" : call.substr(dot + 1);
    const BehaviourClass* cls = registry ? registry->find(class_name) : nullptr;
    op = cls ? cls->operation(op_name) : nullptr;
    // Set even when the class or operation was not found, so it marks an attempt; success shows in
    // op being non-null.
    resolved = true;
}

std::string Range::message() const {
    auto number = [](double v) {
        // Whole numbers print without a fraction: 5.0 gives "5" and 0.5 falls through to "%g". The
        // bounds are tested before the cast, since casting a double too large for long long is
        // undefined.
        if (v > -1e15 && v < 1e15 && v == static_cast<double>(static_cast<long long>(v))) return std::to_string(static_cast<long long>(v));
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    if (has_min && has_max) return "must lie in " + number(min) + " to " + number(max);
    if (has_min) return (min_exclusive ? "must be greater than " : "must be at least ") + number(min);
    return "must be at most " + number(max);
}

void BehaviourClass::add_operation(const char* op, void (*run)(Behaviour&, const json&, ReadContext&), bool takes_arg) {
    // Adding an operation under a name already present replaces the earlier one.
    operations[op] = {op, run, takes_arg};
}

void add_class_hook(BehaviourRegistry& reg, const BehaviourClass& c, ClassHook when, void (*run)(Behaviour&)) {
    // The hook keeps the address of the class, so the class must stay where it is for as long as
    // the hook is kept.
    reg.hooks_.push_back({&c, when, run});
}

void BehaviourRegistry::run_hooks(std::string_view class_name, ClassHook when, Behaviour& b) const {
    const BehaviourClass* c = find(class_name);
    // Matches by address and runs hooks in the order they were added. An unknown class gives null,
    // which equals no stored hook.
    for (const Hook& h : hooks_)
        if (h.cls == c && h.when == when) h.run(b);
}

BehaviourClass& BehaviourRegistry::entry(std::string_view class_name) {
    auto it = classes_.find(class_name);
    // A precondition of the caller: with assertions compiled out, an unknown name would
    // dereference the end iterator.
    assert(it != classes_.end() && "a class is added before it is extended");
    return *it->second;
}

void remap_references(const BehaviourRegistry& reg, Behaviour& b, const CloneMap& map) {
    const BehaviourClass* cls = reg.find(b.type_name());
    if (!cls) return;
    // Settings without a remap function are left as they are.
    for (auto& s : cls->settings)
        if (s.remap) s.remap(b, map);
}

bool tree_has_behaviour(const Node& root, std::string_view class_name) {
    std::vector<const Node*> stack{&root};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->behaviour(class_name)) return true;
        for (int i = 0; i < n->child_count(); ++i) stack.push_back(n->child(i));
    }
    return false;
}

Findings check_scene(const BehaviourRegistry& reg, const Node& root, Proofs proofs) {
    Findings out;
    std::vector<const Node*> stack{&root};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        for (auto& c : n->components()) {
            auto* b = c->as_behaviour();
            const BehaviourClass* cls = b ? reg.find(b->type_name()) : nullptr;
            if (cls && cls->check) cls->check(*b, out);
            // Proofs run only on request, while the plain check above runs in either mode.
            if (cls && cls->proof && proofs == Proofs::run) cls->proof(*b, out);
        }
        // Pushed last to first so that the first child is popped next, which keeps findings in
        // tree order.
        for (int i = n->child_count() - 1; i >= 0; --i) stack.push_back(n->child(i));
    }
    for (auto& fn : reg.scene_checks()) fn(root, out);
    return out;
}

} // namespace lk
