#pragma once
// What a frame shows, in draw order: built by the world on request, drawn by
// the back ends. Positions are world units; the camera maps them to pixels.
//
// Items point into the components they come from (texts, pictures): a list
// is good until the world runs again or its tree changes. Whatever must
// outlast the frame (the window's record of what it shows) is copied out.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/texture.h"

namespace lk {

class Node;

// The picture an item shows, as the handle its component holds (no count is
// taken per item per frame) and the picture's address, read without going
// back to the component. `shared()` gives the handle itself to whatever
// must keep or watch the picture.
class PictureRef {
public:
    PictureRef() = default;
    PictureRef(const TextureRef& t) : ref_(&t), ptr_(t.get()) {} // NOLINT: stands for the handle
    PictureRef(TextureRef&&) = delete;                         // a temporary handle would be gone at once
    PictureRef& operator=(const TextureRef& t) {
        ref_ = &t;
        ptr_ = t.get();
        return *this;
    }
    PictureRef& operator=(TextureRef&&) = delete;

    Texture* get() const { return ptr_; }
    Texture* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    const TextureRef& shared() const { return ptr_ ? *ref_ : none(); }
    void reset() { ref_ = nullptr, ptr_ = nullptr; }

private:
    static const TextureRef& none() {
        static const TextureRef empty;
        return empty;
    }
    const TextureRef* ref_ = nullptr;
    Texture* ptr_ = nullptr;
};

struct DrawItem {
    Affine transform;      // node units -> world units
    Vec2 center{};         // centre of the quad in node units
    Vec2 size{};           // quad size in node units
    Color color{};
    const Node* node = nullptr;
    PictureRef texture;    // Sprite and Image; null for a flat colour
    // Text
    std::string_view text;
    std::string_view font;
    std::string_view align;
    float font_size = 0;   // in node units
    float blur = 0;        // the material's "_Size", 0 for none
    int order = 0;
    int tree_index = 0;
    enum Kind { Sprite, Rect, Text, Image, Particle } kind = Sprite;
};

struct DrawList {
    std::vector<DrawItem> items;
    // The world's count of drawing changes when the list was built: one
    // list (the same object) with the same generation holds the same items.
    std::uint64_t generation = 0;
};

} // namespace lk
