// Drawing only what changed must give the very pixels of drawing the whole
// frame: random edits of a frame (moves, fades, turns, new and removed items,
// swapped order, repainted pictures, texts) are drawn both ways and compared.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <memory>
#include <random>
#include <vector>

#include "backends/desktop/scene_renderer.h"
#include "backends/desktop/shot.h"
#include "backends/headless/headless_platform.h"
#include "engine/world_fixture.h"
#include "platform/components.h"

namespace lk {
namespace {

// The pixel size of the view in the tests that use Target. first_difference() packs a pixel into
// one number with kW, and the failure messages unpack it with the same kW, so the two must agree.
constexpr int kW = 400, kH = 240;

// A software renderer that draws into a surface in memory, so a test can read the finished pixels
// straight from `surface->pixels`.
struct Target {
    Target() {
        // Four bytes a pixel, of which the colour takes three and the fourth is unused: hence the
        // steps of x * 4 and the comparisons of 3 bytes.
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        scene = std::make_unique<SceneRenderer>(renderer, default_font_path());
    }
    ~Target() {
        // By hand and first: left to its own destructor, the scene would go only after this body,
        // when the renderer it was built on is already destroyed.
        scene.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;
};

// Sets only the screen size; the other fields keep the defaults of Camera, so every caller sees
// the same piece of the world.
Camera target_camera() {
    Camera camera;
    camera.screen_w = kW;
    camera.screen_h = kH;
    return camera;
}

// The first differing pixel, or -1.
int first_difference(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < kH; ++y) {
        // Rows are found by each surface's own pitch, which may be larger than kW * 4.
        const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < kW; ++x)
            if (std::memcmp(ra + x * 4, rb + x * 4, 3) != 0) return y * kW + x;
    }
    return -1;
}

// A draw list changed by one random edit at a time. Its sprites share two pictures, so repainting
// one of them changes several items at once without touching the list.
class Edits {
public:
    // The picture is painted before the first items are made. A seed repeats its edits with the
    // same standard library, but the distributions may give other numbers with another one; the
    // tests compare two drawings of one list, so they don't depend on the exact sequence.
    explicit Edits(unsigned seed) : rng_(seed) {
        picture_ = std::make_shared<Texture>();
        picture_->width = picture_->height = 16;
        paint(0);
        // Opaque: drawn as a plain copy, and hides what is under it.
        wall_ = std::make_shared<Texture>();
        wall_->width = wall_->height = 8;
        wall_->rgba.assign(8 * 8 * 4, 255);
        // Red climbs from 0 to 63 * 4 = 252, so it fits a byte and makes each texel different;
        // alpha stays at the 255 filled in above.
        for (size_t p = 0; p < 64; ++p) wall_->rgba[p * 4] = static_cast<std::uint8_t>(p * 4);
        for (int i = 0; i < 12; ++i) list.items.push_back(make());
    }

    void edit() {
        auto& items = list.items;
        // Both ends are included, so there are nine kinds of edit; 8 falls to the last branch.
        int what = pick(0, 8);
        // An empty list must not reach pick(), whose upper end would be -1, below the lower one.
        // Index 0 is then right for the insertion that the next test forces.
        size_t i = items.empty() ? 0 : static_cast<size_t>(pick(0, static_cast<int>(items.size()) - 1));
        if (items.empty() || what == 0) {
            // The new item goes before item i, so it lands under or among the others in the order
            // of the list rather than always at its end.
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(i), make());
        } else if (what == 1) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (what == 2) {
            // Both indices may be the same; the step then changes nothing, and the two ways of
            // drawing must still agree.
            std::swap(items[i], items[static_cast<size_t>(pick(0, static_cast<int>(items.size()) - 1))]);
        } else if (what == 3) {
            // Moves add up over the steps, so an item can wander out of the view and come back.
            items[i].transform.tx += coord(-0.5f, 0.5f);
            items[i].transform.ty += coord(-0.5f, 0.5f);
        } else if (what == 4) {
            items[i].color.a = coord(0.0f, 1.0f);
        } else if (what == 5) {
            // Keeps the position and replaces the rest of the transform; three times out of four
            // the new turn is 0, so this also straightens turned items.
            items[i].transform = turned(items[i].transform.tx, items[i].transform.ty);
        } else if (what == 6) {
            // No item of the list differs after this: only the picture's bytes and its generation
            // do. Shades 256 apart, such as 1 and 257, even give the same bytes, as 256 * 7 is a
            // multiple of 256.
            paint(pick(1, 1000));
        } else if (what == 7) {
            items[i].size = {coord(0.1f, 1.5f), coord(0.1f, 1.5f)};
        } else {
            items[i].color.r = coord(0.0f, 1.0f);
        }
    }

