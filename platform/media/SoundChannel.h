#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/EventDispatcher.h"

namespace platform {

class AudioEngine;

// One play of a sound. While it plays, position() follows the output (the virtual clock on the null
// device) and the gain can be changed. When the last play ends, SOUND_COMPLETE is dispatched once on
// the channel, in tick step 1; never after stop(). The engine holds the channel while it plays.
class SoundChannel : public EventDispatcher {
  public:
    // Made by the engine only.
    SoundChannel(std::uint64_t id, double volume);

    // Position in the sound in ms, counted from its beginning (so it includes the start offset).
    // After the end or a stop, the position at that moment.
    double position() const;
    // Gain 0..2.5; values outside are clamped. May be changed while playing.
    double volume() const { return volume_; }
    void setVolume(double volume);
    // Ends the play at once; no end notice follows. Harmless when already ended.
    void stop();
    bool playing() const { return playing_; }
    std::uint64_t id() const { return id_; }

  private:
    friend class AudioEngine;
    std::uint64_t id_;
    double volume_;
    std::weak_ptr<AudioEngine> engine_;  // ends with its runtime: the play is over then
    bool playing_ = true;
    double finalPosition_ = 0;
};

}  // namespace platform
