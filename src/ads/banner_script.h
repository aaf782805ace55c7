#pragma once
// Banner_Script: a banner node that only the web build shows. On Android it
// hides itself, and the HUD's "inventory/Android_banner", when it starts.
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
class Global;

// The class-wide fields of Banner_Script, one set per world.
struct Banner_ScriptState {
    lk::Global* Global = nullptr;

    void remap(const CloneMap& m);
};

class Banner_Script : public BehaviourOf<Banner_Script> {
public:
    static constexpr const char* kClassName = "Banner_Script";

    Banner_ScriptState& cs() const { return state<Banner_ScriptState>(); }

    void start() override;
    // Hides the banner node; for a close control of the scene.
    void close_title_banner();

    static void register_class(BehaviourRegistry& reg);
};

} // namespace lk
