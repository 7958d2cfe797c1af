#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/media/Mixer.h"
#include "platform/media/PcmBuffer.h"
#include "platform/net/RuntimePoller.h"

namespace platform {

class Runtime;
class SoundChannel;

// A runtime's sound output (Runtime::audio()), ended with it. Two devices:
// - the null device (the default, and headless runs): nothing is heard; every channel's position
//   follows the runtime's clock (millisSinceStart) from the moment it started, so under the
//   virtual clock positions and ends are exact. render() mixes what would be heard at this moment.
// - the SDL device: an audio callback on SDL's thread mixes the channels; positions follow what the
//   callback has consumed. If the device cannot be opened the engine stays on the null device.
// Channel state is guarded by one mutex shared with the callback, which never runs game code: ends
// are collected by a step-1 poller on the main thread, which posts SOUND_COMPLETE (Runtime::post),
// so the notice arrives in the step 1 of the tick in which the end is seen.
class AudioEngine : public std::enable_shared_from_this<AudioEngine> {
  public:
    enum class Output { Null, Sdl };
    static constexpr int kMaxChannels = 64;
    static constexpr int kNullRate = 44100;
    static constexpr double kMaxVolume = 2.5;

    // Made by the runtime, on the null device.
    explicit AudioEngine(Runtime& runtime);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Opens the SDL audio device (initialising SDL's audio subsystem); on failure logs and stays on
    // the null device. Returns the output in use. Playing channels carry on at their positions.
    Output openSdl();
    // Closes the SDL device, if open, and goes back to the null device.
    void useNull();
    Output output() const;
    int outputRate() const;

    // Starts a voice; null (and a log line) when kMaxChannels are busy or pcm is null.
    std::shared_ptr<SoundChannel> play(const std::shared_ptr<const PcmBuffer>& pcm, double startMs, int loops,
                                       double volume);
    int activeChannels() const;
    // Ends every channel without end notices (tests between cases, shutdown).
    void stopAll();

    // Null device: mixes every channel at its present position into out (frames x 2 interleaved
    // stereo, overwritten) without moving anything; the mix saturates at -1..1. On the SDL device the
    // buffer is left silent.
    void render(float* out, int frames);

    // Collects channels whose last play has ended and posts their SOUND_COMPLETE. Registered as a
    // step-1 poller of the runtime.
    void poll();

    // Every gain set on a channel (at its start and by setVolume), with the clock's ms, oldest first;
    // at most kMaxVolumeRecord entries are kept.
    struct VolumeChange {
        std::uint64_t channel;
        std::int64_t ms;
        double volume;
    };
    static constexpr std::size_t kMaxVolumeRecord = 20000;
    std::vector<VolumeChange> volumeChanges() const;
    void clearVolumeChanges();

    static double clampVolume(double v);

    // Channel side.
    std::optional<double> positionOf(std::uint64_t id) const;
    void setVolumeOf(std::uint64_t id, double volume);
    // Removes the voice; returns its position, or nothing when it is no longer there.
    std::optional<double> stopVoice(std::uint64_t id);

  private:
    struct Entry {
        Voice voice;
        std::shared_ptr<SoundChannel> channel;
        std::int64_t nullStartMs = 0;  // null device: clock reading at the (virtual) start
        std::int64_t nullPlays = 1;    // null device: plays from nullStartMs on
    };
    std::int64_t nowMs() const;
    static double positionMs(const Voice& v);
    void syncNull(Entry& e, std::int64_t now) const;
    void toSdl(Entry& e, std::int64_t now) const;
    void toNull(Entry& e, std::int64_t now) const;
    void recordVolume(std::uint64_t id, double volume);
    void mixCallback(float* out, int frames);
    static void sdlCallback(void* self, std::uint8_t* stream, int len);

    Runtime& runtime_;
    mutable std::mutex mutex_;
    std::map<std::uint64_t, Entry> voices_;
    Output output_ = Output::Null;
    int sdlRate_ = kNullRate;
    std::uint32_t sdlDevice_ = 0;
    bool sdlInitialised_ = false;
    std::uint64_t nextId_ = 1;
    std::vector<VolumeChange> volumeRecord_;
    RuntimePoller poller_;
};

}  // namespace platform
