#pragma once
// The built-in keys of the scene format: the top of the file, the game block,
// the node and each of its components, one row per key. The loader checks
// keys and ranges against these rows and names them when it reads, the JSON
// Schema is written from them and a test holds the docs to them. Static data:
// loading a scene builds nothing from it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace lk::scene_table {

enum class Kind : std::uint8_t {
    boolean,
    integer,
    number,
    string,
    file,            // a path relative to the scene folder
    image,           // a PNG file relative to the scene folder
    color,           // "#RRGGBB" or "#RRGGBBAA"
    vec2,            // [x, y]
    vec2or3,         // [x, y] or [x, y, z]
    rotation,        // a number, or [x, y, z]
    scale,           // a number, [x, y] or [x, y, z]
    choice,          // one of the row's choices
    call,            // "Behaviour.operation"
    any,             // any JSON value
    format,          // the format's name, a constant
    numbers_by_name, // an object of numbers
    strings_by_name, // an object of strings
    object,          // an object with the keys of the row's table
    list,            // an array of objects with the keys of the row's table
    node,            // a node
    children,        // an array of nodes
    behaviours,      // an array of behaviours, keys from the class table
};

using lk::above;
using lk::between;
using lk::Range;

struct Table;

struct Row {
    std::string_view key;
    Kind kind;
    // JSON text of the value the key has when the scene leaves it out; empty
    // when there is none or it is worked out (a sprite's size from its image).
    std::string_view initial;
    std::string_view description;
    const Table* table = nullptr; // object and list: the keys inside
    bool required = false;
    Range range{};
    std::span<const std::string_view> choices{};
};

struct Table {
    std::string_view name;  // for messages: "unknown key \"k\" " + where
    std::string_view where; // "in \"sprite\"", "at the top of the scene"
    std::span<const Row> rows;

    constexpr const Row* find(std::string_view key) const {
        for (auto& r : rows)
            if (r.key == key) return &r;
        return nullptr;
    }
};

// A row named at compile time: a key the tables lack does not build.
consteval const Row& row(const Table& t, std::string_view key) {
    const Row* r = t.find(key);
    if (!r) throw "no such key in the table";
    return *r;
}

// clang-format off
inline constexpr std::array kSpriteRows{
    Row{"image", Kind::image, LK_DEFAULT(""), LK_DESCRIBE("PNG file, relative to the scene; without one the sprite is a flat rectangle of \"color\"")},
    Row{"optional", Kind::boolean, LK_DEFAULT("false"), LK_DESCRIBE("a missing image leaves the sprite out instead of being a fault")},
    Row{"color", Kind::color, LK_DEFAULT("\"#FFFFFF\""), LK_DESCRIBE("tint, or the colour of a rectangle without image")},
    Row{"size", Kind::vec2, LK_DEFAULT(""), LK_DESCRIBE("pixels; taken from the image, required without one")},
    Row{"pixels_per_unit", Kind::number, LK_DEFAULT("100"), LK_DESCRIBE("picture pixels per node unit"), nullptr, false, above(0)},
    Row{"pivot", Kind::vec2, LK_DEFAULT("[0.5, 0.5]"), LK_DESCRIBE("point of the picture at the node's origin, 0 to 1 across")},
    Row{"order", Kind::integer, LK_DEFAULT("0"), LK_DESCRIBE("drawing order; higher draws on top")},
    Row{"enabled", Kind::boolean, LK_DEFAULT("true"), LK_DESCRIBE("whether it draws")},
    Row{"material", Kind::numbers_by_name, LK_DEFAULT("{}"), LK_DESCRIBE("named float properties, such as \"_Size\" (an overlay's blur)")},
};
inline constexpr Table kSprite{"sprite", "in \"sprite\"", kSpriteRows};

inline constexpr std::array kColliderRows{
    Row{"size", Kind::vec2, LK_DEFAULT(""), LK_DESCRIBE("node units; left out, the collider fits the sprite")},
    Row{"offset", Kind::vec2, LK_DEFAULT("[0, 0]"), LK_DESCRIBE("centre relative to the node, node units")},
    Row{"trigger", Kind::boolean, LK_DEFAULT("false"), LK_DESCRIBE("takes part in trigger contacts with bodies")},
    Row{"enabled", Kind::boolean, LK_DEFAULT("true"), LK_DESCRIBE("whether it takes clicks and contacts")},
};
inline constexpr Table kCollider{"collider", "in \"collider\"", kColliderRows};