    DrawList list;

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float coord(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    // One item in four is turned, by less than 90; the others stay upright, so both ways of
    // placing an item come up in every run.
    Affine turned(float x, float y) { return Affine::trs({x, y}, pick(0, 3) == 0 ? coord(0, 90) : 0.0f, {1, 1}); }

    // Rewrites the shared picture in place; its size stays 16 x 16 and the pointer in the items
    // stays the same.
    void paint(int shade) {
        picture_->rgba.assign(16 * 16 * 4, 0);
        for (size_t p = 0; p < 16 * 16; ++p) {
            // The cast keeps the low byte: shade 40 at texel 10 gives 290, stored as 34.
            picture_->rgba[p * 4] = static_cast<std::uint8_t>(shade * 7 + p);
            picture_->rgba[p * 4 + 1] = static_cast<std::uint8_t>(p * 3);
            // Texels 0, 5, 10 and so on are half transparent, so this picture has to be blended
            // and lets what is under it through, unlike wall_.
            picture_->rgba[p * 4 + 3] = p % 5 == 0 ? 128 : 255;
        }
        // Must follow every change of the bytes: with the same pointer and size, this is the mark
        // that the picture is a new one.
        ++picture_->generation;
    }

    // A random item of one of five kinds. Size and colour are drawn for all of them first, and a
    // kind then overrides what it needs.
    DrawItem make() {
        DrawItem item;
        item.transform = turned(coord(-2, 2), coord(-1.2f, 1.2f));
        item.size = {coord(0.05f, 1.5f), coord(0.05f, 1.5f)};
        // Half the items have an alpha of exactly 1 and the rest at least 0.2, so there are both
        // full covers and see-through items, and none starts out invisible.
        item.color = {coord(0, 1), coord(0, 1), coord(0, 1), pick(0, 1) ? 1.0f : coord(0.2f, 1)};
        switch (pick(0, 4)) {
        case 0: item.kind = DrawItem::Rect; break;
        case 1:
            item.kind = DrawItem::Sprite;
            // Nonzero in two cases of three, so the blended picture comes up twice as often as the
            // opaque one.
            item.texture = pick(0, 2) ? picture_ : wall_;
            if (pick(0, 1)) item.size = {0.16f, 0.16f}; // the picture's own pixel size
            break;
        case 2: item.kind = DrawItem::Particle; item.size = {0.03f, 0.03f}; break;
        case 3: item.kind = DrawItem::Rect; item.blur = coord(0, 3); break;
        default:
            item.kind = DrawItem::Text;
            item.text = pick(0, 1) ? "Hint" : "Open the door";
            item.font_size = 0.3f;
            item.align = "left";
            break;
        }
        return item;
    }

    std::mt19937 rng_;
    // Held for the whole test, so a picture that no item uses at the moment can still be repainted
    // and given to a later item.
    TextureRef picture_, wall_;
};

// `shown` lives through all steps of a seed, so the partial target builds on its own earlier
// pixels, and an area wrongly left out stays visible as a difference. The other target gets an
// empty memo each step, which makes it draw the whole frame.
TEST(SceneRendererChanges, DrawingOnlyTheChangesGivesTheWholeFramesPixels) {
    // Declared first and so destroyed last, after the renderers and surfaces made below.
    MediaLibraries media;
    Camera camera = target_camera();
    const SDL_Rect area{0, 0, kW, kH};
    for (unsigned seed : {1u, 2u, 3u}) {
        Edits edits(seed);
        Target partial, whole;
        FrameMemo shown;
        int partly = 0;
        for (int step = 0; step < 150; ++step) {
            // Step 0 draws the list as it was made, the first frame for both targets.
            if (step > 0) edits.edit();
            std::vector<SDL_Rect> drawn = partial.scene->draw_changes(shown, edits.list, camera, area);
            // An empty result means nothing was drawn. Otherwise the frame counts as partial when
            // its first rectangle is narrower or lower than the view.
            if (!drawn.empty() && (drawn[0].w < kW || drawn[0].h < kH)) ++partly;
            FrameMemo fresh;
            whole.scene->draw_changes(fresh, edits.list, camera, area);
            int at = first_difference(partial.surface, whole.surface);
            // Stops at the first difference, since later steps would draw on top of wrong pixels.
            // The number unpacks to a position: 965 is x = 965 % 400 = 165, y = 965 / 400 = 2.
            ASSERT_EQ(at, -1) << "seed " << seed << ", edit " << step << ": pixel " << at % kW << "," << at / kW;
        }
        // Without this, a draw_changes() that redrew everything each time would pass the
        // comparison too.
        EXPECT_GT(partly, 50) << "most edits should redraw part of the frame only";
    }
}

TEST(SceneRendererChanges, RedrawsNothingWhenNothingChangedAndAllWhenTheViewDid) {
    MediaLibraries media;
    Target target;
    Camera camera = target_camera();
    Edits edits(7);
    FrameMemo shown;
    SDL_Rect area{0, 0, kW, kH};
    // An empty memo has nothing to compare with, so the first call draws one rectangle; the same
    // call again finds no change and returns none.
    EXPECT_EQ(target.scene->draw_changes(shown, edits.list, camera, area).size(), 1u);
    EXPECT_TRUE(target.scene->draw_changes(shown, edits.list, camera, area).empty());
    // A view of another size (a resized window) or a camera that moved changes every pixel.
    SDL_Rect smaller{10, 0, kW - 20, kH};
    // The list and camera are the same as before; only the area differs, now 380 wide and starting
    // at x = 10. That alone must bring one rectangle of the full new width.
    auto all = target.scene->draw_changes(shown, edits.list, camera, smaller);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].w, smaller.w);
    camera.height = 5.0f;
    EXPECT_EQ(target.scene->draw_changes(shown, edits.list, camera, smaller).size(), 1u);
    // A target that loses its pixels once presented gets whole frames.
    shown.keeps_pixels = false;
    // Sends red to the far end, 0.7 to 0 or 0.3 to 1, so the item surely changes whatever the seed
    // gave it.
    edits.list.items[0].color.r = edits.list.items[0].color.r > 0.5f ? 0.0f : 1.0f;
    auto again = target.scene->draw_changes(shown, edits.list, camera, smaller);
    // Only one item changed, yet the rectangle must be the whole area, because nothing outside a
    // smaller one could be relied on to be still there.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].w, smaller.w);
    EXPECT_EQ(again[0].h, smaller.h);
}

