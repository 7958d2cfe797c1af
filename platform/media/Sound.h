#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/media/PcmBuffer.h"

namespace platform {

class SoundChannel;

// Decoded audio shared by every play of it (a cheap handle). Samples keep the file's own rate; the
// mixer resamples while it plays.
class Sound {
  public:
    // Loads a WAV file (PCM 8/16/24/32-bit or float, mono or stereo, any rate).
    // Returns null (and logs) when the file is missing or unreadable.
    static std::shared_ptr<Sound> fromFile(const std::string& path);
    // The same from the bytes of a WAV file.
    static std::shared_ptr<Sound> fromWavBytes(std::span<const std::uint8_t> bytes,
                                               std::string* error = nullptr);
    // From interleaved stereo samples (-1..1) at sampleRate (tests, generated sounds).
    static std::shared_ptr<Sound> fromSamples(std::vector<float> interleavedStereo, int sampleRate);

    // Length in milliseconds.
    double length() const;

    // Starts playing from startMs; loops > 0 plays it that many more times, each again from startMs.
    // volume is a gain 0..2.5 (clamped). Plays on the current runtime's output (Runtime::audio()).
    // Returns null when no channel can be had (all channels busy, or no runtime).
    // The channel keeps playing when the caller drops it; stop() ends it.
    std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0, double volume = 1);

    const std::vector<float>& samples() const { return pcm_->samples; }
    int sampleRate() const { return pcm_->rate; }
    const std::shared_ptr<const PcmBuffer>& buffer() const { return pcm_; }

    explicit Sound(std::shared_ptr<const PcmBuffer> pcm);

  private:
    std::shared_ptr<const PcmBuffer> pcm_;
};

}  // namespace platform
