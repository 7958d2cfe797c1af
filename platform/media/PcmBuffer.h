#pragma once
#include <cstddef>
#include <vector>

namespace platform {

// Decoded audio: interleaved stereo float samples (-1..1) at their own sample rate. Immutable once
// made and shared by every voice that plays it.
struct PcmBuffer {
    std::vector<float> samples;  // left, right, left, right, ...
    int rate = 44100;

    std::size_t frames() const { return samples.size() / 2; }
    double lengthMs() const { return rate > 0 ? static_cast<double>(frames()) * 1000.0 / rate : 0.0; }
};

}  // namespace platform