// The memo keeps the address and generation of the list it last showed. While both match there is
// nothing to draw; when they don't, the items are compared.
TEST(SceneRendererChanges, AWorldsListUnchangedSinceItWasShownIsNotComparedAgain) {
    MediaLibraries media;
    HeadlessPlatform hp(test::fresh_data_folder());
    World world(hp.platform());
    Node* root = world.set_root(std::make_unique<Node>("Root"));
    auto* sprite = root->add_child("box")->add<SpriteRenderer>();
    sprite->set_size({100, 100});
    sprite->set_color({1, 0, 0, 1});
    world.tick(1.0 / 60);
    Target target, whole;
    Camera camera = target_camera();
    const SDL_Rect area{0, 0, kW, kH};
    FrameMemo shown;
    EXPECT_EQ(target.scene->draw_changes(shown, world.draw_list(), camera, area).size(), 1u);
    // A tick in which no component changes must leave the list at the same address with the same
    // generation; the checks on the memo below rest on that.
    world.tick(1.0 / 60);
    const DrawList& list = world.draw_list();
    EXPECT_TRUE(target.scene->draw_changes(shown, list, camera, area).empty());
    EXPECT_EQ(shown.list, &list);
    EXPECT_EQ(shown.generation, list.generation);
    // Changed through a setter: drawn again, to the pixels of a whole frame.
    sprite->set_color({0, 0, 1, 1});
    // No tick runs between the setter and this call, so draw_list() itself has to bring the new
    // colour into the list.
    EXPECT_FALSE(target.scene->draw_changes(shown, world.draw_list(), camera, area).empty());
    FrameMemo fresh;
    whole.scene->draw_changes(fresh, world.draw_list(), camera, area);
    EXPECT_EQ(first_difference(target.surface, whole.surface), -1);
    // A memo that forgot its list (a capture it may show was drawn again) compares: the same, nothing drawn.
    shown.list = nullptr;
    EXPECT_TRUE(target.scene->draw_changes(shown, world.draw_list(), camera, area).empty());
    // The comparison found no change, but it must still note the list again, so that the next
    // frame can take the short way.
    EXPECT_EQ(shown.list, &world.draw_list());
}

