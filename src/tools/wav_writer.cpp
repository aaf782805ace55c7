/*
 * Turns a list of tones into mono samples, and samples into the bytes of a WAV file. The first
 * step adds the voices into one buffer, as long as the voice that ends last, and clips the sum;
 * the second puts a 44-byte header before 16-bit little-endian samples. The two share no state,
 * but the encoder relies on samples within -1 .. 1 and does not clip them itself.
 */
#include "tools/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lk::tools {

std::vector<float> synthesise(const std::vector<Tone>& tones) {
    double end = 0;
    for (const Tone& t : tones) end = std::max(end, t.at + t.seconds);
    std::vector<float> out(static_cast<std::size_t>(std::ceil(end * kSampleRate)), 0.0f);
    // One noise state runs through the whole list, so reordering noise tones changes their
    // samples.
    std::uint32_t noise = 0x2545f491u;
    for (const Tone& t : tones) {
        const auto first = static_cast<std::size_t>(t.at * kSampleRate);
        const auto count = static_cast<std::size_t>(t.seconds * kSampleRate);
        // In samples: a 0.1 s tone fades over 0.01 s (220.5 samples), a 0.02 s tone over a quarter
        // of itself (110.25), so the two fades never overlap.
        const double fade = std::min(0.01, t.seconds / 4) * kSampleRate;
        double phase = 0;
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            const double f = static_cast<double>(i) / static_cast<double>(std::max<std::size_t>(1, count));
            // Phase counts cycles and is summed step by step, so a sweep changes pitch without
            // jumps in the wave.
            phase += (t.from_hz + (t.to_hz - t.from_hz) * f) / kSampleRate;
            double v = 0;
            switch (t.wave) {
            case Tone::Wave::Sine: v = std::sin(2 * std::numbers::pi * phase); break;
            case Tone::Wave::Square: v = std::fmod(phase, 1.0) < 0.5 ? 1 : -1; break;
            case Tone::Wave::Noise:
                noise = noise * 1664525u + 1013904223u;
                // The upper 24 bits, divided by 2^23 and less 1, run from -1 to just under 1.
                v = static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1;
                break;
            }
            const double di = static_cast<double>(i), left = static_cast<double>(count - i);
            const double envelope = std::min({1.0, di / fade, left / fade});
            out[first + i] += static_cast<float>(v * envelope * t.volume);
        }
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

namespace {
void le(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xffu);
}
} // namespace

std::string encode_wav(const std::vector<float>& samples, int sample_rate) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's head make 36.
    le(out, 36 + data_bytes, 4);
    out += "WAVEfmt ";
    le(out, 16, 4);                                     // format chunk size
    le(out, 1, 2);                                      // PCM
    le(out, 1, 2);                                      // mono
    le(out, static_cast<std::uint32_t>(sample_rate), 4);
    le(out, static_cast<std::uint32_t>(sample_rate * 2), 4); // bytes a second
    le(out, 2, 2);                                      // bytes a frame
    le(out, 16, 2);                                     // bits a sample
    out += "data";
    le(out, data_bytes, 4);
    for (float s : samples) {
        // -1 becomes -32767 and 1 becomes 32767, so both ends fit 16 bits.
        auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
        le(out, static_cast<std::uint16_t>(v), 2);
    }
    return out;
}

} // namespace lk::tools
