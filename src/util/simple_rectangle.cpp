/*
 * Points the node's sprite at a raw image's current texture whenever the node is enabled, so
 * hiding and showing the node is what picks up a newer picture.
 */
#include "util/simple_rectangle.h"

#include "platform/components.h"
#include "platform/node.h"
#include "platform/registry.h"

namespace lk {

void SimpleRectangle::on_enable() {
    sr = node()->get<SpriteRenderer>();
    // Before the first capture has ended there is no picture: keep the sprite.
    if (!sr || !m_Texture || !m_Texture->texture()) return;
    // At 100 pixels per unit an 800 x 600 picture measures 8 x 6 units before the node's scale.
    sr->set_texture(m_Texture->texture());
    sr->set_pivot({0.5f, 0.5f});
    sr->set_pixels_per_unit(100);
}

void SimpleRectangle::register_class(BehaviourRegistry& reg) {
    reg.add<SimpleRectangle>()
        .summary("Each time its node is shown, makes its sprite from a raw image's texture.")
        .setting("m_Texture", &SimpleRectangle::m_Texture, "the raw image whose texture the sprite is made from");
}

void SimpleRectangle::resume_copy(const SimpleRectangle&, const CloneMap& map) {
    // Maps the renderer found in on_enable to the copied world's own, as no new on_enable need
    // come first.
    Codec<SpriteRenderer*>::remap(sr, map);
}

} // namespace lk