// A picture read from its file and blended again and again gets a plan,
// whichever way it was decoded into its texture.
TEST(SceneRendererChanges, APictureFromAFileBlendedOftenGetsABlendPlan) {
    MediaLibraries media;
    HeadlessPlatform hp(test::fresh_data_folder());
    World world(hp.platform());
    Node* root = world.set_root(std::make_unique<Node>("Root"));
    auto bell = std::make_shared<Texture>();
    // `rgba` stays empty, so the pixels can come only from this file; width and height are set by
    // hand because the sprite takes its size from them.
    bell->source = std::string(LK_SOURCE_DIR) + "/scenes/demo/images/bell_2.png";
    bell->width = 70;
    bell->height = 150;
    auto* sprite = root->add_child("bell")->add<SpriteRenderer>();
    sprite->set_texture(bell);
    sprite->set_pixels_per_unit(50); // the target's pixels a unit: drawn at its own size, not resampled
    Target target;
    // Gives the scene the surface behind the renderer, which it needs to blend pictures with its
    // own loop instead of through SDL.
    target.scene->set_software_target(target.surface);
    FrameMemo shown;
    for (int i = 0; i < 5; ++i) {
        // A new place each frame, so the sprite is blended again each time: 0.05 units at 50
        // pixels a unit is 2.5 pixels a step, with no resampling.
        sprite->node()->set_local_position({0.05f * static_cast<float>(i), 0, 0});
        world.tick(1.0 / 60);
        target.scene->draw_changes(shown, world.draw_list(), target_camera(), SDL_Rect{0, 0, kW, kH});
    }
    // Checked first: if the sprite had gone through SDL, the number of plans below would say
    // nothing about this loop.
    ASSERT_GT(target.scene->own_copies(), 2u) << "blended by our own loop";
    // One plan for the one picture: the later blends must reuse it rather than make another at
    // each position.
    EXPECT_EQ(target.scene->blend_plans(), 1u);
}

// A capture the frame shows only under opaque pictures or fills may wait
// undrawn: the frame's pixels must not depend on it then, and must where
// it may show.
TEST(SceneRendererChanges, ACaptureUnderAnOpaqueCoverIsNotShown) {
    // `shown` and `seen` may differ in one direction only. Finding a hidden capture shown merely
    // draws it for nothing, as with the turned cover; finding a visible one hidden would leave old
    // pixels on the screen.
    struct Case {
        const char* name;
        bool cover;
        float alpha;
        int order; // the cover's; the capture's is 0
        float size, turn;
        bool shown; // as shows() finds
        bool seen;  // whether the frame's pixels depend on it
    };
    // The capture is 300 x 200, so a cover of 10000 hides it entirely, and one of 20 leaves most
    // of it in sight.
    const Case cases[] = {
        {"no cover", false, 1, 1, 10000, 0, true, true},
        {"opaque cover over it", true, 1, 1, 10000, 0, false, false},
        {"cover almost opaque", true, 0.99f, 1, 10000, 0, true, true},
        {"cover under it", true, 1, -1, 10000, 0, true, true},
        {"cover smaller than it", true, 1, 1, 20, 0, true, true},
        {"cover turned, drawn as geometry: not counted", true, 1, 1, 10000, 10, true, false},
    };
    MediaLibraries media;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessPlatform hp(test::fresh_data_folder());
        World world(hp.platform());
        Node* root = world.set_root(std::make_unique<Node>("Root"));
        auto capture = std::make_shared<Texture>();
        capture->width = 64;
        capture->height = 64;
        // The capture has no bytes and no source file; its pixels come from the SDL texture that
        // the set_external() callback returns for it below.
        capture->backend_handle = 1;
        auto* shot = root->add_child("shot")->add<SpriteRenderer>();
        shot->set_texture(capture);
        shot->set_size({300, 200});
        if (c.cover) {
            Node* n = root->add_child("cover");
            auto* cover = n->add<SpriteRenderer>();
            cover->set_size({c.size, c.size});
            cover->set_color({0.2f, 0.3f, 0.4f, c.alpha});
            cover->set_order(c.order);
            n->set_local_rotation_z(c.turn);
        }
        world.tick(1.0 / 60);
        Target target;
        // Made on the target's own renderer, as SDL textures can't be used with another, and with
        // target access, because the loop below renders into it.
        SDL_Texture* pixels = SDL_CreateTexture(target.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 64, 64);
        ASSERT_NE(pixels, nullptr);
        target.scene->set_external([&](const Texture* t) { return t == capture.get() ? pixels : nullptr; });
        const SDL_Rect area{0, 0, kW, kH};
        EXPECT_EQ(target.scene->shows(world.draw_list(), target_camera(), area, capture.get()), c.shown);
        Texture other;
        // A picture that no item of the list uses is never shown, even with the same list and
        // view.
        EXPECT_FALSE(target.scene->shows(world.draw_list(), target_camera(), area, &other));
        // The frame drawn over a capture of one colour, then of another.
        std::vector<Uint8> frames[2];
        for (int k = 0; k < 2; ++k) {
            SDL_SetRenderTarget(target.renderer, pixels);
            // Red and blue trade places between the two rounds, a difference of 240. Through a
            // cover of alpha 0.99 about 2 levels of that remain, still enough to change the
            // frame's bytes.
            SDL_SetRenderDrawColor(target.renderer, k ? 250 : 10, 120, k ? 10 : 250, 255);
            SDL_RenderClear(target.renderer);
            // Back to the surface; otherwise the frame would be drawn into the capture itself.
            SDL_SetRenderTarget(target.renderer, nullptr);
            ++capture->generation; // as the kit marks a capture drawn
            // A new memo for each round, so both frames are drawn whole and can differ only by the
            // capture.
            FrameMemo fresh;
            target.scene->draw_changes(fresh, world.draw_list(), target_camera(), area);
            const auto* p = static_cast<const Uint8*>(target.surface->pixels);
            // Copied out because the second round draws over the same surface.
            frames[k].assign(p, p + target.surface->pitch * kH);
        }
        EXPECT_EQ(frames[0] != frames[1], c.seen) << "the frame depends on the capture's pixels";
        // The callback refers to `pixels`, so it is taken away before the texture is destroyed,
        // and the texture goes before the renderer that owns it.
        target.scene->set_external({});
        SDL_DestroyTexture(pixels);
    }
}

