/*
 * Adds playing voices one by one onto a shared stereo output block. addVoice reads PCM at a
 * fractional position in source frames, so a single step size handles the resampling. It sums
 * without limiting, so saturate belongs after the last voice.
 */
#include "platform/media/Mixer.h"

#include <algorithm>

namespace platform {

void Mixer::addVoice(Voice& voice, float* out, int frames, int outRate, bool advance) {
    if (voice.ended || !voice.pcm || outRate <= 0) return;
    const PcmBuffer& pcm = *voice.pcm;
    const double total = static_cast<double>(pcm.frames());
    const double step = static_cast<double>(pcm.rate) / outRate;
    const float* s = pcm.samples.data();
    double pos = voice.pos;
    std::int64_t playsLeft = voice.playsLeft;
    bool ended = false;
    const float gain = voice.volume;
    const float from = advance && voice.lastGain >= 0 ? voice.lastGain : gain;
    const float slope = frames > 0 ? (gain - from) / static_cast<float>(frames) : 0.0f;

    for (int i = 0; i < frames; ++i) {
        if (pos >= total) {
            if (playsLeft > 0 && voice.loopStart < total) {
                --playsLeft;
                // Carries the overshoot into the next play: with total 10 and pos 10.5, it resumes
                // at loopStart + 0.5.
                pos = voice.loopStart + (pos - total);
                if (pos >= total) pos = voice.loopStart;
            } else {
                ended = true;
                pos = total;
                break;
            }
        }
        std::size_t i0 = static_cast<std::size_t>(pos);
        double frac = pos - static_cast<double>(i0);
        std::size_t i1 = i0 + 1 < pcm.frames() ? i0 + 1 : i0;
        float l = static_cast<float>(s[2 * i0] + (s[2 * i1] - s[2 * i0]) * frac);
        float r = static_cast<float>(s[2 * i0 + 1] + (s[2 * i1 + 1] - s[2 * i0 + 1]) * frac);
        // Using i + 1 brings the last frame to the new gain: from 0 to 1 over 4 frames gives 0.25,
        // 0.5, 0.75, 1.
        const float g = from + slope * static_cast<float>(i + 1);
        out[2 * i] += l * g;
        out[2 * i + 1] += r * g;
        pos += step;
    }
    if (advance) {
        voice.lastGain = gain;
        voice.pos = pos;
        voice.playsLeft = playsLeft;
        // A block can finish just as the sound does, before the loop sees pos >= total; the voice
        // then ends now, not one block later.
        voice.ended = ended || (pos >= total && playsLeft == 0);
    }
}

void Mixer::saturate(float* out, std::size_t samples) {
    for (std::size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace platform
