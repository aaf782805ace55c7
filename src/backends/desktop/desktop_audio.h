#pragma once
// SDL2_mixer voices for the engine's sound sources. Clips are file paths,
// decoded once and kept for the run. The mixer is opened with the device, on
// the opening thread (mixer_library.h).
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/mixer_library.h"

#include "platform/services/audio_out.h"

namespace lk {

class DesktopAudio : public AudioOut {
public:
    DesktopAudio();
    ~DesktopAudio() override;
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    // Waits for the device to open; false when there is none.
    bool available() { return ready(); }
    // The program is ending: the destructor neither waits for a device still
    // opening nor closes an open one (SDL's close sleeps out what the device
    // still holds); the process's end lets go of it. The caller then leaves
    // SDL's audio alone too.
    void leave_at_exit() { leave_ = true; }

    int play(const std::string& clip, const std::string& name, float volume, float pitch, bool loop) override;
    void stop(int voice) override;
    bool is_playing(int voice) override;
    void set_paused(bool paused) override;
    bool paused() override { return paused_; }
    void set_master_volume(float volume) override;
    float master_volume() override { return master_; }

private:
    // What the opening thread fills in: shared, so the thread may outlive this object.
    struct Opening {
        MixerLibrary mix;
        std::atomic<bool> opened{false};
    };
    static void open_device(Opening& opening);
    // Joins the opening thread once; true when the device is open.
    bool ready();

    struct Channel {
        int voice = 0;     // the voice this channel plays or last played
        float volume = 1;  // the voice's own volume
    };
    int channel_of(int voice) const;
    void apply_volume(int channel);

    std::shared_ptr<Opening> opening_ = std::make_shared<Opening>();
    const MixerLibrary& mix_ = opening_->mix; // read only once the thread is joined and the device open
    bool open_ = false; // read from opening_ once the thread is joined
    bool leave_ = false;
    bool paused_ = false;
    float master_ = 1;
    int next_voice_ = 1;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<Channel> channels_;
    std::thread opener_; // last: it starts once every other member is set
};

} // namespace lk