TEST(SceneRendererChanges, WhatATargetShowsDoesNotKeepItsPicturesAlive) {
    // A screen capture the game let go of must be free for the next capture.
    MediaLibraries media;
    Target target;
    Camera camera = target_camera();
    auto capture = std::make_shared<Texture>();
    capture->width = capture->height = 4;
    capture->rgba.assign(4 * 4 * 4, 200);
    DrawList list;
    DrawItem item;
    item.texture = capture;
    item.size = {1, 1};
    item.color = {1, 1, 1, 1};
    list.items.push_back(item);
    // The local item would otherwise still refer to the picture when the check below is made.
    item.texture.reset();
    FrameMemo shown;
    target.scene->draw_changes(shown, std::move(list), camera, SDL_Rect{0, 0, kW, kH});
    std::weak_ptr<Texture> watched = capture;
    capture.reset();
    // The scene and the memo are both still alive here, so neither may hold an owning reference to
    // the picture they last drew.
    EXPECT_TRUE(watched.expired());
}

// --- Pictures scaled far past the view (software targets resample them once)

// A target of any size, with a camera of one world unit a pixel, y up.
struct SizedTarget {
    SizedTarget(int w, int h) : w(w), h(h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        scene = std::make_unique<SceneRenderer>(renderer, default_font_path());
        camera.screen_w = w;
        camera.screen_h = h;
        // As many world units high as the target has pixels, which makes one unit one pixel.
        camera.height = static_cast<float>(h);
        // Divided as floats: whole numbers would turn 400 / 240 into 1.
        camera.aspect = static_cast<float>(w) / static_cast<float>(h);
    }
    ~SizedTarget() {
        scene.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // Draws `picture` at w x h pixels with its top left corner at pixel (x, y).
    void draw(const TextureRef& picture, double x, double y, double pw, double ph, bool mirrored = false) {
        DrawList list;
        DrawItem item;
        item.texture = picture;
        item.size = {1, 1};
        item.color = {1, 1, 1, 1};
        // From a top left corner in pixels, y down, to a centre in world units, y up, with the
        // origin mid-view. On a 400 x 240 view, a 1000 x 700 picture at (150, 100) gets cx = 150 +
        // 500 - 200 = 450 and cy = 120 - (100 + 350) = -330.
        float cx = static_cast<float>(x + pw / 2 - w / 2.0), cy = static_cast<float>(h / 2.0 - (y + ph / 2));
        // The item is one unit in size, so the scale is its size in pixels. A negative width flips
        // it about its centre, and it still covers the same pixels.
        item.transform = Affine::trs({cx, cy}, 0, {static_cast<float>(mirrored ? -pw : pw), static_cast<float>(ph)});
        list.items.push_back(item);
        // A new memo for each call, so the frame is drawn whole whatever the target held before.
        FrameMemo shown;
        scene->draw_changes(shown, std::move(list), camera, SDL_Rect{0, 0, w, h});
    }
    // The colour as 0xRRGGBB, with the unused top byte masked off. x and y must lie inside the
    // target; they are not checked.
    Uint32 at(int x, int y) const {
        return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4) &
               0xffffff;
    }
    int w, h;
    Camera camera;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;
};

