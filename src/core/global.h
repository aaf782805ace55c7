#pragma once
// Global: the root behaviour. It holds the scene's settings for the game,
// runs start-up and the per-frame work, and offers a few shared operations:
// particle effects at a node, the screen shake and the debug overlay. The
// game state it stands for is a part of the world's state (GlobalState).
//
// The services behind its other operations live in their subsystems and add
// those operations (and hooks at its start, enable and disable) to its class
// entry when they register: the save file and the input lock in core/, the
// room change in rooms/, the inventory panel in items/, the ads in ads/.
#include <string>

#include "core/global_state.h"
#include "core/inv_list.h"
#include "core/root_links.h"
#include "core/save_data.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "util/life_token.h"

namespace lk {

class BehaviourRegistry;
class Custom_Script;
class Node;
enum class ClassHook;
struct UIText;

// Operations that subsystems above core register on the root, for the code
// below them that asks for them by name.
namespace root_ops {
inline constexpr const char* kPlayWebAd = "play_web_ad";
} // namespace root_ops

class Global : public BehaviourOf<Global> {
public:
    static constexpr const char* kClassName = "Global";
    using Flags = SaveData::Flags;

    // ---- scene settings
    std::string walkthrough;
    std::string youtube;
    std::string android;
    std::string instruction;
    bool testing = true;
    Node* Canvas = nullptr;
    Node* zoom_container = nullptr;
    lk::ZoomHotspot* Zoom_Touch = nullptr;
    lk::InventoryPanel* box_add = nullptr;
    lk::MobileAds* EMP_Script = nullptr;
    Node* iBox = nullptr;
    Node* Boxes = nullptr;
    lk::Custom_Script* Custom_Script = nullptr;
    UIText* inst_txt = nullptr;
    Node* tween_mc = nullptr;
    Node* testing_mc = nullptr;
    lk::ScreenCapture* MyScreenShot = nullptr;

    // ---- the game state, in the world (core/global_state.h)
    GlobalState& gs() const { return state<GlobalState>(); }

    // ---- lifecycle; start, enable and disable end with the hooks of the services
    void awake() override;
    void start() override;
    void update() override;
    void on_enable() override;
    void on_disable() override;

    // ---- shared operations
    void open_eff_fun(Node* at);
    void obj_col_eff_fun(Node* at);
    bool condition_check(int val1, int val2) const;
    void shake_effect();
    void testing_disable();
    void test_fun(const std::string& zoomnum, bool clue, int remove, int hint);

    // ---- sound, forwarded to the scene's sound table
    void Play_Sound(const std::string& snd_name);
    void Stop_Sound(const std::string& snd_name);

    // Platform callbacks aimed at this root (HTTP answers) check it first.
    const LifeToken& life() const { return life_; }

    static void register_class(BehaviourRegistry& reg);

    // ---- a copy of the running world (World::copy)
    // The kit's rewarded events: a copy subscribes to its own kit, as the
    // original is subscribed to its own.
    void resume_copy(const Global& original, const CloneMap& map);

private:
    Node* under_canvas(const char* path) const;
    void run_hooks(ClassHook when);
    LifeToken life_;
};

} // namespace lk
