/*
 * Calls go in through the Platform struct the game is given, and the results are read back from
 * the fakes that HeadlessPlatform owns, so the struct's pointers must lead to the same objects the
 * accessors return. HeadlessAudio is also driven alone, where its event list and voice records are
 * checked after a fixed order of calls.
 */
#include "backends/headless/headless_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace lk {
namespace {

TEST(HeadlessPlatform, PlatformPointsAtTheOwnedFakes) {
    // The process id keeps parallel runs apart. The folder is not created here, so the last check
    // can tell whether the platform made it.
    auto folder = std::filesystem::temp_directory_path() / ("lk-platform-" + std::to_string(::getpid()));
    HeadlessPlatform hp(folder.string(), PlatformKind::Android, 1280, 720, "com.example.test");
    Platform p = hp.platform();
    EXPECT_EQ(p.kind, PlatformKind::Android);
    EXPECT_EQ(p.storage, &hp.storage());
    EXPECT_EQ(p.url_opener, &hp.url_opener());
    EXPECT_EQ(p.app, &hp.app());
    EXPECT_EQ(p.http, &hp.http());
    EXPECT_EQ(p.host_page, &hp.host_page());
    EXPECT_EQ(p.kit, &hp.kit());
    EXPECT_EQ(p.web_view, &hp.web_view());
    EXPECT_EQ(p.screenshot, &hp.screenshot());
    EXPECT_EQ(p.audio, &hp.audio());
    EXPECT_EQ(p.completions, &hp.completions());
    EXPECT_EQ(p.storage->data_path(), folder.string() + "/");
    EXPECT_EQ(p.app->app_id(), "com.example.test");

    // Captures follow the current screen size.
    hp.app().set_screen_size(720, 1280);
    // The platform was built at 1280 by 720, so 720 by 1280 can only come from the size set just
    // above.
    auto shot = p.screenshot->capture_screen();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width, 720);
    EXPECT_EQ(shot->height, 1280);
    EXPECT_FALSE(p.screenshot->export_png(nullptr, "x.png", nullptr));
    EXPECT_TRUE(p.screenshot->export_png(shot, "x.png", nullptr));
    // Two export calls leave one record, because the null image was refused without being listed.
    EXPECT_EQ(hp.screenshot().exports().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder)) << "nothing touched the disk";
}

TEST(HeadlessPlatform, UrlOpenerRefusesNonWebAddresses) {
    HeadlessPlatform hp("unused");
    hp.platform().url_opener->open_url("https://example.com/more");
    hp.platform().url_opener->open_url("javascript:alert(1)");
    EXPECT_EQ(hp.url_opener().opened(), std::vector<std::string>{"https://example.com/more"});
    EXPECT_EQ(hp.url_opener().refused(), std::vector<std::string>{"javascript:alert(1)"});
}

TEST(HeadlessAudio, VoicesPlayUntilStopped) {
    HeadlessAudio audio;
    int music = audio.play("music.ogg", "music", 0.5f, 1.0f, true);
    int click = audio.play("click.wav", "click", 1.0f, 1.2f, false);
    EXPECT_NE(music, click);
    EXPECT_EQ(audio.play("", "", 1, 1, false), 0);
    EXPECT_TRUE(audio.is_playing(click)) << "clip lengths are unknown, so it keeps playing";
    audio.stop(music);
    audio.stop(music);
    audio.stop(12345);
    audio.finish(click);
    EXPECT_FALSE(audio.is_playing(music));
    EXPECT_FALSE(audio.is_playing(click));
    // Two plays and the first stop of the music make three; the empty clip, the repeated stop, the
    // unknown id and the finish add no event.
    ASSERT_EQ(audio.events().size(), 3u);
    EXPECT_EQ(audio.events()[0].kind, AudioEvent::Play);
    EXPECT_EQ(audio.events()[2].kind, AudioEvent::Stop);
    EXPECT_EQ(audio.events()[2].clip, "music.ogg");
    // A finished voice keeps its record and can still be looked up.
    ASSERT_NE(audio.voice(click), nullptr);
    EXPECT_FLOAT_EQ(audio.voice(click)->pitch, 1.2f);

    // Volumes are clamped to the range 0 to 1, so 3 becomes 1 and -1 becomes 0.
    audio.set_master_volume(3.0f);
    EXPECT_FLOAT_EQ(audio.master_volume(), 1.0f);
    audio.set_master_volume(-1.0f);
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.0f);
}

} // namespace
} // namespace lk
