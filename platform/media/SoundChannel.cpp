/*
 * Forwards position, volume and stop to the audio engine by id, through a weak pointer that may
 * have expired. Once playing_ is false, position comes from finalPosition_.
 */
#include "platform/media/SoundChannel.h"

#include <algorithm>
#include <cmath>

#include "platform/media/AudioEngine.h"

namespace platform {

SoundChannel::SoundChannel(std::uint64_t id, double volume)
    : id_(id), volume_(AudioEngine::clampVolume(volume)) {}

double SoundChannel::position() const {
    auto engine = engine_.lock();
    if (!playing_ || !engine) return finalPosition_;
    auto pos = engine->positionOf(id_);
    return pos ? *pos : finalPosition_;
}

void SoundChannel::setVolume(double volume) {
    volume_ = AudioEngine::clampVolume(volume);
    if (!playing_) return;
    if (auto engine = engine_.lock()) engine->setVolumeOf(id_, volume_);
}

void SoundChannel::stop() {
    if (!playing_) return;
    if (auto engine = engine_.lock()) {
        // The position is kept as the voice stops, since position() no longer asks the engine
        // after this.
        auto pos = engine->stopVoice(id_);
        if (pos) finalPosition_ = *pos;
    }
    playing_ = false;
}

}  // namespace platform
