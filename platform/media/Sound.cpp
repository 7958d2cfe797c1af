/*
 * Makes shared PCM buffers from files, WAV bytes or raw samples and starts plays of them. fromFile
 * reads the whole file into memory and goes through fromWavBytes, which leaves the decoding to
 * WavDecoder. play hands the buffer to the audio engine of the current runtime, so the sound
 * itself keeps no playback state.
 */
#include "platform/media/Sound.h"

#include <fstream>
#include <iterator>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/WavDecoder.h"

namespace platform {

Sound::Sound(std::shared_ptr<const PcmBuffer> pcm) : pcm_(std::move(pcm)) {
    // An empty buffer stands in for null, so the other methods can use pcm_ without a check.
    if (!pcm_) pcm_ = std::make_shared<const PcmBuffer>();
}

std::shared_ptr<Sound> Sound::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("sound: cannot open " + path);
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto sound = fromWavBytes(bytes, &error);
    if (!sound) log("sound: cannot read " + path + ": " + error);
    return sound;
}

std::shared_ptr<Sound> Sound::fromWavBytes(std::span<const std::uint8_t> bytes, std::string* error) {
    auto pcm = WavDecoder::decode(bytes, error);
    if (!pcm) return nullptr;
    return std::make_shared<Sound>(std::make_shared<const PcmBuffer>(std::move(*pcm)));
}

std::shared_ptr<Sound> Sound::fromSamples(std::vector<float> interleavedStereo, int sampleRate) {
    PcmBuffer pcm;
    // Pads an odd count with a silent right sample: 3 values become 2 whole frames, where frames()
    // would otherwise round down to 1.
    if (interleavedStereo.size() % 2) interleavedStereo.push_back(0.0f);
    pcm.samples = std::move(interleavedStereo);
    pcm.rate = sampleRate > 0 ? sampleRate : 44100;
    return std::make_shared<Sound>(std::make_shared<const PcmBuffer>(std::move(pcm)));
}

double Sound::length() const {
    return pcm_->lengthMs();
}

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops, double volume) {
    // Sounds are shared by every runtime that loads the same artwork: each plays on the output of
    // the runtime it is played in.
    Runtime* rt = Runtime::current();
    if (!rt) {
        log("sound: no runtime; play refused");
        return nullptr;
    }
    return rt->audio().play(pcm_, startMs, loops, volume);
}

}  // namespace platform
