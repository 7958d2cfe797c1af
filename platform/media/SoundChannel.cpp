#include "platform/media/SoundChannel.h"

#include <algorithm>
#include <cmath>

#include "platform/media/AudioEngine.h"

namespace platform {

SoundChannel::SoundChannel(std::uint64_t id, double volume)
    : id_(id), volume_(AudioEngine::clampVolume(volume)) {}

double SoundChannel::position() const {
    if (!playing_) return finalPosition_;
    auto pos = AudioEngine::instance().positionOf(id_);
    return pos ? *pos : finalPosition_;
}

void SoundChannel::setVolume(double volume) {
    volume_ = AudioEngine::clampVolume(volume);
    if (playing_) AudioEngine::instance().setVolumeOf(id_, volume_);
}

void SoundChannel::stop() {
    if (!playing_) return;
    auto pos = AudioEngine::instance().stopVoice(id_);
    if (pos) finalPosition_ = *pos;
    playing_ = false;
}

}  // namespace platform
