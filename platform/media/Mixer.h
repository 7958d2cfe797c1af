#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/media/PcmBuffer.h"

namespace platform {

// One sound playing: where it is in its buffer and how many plays are left.
struct Voice {
    std::shared_ptr<const PcmBuffer> pcm;
    double loopStart = 0;        // source frame every play starts from
    double pos = 0;              // current source frame
    std::int64_t playsLeft = 0;  // plays after the current one
    float volume = 1;            // gain 0..2.5
    float lastGain = -1;         // gain at the end of the last advancing mix (-1: none yet)
    bool ended = false;
};

// The mixing arithmetic, free of devices and locks: the SDL callback and the null device's
// rendering both go through it.
class Mixer {
  public:
    // Adds the voice, scaled by its gain, into out (frames x 2 interleaved stereo) at outRate,
    // resampling linearly from the buffer's own rate. With advance, the voice moves on by those
    // frames: it wraps back to loopStart while plays are left and is marked ended after the last;
    // a gain changed since the last advancing mix is reached by a ramp over this block (no clicks).
    static void addVoice(Voice& voice, float* out, int frames, int outRate, bool advance);
    // Clips every sample to -1..1 (a gain above 1 saturates).
    static void saturate(float* out, std::size_t samples);
};

}  // namespace platform
