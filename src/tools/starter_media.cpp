// The starter's placeholder pictures and sounds: flat shapes and plain
// tones, made here so that a new game needs no art tools. Each is meant to
// be replaced by a file of the same name and size.
#include <functional>
#include <string>

#include "tools/png_writer.h"
#include "tools/starter_game.h"
#include "tools/wav_writer.h"

namespace lk::tools {

namespace {

const Rgba kInk = rgba("#1E1A16");
const Rgba kPaper = rgba("#F4EBC8");
const Rgba kWood = rgba("#8A5A32");
const Rgba kBrass = rgba("#D9B25F");

// The border is drawn inside the w x h size, so a framed picture never grows past the size asked
// for.
Picture framed(int w, int h, Rgba fill, Rgba border = kInk, int thickness = 3) {
    Picture p(w, h, fill);
    p.frame(0, 0, w, h, thickness, border);
    return p;
}

Picture room(int n) {
    // One wall colour a room, so the rooms tell apart at a glance.
    static const char* kWalls[] = {"#5B6C7D", "#6E7B5B", "#7D6A5B", "#5B7D7A", "#735B7D",
                                   "#7D5B63", "#5F5B7D", "#7B7D5B", "#5B7D62"};
    // n counts from 1 and must not be lower, or the index turns negative. Rooms 1 to 9 each get
    // their own colour; a tenth would wrap round to the first.
    Rgba wall = rgba(kWalls[(n - 1) % 9]);
    // Three fifths of each wall channel, rounded down: the first wall #5B6C7D (91, 108, 125) gives
    // a floor of 54, 64, 75, the same hue but darker.
    Rgba floor{static_cast<std::uint8_t>(wall.r * 3 / 5), static_cast<std::uint8_t>(wall.g * 3 / 5),
               static_cast<std::uint8_t>(wall.b * 3 / 5), 255};
    Picture p(800, 480, wall);
    // The floor fills rows 340 to 480, and the 6-pixel line above it starts at 334 so that it ends
    // just where the floor begins.
    p.rect(0, 340, 800, 140, floor);
    p.rect(0, 334, 800, 6, kInk);
    // Drawn last, so that the border lies over the ends of the floor and its line.
    p.frame(0, 0, 800, 480, 4, kInk);
    return p;
}

// Both states are 120 x 200, the size of the collider the scene gives the door, so swapping the
// pictures moves nothing and the clickable area fits either.
Picture cupboard(bool open) {
    Picture p = framed(120, 200, open ? rgba("#3A2A1E") : kWood, kInk, 4);
    if (open) {
        // From 4 to 116 across, which leaves the 4-pixel border clear on both sides.
        p.rect(4, 60, 112, 6, kWood); // a shelf
    } else {
        // The gap between the two door leaves, centred on x = 60, with a knob 12 pixels to either
        // side of it.
        p.rect(58, 4, 4, 192, kInk);
        p.disc(48, 100, 5, kBrass);
        p.disc(72, 100, 5, kBrass);
    }
    return p;
}

// 110 x 100 in both states, matching the collider of the lock's hotspot in the scene.
Picture safe(bool open) {
    Picture p = framed(110, 100, open ? rgba("#2A2E33") : rgba("#6F7780"), kInk, 4);
    if (!open) {
        p.disc(55, 50, 22, rgba("#B8BEC4"));
        p.disc(55, 50, 6, kInk);
    }
    return p;
}

Picture key_item() {
    Picture p(60, 60);
    p.disc(18, 30, 14, kBrass);
    p.disc(18, 30, 6, rgba("#00000000"));
    p.rect(30, 26, 26, 8, kBrass);
    p.rect(46, 34, 5, 10, kBrass);
    p.rect(38, 34, 5, 7, kBrass);
    return p;
}

// 140 x 230 in both states, matching the exit's collider in the scene.
Picture exit_door(bool open) {
    Picture p = framed(140, 230, open ? rgba("#FFF2B0") : rgba("#6B4A2B"), kInk, 6);
    if (!open) {
        p.disc(110, 120, 7, kBrass);
        p.rect(108, 130, 4, 10, kInk);
    }
    return p;
}

// Body and legs are centred on x = 35, and the legs run down to row 120, so the feet stand on the
// picture's lower edge.
Picture figure() {
    Picture p(70, 120);
    p.disc(35, 20, 16, rgba("#E8C39E"));
    p.rect(17, 38, 36, 56, rgba("#3F6FA8"));
    p.rect(20, 94, 12, 26, kInk);
    p.rect(38, 94, 12, 26, kInk);
    return p;
}

Picture triangle_icon(int w, int h, bool up, Rgba c) {
    Picture p(w, h);
    // The tip sits in the middle, 4 pixels from its edge, and the base keeps 6 pixels from the
    // sides. At 56 x 32 an upward one has its tip at (28, 4) and its base from (6, 28) to (50,
    // 28).
    if (up) p.triangle(w / 2.0, 4, w - 6.0, h - 4.0, 6, h - 4.0, c);
    else p.triangle(6, 4, w - 6.0, 4, w / 2.0, h - 4.0, c);
    return p;
}

Picture arrow() {
    Picture p(60, 60);
    // The dark triangle goes first; the smaller light one over it leaves the dark rim showing.
    p.triangle(8, 6, 54, 30, 8, 54, kInk);
    p.triangle(13, 14, 46, 30, 13, 46, rgba("#F2E6C8"));
    return p;
}

Picture sound_icon(bool off) {
    Picture p(40, 40);
    // Only the slanted bar, without a speaker: the scene lays this picture over icon_sound, at
    // order 306 against 305. The bar is a four-cornered shape cut into two triangles that share
    // the edge from (4, 8) to (36, 32).
    if (off) {
        p.triangle(4, 8, 8, 4, 36, 32, rgba("#D04040"));
        p.triangle(4, 8, 36, 32, 32, 36, rgba("#D04040"));
        return p;
    }
    p.rect(6, 14, 10, 12, kPaper);
    // The cone widens from 12 to 32 pixels, so it takes two triangles that share the edge from
    // (14, 14) to (28, 36).
    p.triangle(14, 14, 28, 4, 28, 36, kPaper);
    p.triangle(14, 14, 28, 36, 14, 26, kPaper);
    return p;
}

Picture cursor(bool zoom) {
    Picture p(32, 32);
    if (zoom) {
        p.disc(13, 13, 10, kInk);
        p.disc(13, 13, 7, kPaper);
        // The handle is a slanted bar, again two triangles with a shared edge.
        p.triangle(19, 22, 22, 19, 30, 27, kInk);
        p.triangle(19, 22, 30, 27, 27, 30, kInk);
    } else {
        // The tip is at (2, 2); the scene's hotSpot of (3, 3) falls just inside it, so moving the
        // tip means changing that too.
        p.triangle(2, 2, 22, 14, 10, 24, kInk);
        p.triangle(5, 6, 18, 14, 10, 20, kPaper);
    }
    return p;
}

// Drawing waits until draw is called, so building the table makes no pictures and starter_media
// holds one drawn picture at a time.
struct PictureEntry {
    std::string name;
    std::function<Picture()> draw;
};

// Each name becomes images/<name>.png and must match an image path in the scene. The item's name
// is built from key_item, so its picture follows when that number changes.
std::vector<PictureEntry> pictures() {
    return {
        {"title", [] {
             // The heading's plate spans rows 70 to 180. The scene puts the heading 125 above the
             // centre, which is row 240 - 125 = 115, so the plate is behind it.
             Picture p = framed(800, 480, rgba("#2E3A4A"), kInk, 6);
             p.rect(150, 70, 500, 110, rgba("#3D4C5F"));
             p.frame(150, 70, 500, 110, 3, kBrass);
             return p;
         }},
        {"button", [] { return framed(200, 56, kBrass, rgba("#5A4420"), 3); }},
        {"inst_panel", [] { return framed(560, 320, kPaper, kInk, 4); }},
        {"cupboard_closed", [] { return cupboard(false); }},
        {"cupboard_open", [] { return cupboard(true); }},
        {"note", [] { return framed(100, 60, kPaper, rgba("#8C7A50"), 2); }},
        {"safe_closed", [] { return safe(false); }},
        {"safe_open", [] { return safe(true); }},
        {"inner_view", [] { return framed(600, 400, kPaper, kInk, 6); }},
        {"zoom1_bg", [] { return framed(600, 400, rgba("#4A5563"), kInk, 6); }},
        {"wheel", [] { return framed(80, 80, rgba("#E8E2D0"), kInk, 4); }},
        {"item_" + std::to_string(StarterNumbers::key_item), [] { return key_item(); }},
        {"exit_closed", [] { return exit_door(false); }},
        {"exit_open", [] { return exit_door(true); }},
        {"figure", [] { return figure(); }},
        {"hud_strip", [] { return Picture(90, 480, rgba("#1F2630DC")); }},
        {"slot", [] { return framed(70, 70, rgba("#3A4656"), rgba("#8896A8"), 3); }},
        {"panel_up", [] { return triangle_icon(56, 32, true, kPaper); }},
        {"panel_down", [] { return triangle_icon(56, 32, false, kPaper); }},
        {"arrow", [] { return arrow(); }},
        {"icon_sound", [] { return sound_icon(false); }},
        {"icon_sound_off", [] { return sound_icon(true); }},
        {"close", [] {
             Picture p(48, 48);
             p.disc(24, 24, 22, kInk);
             p.disc(24, 24, 19, rgba("#C04A3A"));
             p.rect(12, 21, 24, 6, kPaper);
             return p;
         }},
        {"zoom_backdrop", [] { return Picture(800, 480, rgba("#00000096")); }},
        {"inner_backdrop", [] { return Picture(800, 480, rgba("#000000B4")); }},
        {"blur", [] { return Picture(800, 480, rgba("#FFFFFF28")); }},
        {"complete", [] { return framed(400, 120, rgba("#E6C64E"), kInk, 5); }},
        {"end_page", [] {
             // The plate covers rows 120 to 320, behind the score and its label; the heading at
             // row 90 and the buttons at row 410 stay outside it.
             Picture p = framed(800, 480, rgba("#22303F"), kInk, 6);
             p.rect(200, 120, 400, 200, rgba("#2F4053"));
             p.frame(200, 120, 400, 200, 3, kBrass);
             return p;
         }},
        {"effect_glow", [] {
             // Two discs of one colour, the inner one more opaque, so the glow is strongest in the
             // middle.
             Picture p(90, 90);
             p.disc(45, 45, 44, rgba("#FFF6C080"));
             p.disc(45, 45, 26, rgba("#FFF6C0C0"));
             return p;
         }},
        {"ad_loader", [] { return Picture(800, 480, rgba("#000000C8")); }},
        {"cursor", [] { return cursor(false); }},
        {"cursor_zoom", [] { return cursor(true); }},
    };
}

struct SoundEntry {
    const char* file;
    std::vector<Tone> tones;
};

std::vector<SoundEntry> sounds() {
    using W = Tone::Wave;
    return {
        {"bg_loop.wav", {{W::Sine, 0, 2.0, 110, 110, 0.08}, {W::Sine, 0, 2.0, 164.8, 164.8, 0.06}, {W::Sine, 0, 2.0, 220, 220, 0.05}}},
        {"whoosh.wav", {{W::Noise, 0, 0.3, 0, 0, 0.25}}},
        {"click.wav", {{W::Square, 0, 0.04, 1400, 1400, 0.3}}},
        {"tick.wav", {{W::Sine, 0, 0.04, 2200, 2200, 0.4}}},
        {"door.wav", {{W::Square, 0, 0.5, 140, 70, 0.2}}},
        {"thunk.wav", {{W::Sine, 0, 0.15, 180, 60, 0.7}}},
        {"fanfare.wav", {{W::Sine, 0, 0.25, 523.3, 523.3, 0.5}, {W::Sine, 0.25, 0.25, 659.3, 659.3, 0.5}, {W::Sine, 0.5, 0.5, 784, 784, 0.5}}},
        {"pickup.wav", {{W::Sine, 0, 0.2, 660, 1320, 0.45}}},
        {"slide.wav", {{W::Noise, 0, 0.15, 0, 0, 0.2}}},
        {"buzz.wav", {{W::Square, 0, 0.25, 90, 90, 0.25}}},
    };
}

} // namespace

// `rooms` must be the count the scene was built with; with a smaller one the scene would name room
// pictures that are not made.
std::vector<StarterFile> starter_media(int rooms) {
    std::vector<StarterFile> out;
    for (const auto& p : pictures()) out.push_back({"images/" + p.name + ".png", encode_png(p.draw())});
    for (int n = 1; n <= rooms; ++n)
        out.push_back({"images/room_" + std::to_string(n) + ".png", encode_png(room(n))});
    for (const auto& s : sounds()) out.push_back({std::string("sounds/") + s.file, encode_wav(synthesise(s.tones))});
    return out;
}

} // namespace lk::tools
