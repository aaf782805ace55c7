#pragma once
// Zoom_Touch: a hotspot "zoom<N>" in a room. Releasing a press on it opens
// the zoom view "zoom<N>" of the root's zoom container over its backdrop;
// once the view's puzzle is solved the hotspot shows its solved look and no
// longer opens.
#include <vector>

#include "core/root_links.h"
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
class Global;
class Node;

// The class-wide fields of Zoom_Touch, one set per world.
struct Zoom_TouchState {
    float zoombg_scaleX = 0; // Android backdrop x scale for ss_scale 1, from the first opening
    lk::Global* global = nullptr;

    void remap(const CloneMap& m);
};

class Zoom_Touch : public BehaviourOf<Zoom_Touch, ZoomHotspot> {
public:
    static constexpr const char* kClassName = "Zoom_Touch";

    // ---- scene settings
    int zoom_num = 0;        // 0: taken from the name, "zoom12" is 12
    int seen_var = 0;        // 0: zoom_num
    int solve_zoom_var = 0;  // when that puzzle is solved the hotspot no longer opens
    bool seen_var_activate = false;
    std::vector<Node*> hide_arr; // hidden in the solved state
    std::vector<Node*> show_arr; // shown in the solved state

    // ---- class-wide
    Zoom_TouchState& cs() const { return state<Zoom_TouchState>(); }

    void start() override;
    void on_pointer_enter() override;
    void on_pointer_exit() override;
    void on_pointer_up() override;

    // Closes the solved view and shows the solved hotspot.
    void hide_show_fun() override;

    static void register_class(BehaviourRegistry& reg);

private:
    lk::Global* root_global() const;
    void set_cursor(size_t index) const;
};

} // namespace lk
