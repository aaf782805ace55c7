// The window's sound with a device that opens (SDL's dummy driver): the
// mixer, opened with the device rather than linked, decodes and plays the
// demo's clips, WAV and Ogg.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <SDL.h>

#include "backends/desktop/desktop_audio.h"

namespace lk {
namespace {

class DummyDevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* was = std::getenv("SDL_AUDIODRIVER")) before_ = was, had_ = true;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        if (had_) setenv("SDL_AUDIODRIVER", before_.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    std::string before_;
    bool had_ = false;
};

TEST_F(DummyDevice, ClipsOfEachKindPlayAndStop) {
    const std::string sounds = std::string(LK_SOURCE_DIR) + "/scenes/demo/sounds/";
    DesktopAudio audio;
    ASSERT_TRUE(audio.available());
    struct Case {
        const char* clip;
        bool loop;
    };
    for (const Case& c : {Case{"click.wav", false}, Case{"bg_loop.ogg", true}}) {
        SCOPED_TRACE(c.clip);
        int voice = audio.play(sounds + c.clip, c.clip, 0.5f, 1.0f, c.loop);
        ASSERT_GT(voice, 0);
        EXPECT_TRUE(audio.is_playing(voice));
        audio.stop(voice);
        EXPECT_FALSE(audio.is_playing(voice));
    }
    // A file that is no sound gives no voice.
    EXPECT_EQ(audio.play(sounds + "../scene.json", "scene", 1.0f, 1.0f, false), 0);
}

} // namespace
} // namespace lk