// Textures take the scale mode of the hint when they are made.
class ScaleQuality {
public:
    // Sets the hint for as long as the object lives, so it has to be made before the targets and
    // textures it is meant for.
    explicit ScaleQuality(const char* mode) {
        const char* was = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
        // Copied, because the string belongs to SDL and may be freed once the hint is set anew.
        if (was) was_ = was;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, mode);
    }
    // An empty `was_` stands for a hint that was not set, and null puts it back to that.
    ~ScaleQuality() { SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, was_.empty() ? nullptr : was_.c_str()); }

private:
    std::string was_;
};

// Alpha is random like the colours, so these pictures test blending as well as scaling. The same
// seed gives the same bytes everywhere, as the standard fixes the sequence of mt19937.
TextureRef noise_picture(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    auto tex = std::make_shared<Texture>();
    tex->width = w;
    tex->height = h;
    tex->rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (auto& byte : tex->rgba) byte = static_cast<std::uint8_t>(rng());
    return tex;
}

TEST(SceneRendererScaled, APartOfAPictureScaledPastTheViewIsThatPartOfTheWholeCopy) {
    MediaLibraries media;
    struct Case {
        int src_w, src_h; // the picture
        int x, y;         // where its top left corner lands on the 400 x 240 view
        bool mirrored;
    };
    // Drawn at 1000 x 700: over four times the view, so only the part on it is resampled.
    const Case cases[] = {
        {16, 12, 0, 0, false},      // its top left part
        {16, 12, -300, -200, false},
        {16, 12, -600, -460, false}, // its bottom right corner
        {16, 12, 150, 100, false},   // the view's bottom right holds its top left part
        {16, 12, -310, -150, true},
        {1203, 901, -333, -251, false}, // shrunk
        {7, 1, -100, -50, false},       // one row: every row is the edge
    };
    for (const char* mode : {"nearest", "linear"}) {
        // Made before the targets of this round, so that the textures of both use the same mode.
        ScaleQuality quality(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(c.src_w) + "x" + std::to_string(c.src_h) + " at " +
                         std::to_string(c.x) + "," + std::to_string(c.y) + (c.mirrored ? " mirrored" : ""));
            // A negative sum wraps round to a large unsigned seed, which is well defined and stays
            // the same from run to run.
            TextureRef picture = noise_picture(c.src_w, c.src_h, static_cast<unsigned>(c.x * 7 + c.y));
            // The whole copy, on a target that holds it.
            SizedTarget whole(1000, 700);
            whole.draw(picture, 0, 0, 1000, 700, c.mirrored);
            SizedTarget view(400, 240);
            view.draw(picture, c.x, c.y, 1000, 700, c.mirrored);
            // One view of four-byte pixels, 384,000 bytes; the whole copy would take 2,800,000.
            EXPECT_LE(view.scene->resampled_bytes(), 400u * 240u * 4u);
            int wrong = 0;
            for (int y = 0; y < view.h; ++y)
                for (int x = 0; x < view.w; ++x) {
                    // From a view pixel to the same pixel of the whole copy: with the corner at
                    // -300, view column 0 is column 300. With the corner at 150, column 149 gives
                    // -1, which is outside the picture and must be black.
                    int px = x - c.x, py = y - c.y;
                    bool inside = px >= 0 && px < 1000 && py >= 0 && py < 700;
                    Uint32 want = inside ? whole.at(px, py) : 0;
                    // Every wrong pixel is counted, but only the first is reported: the counter is
                    // raised only after a mismatch, and is 0 only once.
                    if (view.at(x, y) != want && wrong++ == 0)
                        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << view.at(x, y)
                                      << ", the whole copy has " << want;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// A whole resampled copy is stretched straight into a picture of its own: the
// same pixels as the renderer's unblended scaled copy into a target.
TEST(SceneRendererScaled, AWholeResampledCopyIsTheRenderersScaledCopy) {
    MediaLibraries media;
    struct Case {
        int src_w, src_h, w, h;
    };
    // Enlarged, shrunk, a single row, and slightly shrunk. The first is 250 high, so its last 10
    // rows fall below the 240 of the view and aren't compared.
    const Case cases[] = {{16, 12, 333, 250}, {1203, 901, 400, 240}, {7, 1, 90, 3}, {50, 40, 37, 29}};
    for (const char* mode : {"nearest", "linear"}) {
        ScaleQuality quality(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(c.src_w) + "x" + std::to_string(c.src_h) + " to " +
                         std::to_string(c.w) + "x" + std::to_string(c.h));
            TextureRef picture = noise_picture(c.src_w, c.src_h, static_cast<unsigned>(c.w));
            SizedTarget ours(400, 240);
            ours.draw(picture, 0, 0, c.w, c.h);
            // The renderer alone: the picture scaled into a target, the target blended over black.
            SizedTarget sdl(400, 240);
            SDL_Surface* rgba = texture_surface(*picture, "");
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl.renderer, argb);
            SDL_Texture* target = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.w, c.h);
            ASSERT_TRUE(tex && target);
            // Copies colour and alpha as they are. Blending here would apply the alpha once now
            // and a second time when the target is drawn over black.
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
            SDL_SetRenderTarget(sdl.renderer, target);
            SDL_RenderCopy(sdl.renderer, tex, nullptr, nullptr);
            SDL_SetRenderTarget(sdl.renderer, nullptr);
            SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
            SDL_RenderClear(sdl.renderer);
            SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
            SDL_Rect at{0, 0, c.w, c.h};
            SDL_RenderCopy(sdl.renderer, target, nullptr, &at);
            // SDL may queue drawing commands; presenting carries them out, so the surface holds
            // the result before it is read.
            SDL_RenderPresent(sdl.renderer);
            int wrong = 0;
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 400; ++x)
                    if (ours.at(x, y) != sdl.at(x, y) && wrong++ == 0)
                        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << ours.at(x, y)
                                      << ", the renderer's copy gives " << sdl.at(x, y);
            EXPECT_EQ(wrong, 0);
            // The textures go before `sdl` leaves its scope, because destroying a renderer frees
            // its textures too.
            SDL_DestroyTexture(target);
            SDL_DestroyTexture(tex);
            SDL_FreeSurface(argb);
            SDL_FreeSurface(rgba);
        }
    }
}

