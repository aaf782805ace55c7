#pragma once
// Short sounds synthesised by code and written as WAV files (16-bit PCM,
// mono): the placeholder sounds of a new game.
#include <cstdint>
#include <string>
#include <vector>

namespace lk::tools {

constexpr int kSampleRate = 22050;

// One voice of a sound: a wave sweeping from `from_hz` to `to_hz` over
// `seconds`, starting at `at`, with short fades at both ends.
struct Tone {
    enum class Wave { Sine, Square, Noise };
    Wave wave = Wave::Sine;
    double at = 0, seconds = 0.1;
    double from_hz = 440, to_hz = 440;
    double volume = 0.5;
};

// The samples of the voices mixed, in -1 .. 1; noise is seeded, so the same
// tones always give the same samples.
std::vector<float> synthesise(const std::vector<Tone>& tones);

// The WAV file of the samples.
std::string encode_wav(const std::vector<float>& samples, int sample_rate = kSampleRate);

} // namespace lk::tools
