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

private:
    SpriteRenderer* sr = nullptr;
};

} // namespace lk
