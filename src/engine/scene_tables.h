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
    color_or_image,  // "#RRGGBB", or a PNG file relative to the scene folder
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
using lk::ToolOnly;
using lk::ToolText;

struct Table;

// The loader reads a row's key and range; the rest serves the schema and the
// docs, so a build without the scene tools keeps none of it (see ToolOnly).
struct Row {
    std::string_view key;
    [[no_unique_address]] ToolOnly<Kind> kind;
    // JSON text of the value the key has when the scene leaves it out; empty
    // when there is none or it is worked out (a sprite's size from its image).
    [[no_unique_address]] ToolText initial;
    [[no_unique_address]] ToolText description;
    [[no_unique_address]] ToolOnly<const Table*> table = nullptr; // object and list: the keys inside
    [[no_unique_address]] ToolOnly<bool> required = false;
    const Range* range = nullptr; // a number's limits, which the loader holds it to
    [[no_unique_address]] ToolOnly<std::span<const std::string_view>> choices{};
};

struct Table {
    [[no_unique_address]] ToolText name; // the table in the tests' messages
    std::string_view where;              // "unknown key \"k\" " + where: "in \"sprite\"", "at the top of the scene"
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

inline constexpr Range kAboveZero = above(0);
inline constexpr Range kParticleCount = between(0, 10000);

// clang-format off
inline constexpr std::array kSpriteRows{
    Row{"image", Kind::image, "", "PNG file, relative to the scene; without one the sprite is a flat rectangle of \"color\""},
    Row{"optional", Kind::boolean, "false", "a missing image leaves the sprite out instead of being a fault"},
    Row{"color", Kind::color, "\"#FFFFFF\"", "tint, or the colour of a rectangle without image"},
    Row{"size", Kind::vec2, "", "pixels; taken from the image, required without one"},
    Row{"pixels_per_unit", Kind::number, "100", "picture pixels per node unit", nullptr, false, &kAboveZero},
    Row{"pivot", Kind::vec2, "[0.5, 0.5]", "point of the picture at the node's origin, 0 to 1 across"},
    Row{"order", Kind::integer, "0", "drawing order; higher draws on top"},
    Row{"enabled", Kind::boolean, "true", "whether it draws"},
    Row{"material", Kind::numbers_by_name, "{}", "named float properties, such as \"_Size\" (an overlay's blur)"},
};
inline constexpr Table kSprite{"sprite", "in \"sprite\"", kSpriteRows};

inline constexpr std::array kColliderRows{
    Row{"size", Kind::vec2, "", "node units; left out, the collider fits the sprite"},
    Row{"offset", Kind::vec2, "[0, 0]", "centre relative to the node, node units"},
    Row{"trigger", Kind::boolean, "false", "takes part in trigger contacts with bodies"},
    Row{"enabled", Kind::boolean, "true", "whether it takes clicks and contacts"},
};
inline constexpr Table kCollider{"collider", "in \"collider\"", kColliderRows};

inline constexpr std::array<std::string_view, 3> kAlignChoices{"left", "center", "right"};
inline constexpr std::array kTextRows{
    Row{"value", Kind::string, "\"\"", "the text shown"},
    Row{"size", Kind::number, "24", "font size, pixels"},
    Row{"color", Kind::color, "\"#FFFFFF\"", "text colour"},
    Row{"align", Kind::choice, "\"center\"", "horizontal alignment in the box", nullptr, false, {}, kAlignChoices},
    Row{"box", Kind::vec2, "[0, 0]", "pixels the text wraps and aligns in; 0 is unbounded"},
    Row{"font", Kind::file, "", "font file, relative to the scene; left out, the default font"},
    Row{"order", Kind::integer, "0", "drawing order; higher draws on top"},
};
inline constexpr Table kText{"text", "in \"text\"", kTextRows};

inline constexpr std::array kRawImageRows{
    Row{"size", Kind::vec2, "[0, 0]", "pixels at 100 per unit"},
    Row{"order", Kind::integer, "0", "drawing order; higher draws on top"},
    Row{"color", Kind::color, "\"#FFFFFF\"", "tint of the texture code sets"},
};
inline constexpr Table kRawImage{"raw_image", "in \"raw_image\"", kRawImageRows};

inline constexpr std::array kRectRows{
    Row{"size", Kind::vec2, "[0, 0]", "the rectangle's size, read by code"},
};
inline constexpr Table kRect{"rect", "in \"rect\"", kRectRows};

inline constexpr std::array kBindingRows{
    Row{"node", Kind::string, "\".\"", "path from the root of the node whose behaviour is called"},
    Row{"call", Kind::call, "", "the operation called, \"Behaviour.operation\"", nullptr, true},
    Row{"arg", Kind::any, "", "the operation's argument"},
};
inline constexpr Table kBinding{"a click binding", "in a click binding", kBindingRows};

inline constexpr std::array kButtonRows{
    Row{"on_click", Kind::list, "[]", "operations called, in order, when a click lands on the node", &kBinding},
    Row{"interactable", Kind::boolean, "true", "whether it takes clicks"},
};
inline constexpr Table kButton{"button", "in \"button\"", kButtonRows};

inline constexpr std::array kInputFieldRows{
    Row{"text", Kind::string, "\"\"", "the field's text"},
};
inline constexpr Table kInputField{"input_field", "in \"input_field\"", kInputFieldRows};

inline constexpr std::array kParticlesRows{
    Row{"count", Kind::integer, "24", "particles in one burst", nullptr, false, &kParticleCount},
    Row{"lifetime", Kind::number, "0.6", "seconds a particle lives"},
    Row{"speed", Kind::number, "2", "initial speed, world units per second"},
    Row{"start_size", Kind::number, "0.2", "a particle's size at birth, world units"},
    Row{"color", Kind::color, "\"#FFFFFF\"", "particle colour"},
    Row{"order", Kind::integer, "500", "drawing order; higher draws on top"},
};
inline constexpr Table kParticles{"particles", "in \"particles\"", kParticlesRows};

inline constexpr std::array kClipEntryRows{
    Row{"at", Kind::number, "0", "start, seconds from the clip's beginning"},
    Row{"duration", Kind::number, "0", "seconds it takes"},
    Row{"scale", Kind::vec2or3, "", "the scale it reaches"},
    Row{"position", Kind::vec2or3, "", "the local position it reaches"},
    Row{"rotation", Kind::number, "", "the rotation about z it reaches, degrees"},
    Row{"alpha", Kind::number, "", "the sprite's alpha it reaches"},
};
inline constexpr Table kClipEntry{"a clip entry", "in a clip entry", kClipEntryRows};

inline constexpr std::array kAnimationRows{
    Row{"clip", Kind::list, "[]", "entries, each animating one of scale, position, rotation, alpha", &kClipEntry},
};
inline constexpr Table kAnimation{"animation", "in \"animation\"", kAnimationRows};

inline constexpr std::array kSoundRows{
    Row{"clip", Kind::file, "", "sound file, relative to the scene"},
    Row{"volume", Kind::number, "1", "volume, 1 as recorded"},
    Row{"pitch", Kind::number, "1", "playback rate, 1 as recorded"},
    Row{"loop", Kind::boolean, "false", "starts again when it ends"},
    Row{"play_on_awake", Kind::boolean, "false", "plays when the scene starts"},
};
inline constexpr Table kSound{"sound", "in \"sound\"", kSoundRows};

inline constexpr std::array kWebViewRows{
    Row{"size", Kind::vec2, "[0, 0]", "where a web view's page shows, pixels"},
};
inline constexpr Table kWebView{"web_view", "in \"web_view\"", kWebViewRows};

inline constexpr std::array kRepeatRows{
    Row{"from", Kind::integer, "", "first number", nullptr, true},
    Row{"to", Kind::integer, "", "last number, not below \"from\"", nullptr, true},
};
inline constexpr Table kRepeat{"repeat", "in \"repeat\"", kRepeatRows};

inline constexpr std::array kNodeRows{
    Row{"name", Kind::string, "", "the node's name, a segment of its path", nullptr, true},
    Row{"active", Kind::boolean, "true", "whether the node and its subtree take part"},
    Row{"tag", Kind::string, "\"Untagged\"", "a label code looks nodes up by"},
    Row{"position", Kind::vec2or3, "[0, 0, 0]", "local position"},
    Row{"rotation", Kind::rotation, "0", "local rotation: about z in degrees, or [x, y, z]"},
    Row{"scale", Kind::scale, "[1, 1, 1]", "local scale: one number for all axes, [x, y] or [x, y, z]"},
    Row{"sprite", Kind::object, "", "a picture or flat-colour rectangle", &kSprite},
    Row{"collider", Kind::object, "", "a box that takes clicks and contacts", &kCollider},
    Row{"body", Kind::boolean, "false", "the node takes part in trigger contacts"},
    Row{"text", Kind::object, "", "a line or box of text", &kText},
    Row{"raw_image", Kind::object, "", "shows a texture that code sets", &kRawImage},
    Row{"rect", Kind::object, "", "a UI rectangle whose size code reads", &kRect},
    Row{"button", Kind::object, "", "calls operations when clicked", &kButton},
    Row{"input_field", Kind::object, "", "a text field", &kInputField},
    Row{"particles", Kind::object, "", "a burst of particles, played by code", &kParticles},
    Row{"animation", Kind::object, "", "a clip of keys, played by code", &kAnimation},
    Row{"sound", Kind::object, "", "a sound source", &kSound},
    Row{"web_view", Kind::object, "", "where a web view's page is shown", &kWebView},
    Row{"behaviours", Kind::behaviours, "[]", "the game's classes on this node, settings by field name"},
    Row{"children", Kind::children, "[]", "child nodes"},
    Row{"repeat", Kind::object, "", "the node stands for copies \"from\" to \"to\"; \"{i}\" becomes the number", &kRepeat},
};
inline constexpr Table kNode{"a node", "in a node", kNodeRows};

inline constexpr std::array kGameRows{
    Row{"app_id", Kind::string, "\"com.example.latchkey\"", "the game's application id"},
    Row{"design_size", Kind::vec2, "[800, 480]", "the screen size the scene is laid out for, pixels"},
    Row{"hosts", Kind::strings_by_name, "{}", "hosts, identifiers and addresses the game uses, by name"},
    Row{"title", Kind::string, "", "the game's name: the title of its web page and of the desktop window, a desktop export's name (\"\": from the app id)"},
    Row{"icon", Kind::image, "", "a picture of the scene: the web page's icon"},
    Row{"loading", Kind::color_or_image, "", "the web page's loading screen: a colour \"#RRGGBB\" or a picture of the scene"},
    Row{"save_bar", Kind::boolean, "", "the web page's save export/import bar (unset: on for development, off in an export)"},
};
inline constexpr Table kGame{"game", "in \"game\"", kGameRows};

inline constexpr std::array kTopRows{
    Row{"format", Kind::format, "", "the format's name", nullptr, true},
    Row{"game", Kind::object, "", "settings of the whole game", &kGame},
    Row{"root", Kind::node, "", "the root node", nullptr, true},
};
inline constexpr Table kTop{"scene", "at the top of the scene", kTopRows};
// clang-format on

inline constexpr std::string_view kFormatName = "latchkey-scene-1";

} // namespace lk::scene_table
