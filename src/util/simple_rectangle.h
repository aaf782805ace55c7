#pragma once
// SimpleRectangle: each time its node is shown, turns the texture of a raw
// image (the latest screen capture) into the sprite of its own node: the
// whole picture, pivot at the centre, 100 pixels per unit. Scaled by
// ss_scale x 100 it is as tall as MyScreenShot's image container.
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
struct RawImage;
struct SpriteRenderer;

class SimpleRectangle : public BehaviourOf<SimpleRectangle> {
public:
    static constexpr const char* kClassName = "SimpleRectangle";

    RawImage* m_Texture = nullptr; // scene setting

    void on_enable() override;

    static void register_class(BehaviourRegistry& reg);

    // ---- a copy of the running world (World::copy)
    // Its own sprite, found when it was first shown.
    void resume_copy(const SimpleRectangle& original, const CloneMap& map);

private:
    SpriteRenderer* sr = nullptr;
};

} // namespace lk
