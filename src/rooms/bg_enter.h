#pragma once
// Bg_Enter: a room background "Bg<n>". Showing it points the HUD arrows at
// its neighbours; its first showing marks its clues as seen.
#include <string>

#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
class Global;
class Node;

// The class-wide fields of Bg_Enter, one set per world.
struct Bg_EnterState {
    Node* left_arw = nullptr;
    Node* right_arw = nullptr;
    lk::Global* global = nullptr;

    void remap(const CloneMap& m);
};

class Bg_Enter : public BehaviourOf<Bg_Enter> {
public:
    static constexpr const char* kClassName = "Bg_Enter";

    // ---- scene settings
    int left_bg_num = 0;  // 0 hides the left arrow
    int right_bg_num = 0; // 0 hides the right arrow
    int left_bg_rot = 180;
    int right_bg_rot = 0;
    std::string seen_true; // zoom numbers, comma-separated

    // ---- class-wide
    Bg_EnterState& cs() const { return state<Bg_EnterState>(); }

    void on_enable() override;
    void start() override;
    void update() override;

    static void register_class(BehaviourRegistry& reg);
};

} // namespace lk