TEST(SceneRendererScaled, APictureZoomedFarInIsResampledOnlyWhereSeen) {
    MediaLibraries media;
    // A 100 x 100 picture in four plain quarters, at scale 300 and 3000: its
    // whole copy would take 3.6 GB and 360 GB.
    auto picture = std::make_shared<Texture>();
    picture->width = picture->height = 100;
    picture->rgba.resize(100 * 100 * 4);
    // In the 0xRRGGBB form that at() returns, so a view pixel can be compared directly.
    const Uint32 quarter[4] = {0x102030, 0x405060, 0x708090, 0xa0b0c0};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // The lower half adds 2 and the right half adds 1: (60, 10) is quarter 1 and (10, 70)
            // is quarter 2.
            Uint32 c = quarter[(y >= 50) * 2 + (x >= 50)];
            std::uint8_t* p = &picture->rgba[static_cast<size_t>(y * 100 + x) * 4];
            p[0] = static_cast<std::uint8_t>(c >> 16), p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c), p[3] = 255;
        }
    for (const char* mode : {"nearest", "linear"})
        for (double scale : {300.0, 3000.0})
            for (int q = 0; q < 4; ++q) {
                SCOPED_TRACE(std::string(mode) + " at scale " + std::to_string(scale) + ", quarter " + std::to_string(q));
                ScaleQuality quality(mode);
                SizedTarget view(400, 240);
                double size = 100 * scale;
                // The view on the middle of one quarter, which fills it.
                double qx = (q % 2 ? 0.75 : 0.25) * size, qy = (q / 2 ? 0.75 : 0.25) * size;
                // Puts the quarter's middle at the view's middle. For quarter 1 at scale 300, qx =
                // 0.75 * 30000 = 22500 and qy = 7500, so the corner lands at (-22300, -7380). The
                // view then spans less than two texels across, far from the border at 50, so even
                // linear scaling mixes equal colours only.
                view.draw(picture, 200 - qx, 120 - qy, size, size);
                EXPECT_LE(view.scene->resampled_bytes(), 400u * 240u * 4u);
                int wrong = 0;
                for (int y = 0; y < view.h; ++y)
                    for (int x = 0; x < view.w; ++x) wrong += view.at(x, y) != quarter[q];
                EXPECT_EQ(wrong, 0);
            }
}