inline constexpr std::array<std::string_view, 3> kAlignChoices{"left", "center", "right"};
inline constexpr std::array kTextRows{
    Row{"value", Kind::string, LK_DEFAULT("\"\""), LK_DESCRIBE("the text shown")},
    Row{"size", Kind::number, LK_DEFAULT("24"), LK_DESCRIBE("font size, pixels")},
    Row{"color", Kind::color, LK_DEFAULT("\"#FFFFFF\""), LK_DESCRIBE("text colour")},
    Row{"align", Kind::choice, LK_DEFAULT("\"center\""), LK_DESCRIBE("horizontal alignment in the box"), nullptr, false, {}, kAlignChoices},
    Row{"box", Kind::vec2, LK_DEFAULT("[0, 0]"), LK_DESCRIBE("pixels the text wraps and aligns in; 0 is unbounded")},
    Row{"font", Kind::file, LK_DEFAULT(""), LK_DESCRIBE("font file, relative to the scene; left out, the default font")},
    Row{"order", Kind::integer, LK_DEFAULT("0"), LK_DESCRIBE("drawing order; higher draws on top")},
};
inline constexpr Table kText{"text", "in \"text\"", kTextRows};

inline constexpr std::array kRawImageRows{
    Row{"size", Kind::vec2, LK_DEFAULT("[0, 0]"), LK_DESCRIBE("pixels at 100 per unit")},
    Row{"order", Kind::integer, LK_DEFAULT("0"), LK_DESCRIBE("drawing order; higher draws on top")},
    Row{"color", Kind::color, LK_DEFAULT("\"#FFFFFF\""), LK_DESCRIBE("tint of the texture code sets")},
};
inline constexpr Table kRawImage{"raw_image", "in \"raw_image\"", kRawImageRows};

inline constexpr std::array kRectRows{
    Row{"size", Kind::vec2, LK_DEFAULT("[0, 0]"), LK_DESCRIBE("the rectangle's size, read by code")},
};
inline constexpr Table kRect{"rect", "in \"rect\"", kRectRows};

inline constexpr std::array kBindingRows{
    Row{"node", Kind::string, LK_DEFAULT("\".\""), LK_DESCRIBE("path from the root of the node whose behaviour is called")},
    Row{"call", Kind::call, LK_DEFAULT(""), LK_DESCRIBE("the operation called, \"Behaviour.operation\""), nullptr, true},
    Row{"arg", Kind::any, LK_DEFAULT(""), LK_DESCRIBE("the operation's argument")},
};
inline constexpr Table kBinding{"a click binding", "in a click binding", kBindingRows};

inline constexpr std::array kButtonRows{
    Row{"on_click", Kind::list, LK_DEFAULT("[]"), LK_DESCRIBE("operations called, in order, when a click lands on the node"), &kBinding},
    Row{"interactable", Kind::boolean, LK_DEFAULT("true"), LK_DESCRIBE("whether it takes clicks")},
};
inline constexpr Table kButton{"button", "in \"button\"", kButtonRows};

inline constexpr std::array kInputFieldRows{
    Row{"text", Kind::string, LK_DEFAULT("\"\""), LK_DESCRIBE("the field's text")},
};
inline constexpr Table kInputField{"input_field", "in \"input_field\"", kInputFieldRows};

inline constexpr std::array kParticlesRows{
    Row{"count", Kind::integer, LK_DEFAULT("24"), LK_DESCRIBE("particles in one burst"), nullptr, false, between(0, 10000)},
    Row{"lifetime", Kind::number, LK_DEFAULT("0.6"), LK_DESCRIBE("seconds a particle lives")},
    Row{"speed", Kind::number, LK_DEFAULT("2"), LK_DESCRIBE("initial speed, world units per second")},
    Row{"start_size", Kind::number, LK_DEFAULT("0.2"), LK_DESCRIBE("a particle's size at birth, world units")},
    Row{"color", Kind::color, LK_DEFAULT("\"#FFFFFF\""), LK_DESCRIBE("particle colour")},
    Row{"order", Kind::integer, LK_DEFAULT("500"), LK_DESCRIBE("drawing order; higher draws on top")},
};
inline constexpr Table kParticles{"particles", "in \"particles\"", kParticlesRows};

inline constexpr std::array kClipEntryRows{
    Row{"at", Kind::number, LK_DEFAULT("0"), LK_DESCRIBE("start, seconds from the clip's beginning")},
    Row{"duration", Kind::number, LK_DEFAULT("0"), LK_DESCRIBE("seconds it takes")},
    Row{"scale", Kind::vec2or3, LK_DEFAULT(""), LK_DESCRIBE("the scale it reaches")},
    Row{"position", Kind::vec2or3, LK_DEFAULT(""), LK_DESCRIBE("the local position it reaches")},
    Row{"rotation", Kind::number, LK_DEFAULT(""), LK_DESCRIBE("the rotation about z it reaches, degrees")},
    Row{"alpha", Kind::number, LK_DEFAULT(""), LK_DESCRIBE("the sprite's alpha it reaches")},
};
inline constexpr Table kClipEntry{"a clip entry", "in a clip entry", kClipEntryRows};

inline constexpr std::array kAnimationRows{
    Row{"clip", Kind::list, LK_DEFAULT("[]"), LK_DESCRIBE("entries, each animating one of scale, position, rotation, alpha"), &kClipEntry},
};
inline constexpr Table kAnimation{"animation", "in \"animation\"", kAnimationRows};

