// The presentation helpers on the util scene: continuous screen capture and
// ss_scale, the sprite made from a capture, the particle-size slider and
// button binding with an argument.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/draw_list.h"
#include "rooms/my_screenshot.h"
#include "scene_fixture.h"
#include "util/button_extension.h"
#include "util/particle_size_change.h"

namespace lk::test {
namespace {

class ScreenHelpers : public SceneTest {
protected:
    ScreenHelpers() : SceneTest("util") {}

    int captures() { return game->platform().screenshot().captures(); }
    MyScreenShot& shot() { return *node("shot")->get<MyScreenShot>(); }
    RawImage& image() { return *node("shot/image")->get<RawImage>(); }
};

TEST_F(ScreenHelpers, CaptureScaleFollowsTheLatestCapture) {
    run(PlatformKind::Desktop, 1920, 1080);
    // No room shown yet: nothing captured, the scale keeps its initial 1.
    EXPECT_EQ(captures(), 0);
    EXPECT_EQ(gs().ss_scale, 1.0f);

    script("click Title/Play_Page/Play\nframes 1");
    ASSERT_TRUE(image().texture());
    EXPECT_EQ(image().texture()->height, 1080);
    const float h = 480.0f / 1080.0f; // single precision, as the scale is kept
    EXPECT_EQ(gs().ss_scale, h);
    script("expect state ss_scale 0.4444444\nexpect local shot/image scale 0.4444444 0.4444444 0.4444444");
    EXPECT_EQ(node("shot/image")->local_scale().z, h);

    // The window changes: the next capture brings the scale along.
    game->platform().app().set_screen_size(800, 480);
    game->step(2);
    EXPECT_EQ(image().texture()->height, 480);
    EXPECT_EQ(gs().ss_scale, 1.0f);
}

TEST_F(ScreenHelpers, RequestsMadeWhileACaptureIsInFlightAreCoalesced) {
    play();
    int before = captures();
    game->step(10);
    EXPECT_EQ(captures() - before, 10) << "one capture a frame while the room is shown";

    // The room asks every frame; extra requests in the same frame add nothing.
    before = captures();
    shot().Capture();
    EXPECT_TRUE(shot().capture_in_flight());
    shot().Capture();
    shot().Capture();
    game->step(1);
    EXPECT_EQ(captures() - before, 1);
    EXPECT_FALSE(shot().capture_in_flight()) << "the end of a capture frees the next request";

    // No room shown: no more captures.
    node("Bg1")->set_active(false);
    before = captures();
    game->step(5);
    EXPECT_EQ(captures(), before);
}

TEST_F(ScreenHelpers, SpriteFromTheCaptureIsAsTallAsTheContainer) {
    run(PlatformKind::Desktop, 1920, 1080);
    // Shown before any capture ended: the sprite stays as the scene made it.
    node("backdrop")->set_active(true);
    auto* sr = node("backdrop")->get<SpriteRenderer>();
    EXPECT_FALSE(sr->texture());
    EXPECT_EQ(sr->size().y, 20);
    EXPECT_EQ(sr->pivot().y, 1);
    node("backdrop")->set_active(false);

    script("click Title/Play_Page/Play\nframes 1");
    node("backdrop")->set_active(true);
    ASSERT_EQ(sr->texture(), image().texture());
    EXPECT_EQ(sr->size().x, 1920);
    EXPECT_EQ(sr->size().y, 1080);
    EXPECT_EQ(sr->pivot().x, 0.5f);
    EXPECT_EQ(sr->pivot().y, 0.5f);
    EXPECT_EQ(sr->pixels_per_unit(), 100);
    // Scaled as the zoom backdrop is, it fills the container's 480 units.
    EXPECT_NEAR(sr->unit_size().y * gs().ss_scale * 100, 480.0f, 1e-3);

    // Every activation takes the capture of that moment.
    node("backdrop")->set_active(false);
    game->platform().app().set_screen_size(800, 600);
    game->step(2);
    node("backdrop")->set_active(true);
    EXPECT_EQ(sr->size().y, 600);
}

TEST_F(ScreenHelpers, SaveCallbackExportsTheLatestCapture) {
    run();
    shot().OnSaveCallback();
    script("expect warning \"screenshot not saved: no capture yet\"");
    EXPECT_TRUE(game->platform().screenshot().exports().empty());

    play();
    shot().OnSaveCallback();
    shot().OnDiscardCallback();
    auto& exports = game->platform().screenshot().exports();
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].image, shot().latest());
    EXPECT_EQ(exports[0].path, game->platform().storage().data_path() + "screenshot.png");
}

TEST_F(ScreenHelpers, SliderSetsTheParticleStartSize) {
    run();
    auto* fx = node("fx")->get<ParticleEffect>();
    script("expect field fx particle_size_change.hSliderValue 1");
    EXPECT_EQ(fx->start_size, 1.0f);

    // Drawn over everything, in the rectangle x 25, y 45, 100 x 30 pixels.
    DrawList list = game->world().draw_list();
    ASSERT_FALSE(list.items.empty());
    EXPECT_EQ(list.items.back().order, INT_MAX);
    ASSERT_EQ(game->world().gui().sliders().size(), 1u);
    const auto& s = game->world().gui().sliders()[0];
    EXPECT_EQ(s.rect.x, 25);
    EXPECT_EQ(s.rect.y, 45);
    EXPECT_EQ(s.rect.width, 100);
    EXPECT_EQ(s.rect.height, 30);
    EXPECT_EQ(s.max, 10);

    struct Step {
        float x, y;
        bool press; // else a move with the pointer held
        float value;
    };
    Input& in = game->world().input();
    const Step steps[] = {
        {25, 60, true, 0},     // pressed at the left end
        {75, 60, false, 5},    // dragged half way
        {200, 300, false, 10}, // past the right end, outside: still held, clamped
    };
    for (const Step& st : steps) {
        if (st.press) in.pointer_down({st.x, st.y});
        else in.pointer_move({st.x, st.y});
        game->step(1);
        EXPECT_FLOAT_EQ(node("fx")->get<particle_size_change>()->hSliderValue, st.value) << st.x;
        game->step(1);
        EXPECT_FLOAT_EQ(fx->start_size, st.value) << "applied in the next per-frame step";
    }
    in.pointer_up({200, 300});
    game->step(1);
    // A press that misses the slider leaves it alone.
    in.pointer_down({400, 300});
    in.pointer_move({30, 60});
    game->step(2);
    EXPECT_FLOAT_EQ(fx->start_size, 10);
}

TEST_F(ScreenHelpers, ButtonBindingPassesItsValueOnEveryClick) {
    run();
    auto* button = node("more")->get<UIButton>();
    std::vector<std::int32_t> got;
    ButtonExtension::AddEventListener<std::int32_t>(button, 3, [&](std::int32_t v) { got.push_back(v); });
    script("click more");
    EXPECT_EQ(got, (std::vector<std::int32_t>{3}));
    script("click more");
    EXPECT_EQ(got, (std::vector<std::int32_t>{3, 3}));

    // Binding again adds a second listener; nothing is replaced.
    ButtonExtension::AddEventListener<std::int32_t>(button, 7, [&](std::int32_t v) { got.push_back(v); });
    got.clear();
    script("click more");
    EXPECT_EQ(got, (std::vector<std::int32_t>{3, 7}));

    ButtonExtension::AddEventListener<std::int32_t>(nullptr, 1, [&](std::int32_t v) { got.push_back(v); });
}

} // namespace
} // namespace lk::test