// The resampled part of a zoomed picture is drawn again under small changed areas. It must give
// the same pixels there as when the whole view is drawn, or seams would show along the square's
// path.
TEST(SceneRendererScaled, AZoomedPictureDrawnInPartsGivesTheWholeFramesPixels) {
    MediaLibraries media;
    Camera camera = target_camera();
    const SDL_Rect area{0, 0, kW, kH};
    TextureRef picture = noise_picture(16, 12, 5);
    for (const char* mode : {"nearest", "linear"}) {
        SCOPED_TRACE(mode);
        ScaleQuality quality(mode);
        Target partial, whole;
        FrameMemo shown;
        DrawList list;
        DrawItem back;
        back.texture = picture;
        back.size = {1, 1};
        // Not quite opaque, so drawing it twice over an area that wasn't cleared would show as a
        // difference.
        back.color = {1, 1, 1, 0.8f};
        list.items.push_back(back);
        DrawItem spot;
        spot.kind = DrawItem::Rect;
        spot.size = {0.3f, 0.3f};
        spot.color = {1, 0, 0, 1};
        list.items.push_back(spot);
        int partly = 0;
        for (int step = 0; step < 40; ++step) {
            // The picture slides and grows past the view every other frame; a
            // small square moves over it in every frame.
            if (step % 2 == 0) {
                // From 10 at step 0 to 24.06 at step 38, mostly fractional, so the texel borders
                // fall between pixels in ever new places.
                float zoom = 10.0f + static_cast<float>(step) * 0.37f;
                list.items[0].transform =
                    Affine::trs({static_cast<float>(step % 7) * 0.11f, -0.05f * static_cast<float>(step)}, 0, {zoom, zoom});
            }
            list.items[1].transform.tx = -2.0f + 0.1f * static_cast<float>(step);
            std::vector<SDL_Rect> drawn = partial.scene->draw_changes(shown, list, camera, area);
            if (!drawn.empty() && drawn[0].w < kW) ++partly;
            FrameMemo fresh;
            whole.scene->draw_changes(fresh, list, camera, area);
            int at = first_difference(partial.surface, whole.surface);
            ASSERT_EQ(at, -1) << "step " << step << ": pixel " << at % kW << "," << at / kW;
        }
        // The odd steps, 1 to 39, move only the square. That makes 20 frames that can be drawn in
        // part, and at most one of them may miss.
        EXPECT_GE(partly, 19);
    }
}

// No pixel is compared: the test is that positions far beyond the integer ranges pass through each
// way of drawing without a bad conversion, and that memory stays bounded.
TEST(SceneRendererScaled, HugeScalesAndSizesArePlacedWithoutOverflow) {
    // Each is drawn, whole and in parts; the sanitizer build checks every
    // conversion of a position to an integer.
    MediaLibraries media;
    TextureRef picture = noise_picture(8, 8, 3);
    // 3e9 is past a 32-bit int, 1e20 past a 64-bit one and 3e38 close to the largest float, so
    // sums and products with it overflow to infinity. Infinity itself can turn into NaN, for
    // instance when multiplied by 0.
    const float huge[] = {1e6f, 3e9f, 1e20f, 3e38f, std::numeric_limits<float>::infinity()};
    for (float s : huge)
        for (float turn : {0.0f, 30.0f}) {
            SCOPED_TRACE(std::to_string(s) + " turned " + std::to_string(turn));
            SizedTarget view(400, 240);
            DrawList list;
            DrawItem item;
            item.color = {1, 1, 1, 1};
            item.size = {1, 1};
            item.transform = Affine::trs({0, 0}, turn, {s, s});
            item.texture = picture;
            list.items.push_back(item);
            // Now the position is huge as well as the size, and the two scales differ.
            item.transform = Affine::trs({s, -s}, turn, {s, s / 3});
            list.items.push_back(item);
            item.texture.reset();
            list.items.push_back(item);
            item.kind = DrawItem::Text;
            item.text = "Open";
            item.font_size = 0.3f;
            item.transform = Affine::trs({0, 0}, turn, {s, s});
            list.items.push_back(item);
            item.kind = DrawItem::Particle;
            list.items.push_back(item);
            FrameMemo shown;
            view.scene->draw_changes(shown, list, view.camera, SDL_Rect{0, 0, 400, 240});
            // One changed colour with the same memo, so the second call has to work out which area
            // the huge item covers; draw() then goes without a memo.
            list.items[0].color.r = 0.5f;
            view.scene->draw_changes(shown, list, view.camera, SDL_Rect{0, 0, 400, 240});
            view.scene->draw(list, view.camera, SDL_Rect{0, 0, 400, 240});
            // At most three views' worth of pixels, 1,152,000 bytes, however large the scale.
            EXPECT_LE(view.scene->resampled_bytes(), 3u * 400u * 240u * 4u);
        }
}

} // namespace
} // namespace lk
#endif
