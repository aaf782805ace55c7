#pragma once
// Custom_Script: the scene's cursor textures and the three particle effects
// the game plays (an item hitting its target, a door or view opening, an
// object being collected). Settings only.
#include <vector>

#include "platform/behaviour.h"
#include "platform/codec.h"
#include "platform/components.h"
#include "platform/texture.h"

namespace lk {

class BehaviourRegistry;

// How the platform draws the cursor: as the system's hardware cursor when it
// can (Auto) or always in software.
enum class CursorMode { Auto = 0, ForceSoftware = 1 };

template <>
struct EnumNames<CursorMode> {
    static constexpr std::pair<const char*, CursorMode> list[] = {{"Auto", CursorMode::Auto},
                                                                   {"ForceSoftware", CursorMode::ForceSoftware}};
};

class Custom_Script : public BehaviourOf<Custom_Script> {
public:
    static constexpr const char* kClassName = "Custom_Script";

    std::vector<TextureRef> cursor_arr; // 0: normal, 1: over a zoom hotspot
    CursorMode cursorMode = CursorMode::Auto;
    Vec2 hotSpot{0, 0};
    ParticleEffect* hit_eff = nullptr;
    ParticleEffect* open_eff = nullptr;
    ParticleEffect* obj_col_eff = nullptr;
    std::vector<BoxCollider*> colliders = std::vector<BoxCollider*>(2, nullptr); // no operation reads it

    // Sets the pointer cursor to element `index` of cursor_arr.
    void set_cursor(size_t index) const;

    static void register_class(BehaviourRegistry& reg);
};

} // namespace lk
