#pragma once
// What a frame shows, in draw order: built by the world on request, drawn by
// the back ends. Positions are world units; the camera maps them to pixels.
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/texture.h"

namespace lk {

class Node;

struct DrawItem {
    enum Kind { Sprite, Rect, Text, Image, Particle } kind = Sprite;
    const Node* node = nullptr;
    Affine transform;      // node units -> world units
    Vec2 center{};         // centre of the quad in node units
    Vec2 size{};           // quad size in node units
    Color color{};
    TextureRef texture;    // Sprite and Image; null for a flat colour
    float blur = 0;        // the material's "_Size", 0 for none
    // Text
    std::string text;
    float font_size = 0;   // in node units
    std::string font;
    std::string align;
    int order = 0;
    int tree_index = 0;
};

struct DrawList {
    std::vector<DrawItem> items;
};

} // namespace lk