inline constexpr std::array kSoundRows{
    Row{"clip", Kind::file, LK_DEFAULT(""), LK_DESCRIBE("sound file, relative to the scene")},
    Row{"volume", Kind::number, LK_DEFAULT("1"), LK_DESCRIBE("volume, 1 as recorded")},
    Row{"pitch", Kind::number, LK_DEFAULT("1"), LK_DESCRIBE("playback rate, 1 as recorded")},
    Row{"loop", Kind::boolean, LK_DEFAULT("false"), LK_DESCRIBE("starts again when it ends")},
    Row{"play_on_awake", Kind::boolean, LK_DEFAULT("false"), LK_DESCRIBE("plays when the scene starts")},
};
inline constexpr Table kSound{"sound", "in \"sound\"", kSoundRows};

inline constexpr std::array kWebViewRows{
    Row{"size", Kind::vec2, LK_DEFAULT("[0, 0]"), LK_DESCRIBE("where a web view's page shows, pixels")},
};
inline constexpr Table kWebView{"web_view", "in \"web_view\"", kWebViewRows};

inline constexpr std::array kRepeatRows{
    Row{"from", Kind::integer, LK_DEFAULT(""), LK_DESCRIBE("first number"), nullptr, true},
    Row{"to", Kind::integer, LK_DEFAULT(""), LK_DESCRIBE("last number, not below \"from\""), nullptr, true},
};
inline constexpr Table kRepeat{"repeat", "in \"repeat\"", kRepeatRows};

inline constexpr std::array kNodeRows{
    Row{"name", Kind::string, LK_DEFAULT(""), LK_DESCRIBE("the node's name, a segment of its path"), nullptr, true},
    Row{"active", Kind::boolean, LK_DEFAULT("true"), LK_DESCRIBE("whether the node and its subtree take part")},
    Row{"tag", Kind::string, LK_DEFAULT("\"Untagged\""), LK_DESCRIBE("a label code looks nodes up by")},
    Row{"position", Kind::vec2or3, LK_DEFAULT("[0, 0, 0]"), LK_DESCRIBE("local position")},
    Row{"rotation", Kind::rotation, LK_DEFAULT("0"), LK_DESCRIBE("local rotation: about z in degrees, or [x, y, z]")},
    Row{"scale", Kind::scale, LK_DEFAULT("[1, 1, 1]"), LK_DESCRIBE("local scale: one number for all axes, [x, y] or [x, y, z]")},
    Row{"sprite", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("a picture or flat-colour rectangle"), &kSprite},
    Row{"collider", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("a box that takes clicks and contacts"), &kCollider},
    Row{"body", Kind::boolean, LK_DEFAULT("false"), LK_DESCRIBE("the node takes part in trigger contacts")},
    Row{"text", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("a line or box of text"), &kText},
    Row{"raw_image", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("shows a texture that code sets"), &kRawImage},
    Row{"rect", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("a UI rectangle whose size code reads"), &kRect},
    Row{"button", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("calls operations when clicked"), &kButton},
    Row{"input_field", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("a text field"), &kInputField},
    Row{"particles", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("a burst of particles, played by code"), &kParticles},
    Row{"animation", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("a clip of keys, played by code"), &kAnimation},
    Row{"sound", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("a sound source"), &kSound},
    Row{"web_view", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("where a web view's page is shown"), &kWebView},
    Row{"behaviours", Kind::behaviours, LK_DEFAULT("[]"), LK_DESCRIBE("the game's classes on this node, settings by field name")},
    Row{"children", Kind::children, LK_DEFAULT("[]"), LK_DESCRIBE("child nodes")},
    Row{"repeat", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("the node stands for copies \"from\" to \"to\"; \"{i}\" becomes the number"), &kRepeat},
};
inline constexpr Table kNode{"a node", "in a node", kNodeRows};

inline constexpr std::array kGameRows{
    Row{"app_id", Kind::string, LK_DEFAULT("\"com.example.latchkey\""), LK_DESCRIBE("the game's application id")},
    Row{"design_size", Kind::vec2, LK_DEFAULT("[800, 480]"), LK_DESCRIBE("the screen size the scene is laid out for, pixels")},
    Row{"hosts", Kind::strings_by_name, LK_DEFAULT("{}"), LK_DESCRIBE("hosts, identifiers and addresses the game uses, by name")},
};
inline constexpr Table kGame{"game", "in \"game\"", kGameRows};

inline constexpr std::array kTopRows{
    Row{"format", Kind::format, LK_DEFAULT(""), LK_DESCRIBE("the format's name"), nullptr, true},
    Row{"game", Kind::object, LK_DEFAULT(""), LK_DESCRIBE("settings of the whole game"), &kGame},
    Row{"root", Kind::node, LK_DEFAULT(""), LK_DESCRIBE("the root node"), nullptr, true},
};
inline constexpr Table kTop{"scene", "at the top of the scene", kTopRows};
// clang-format on

inline constexpr std::string_view kFormatName = "latchkey-scene-1";

} // namespace lk::scene_table
