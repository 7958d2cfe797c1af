#pragma once
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SoundChannel;

// Decoded audio shared by every play of it (a cheap handle).
class Sound {
public:
    // Loads a WAV file (PCM 8/16-bit, mono or stereo, any rate; resampled to the mixer's rate).
    // Returns null (and logs) when the file is missing or unreadable.
    static std::shared_ptr<Sound> fromFile(const std::string& path);
    // From samples already in the mixer's format (tests, generated sounds).
    static std::shared_ptr<Sound> fromSamples(std::vector<float> interleavedStereo, int sampleRate);

    // Length in milliseconds.
    double length() const;

    // Starts playing once from startMs (loops > 0 plays it loops more times), at volume 0..2.5.
    // Returns null when no channel can be had (no device, all channels busy).
    std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0, double volume = 1);

    const std::vector<float>& samples() const { return samples_; }
    int sampleRate() const { return rate_; }

private:
    std::vector<float> samples_;  // interleaved stereo
    int rate_ = 44100;
};

}  // namespace platform
