/*
 * Plays PCM voices on one of two outputs that share a single voice table under a mutex. Without a
 * device, syncNull() recomputes a voice's position from the clock before it is read; with SDL, the
 * audio callback mixes the voices and their stored positions are used. Switching outputs converts
 * the voices under the lock, so playback carries on from the same place. Ends are gathered by
 * poll() and delivered as posted callbacks, which keeps listeners out of the lock and off the
 * audio thread.
 */
#include "platform/media/AudioEngine.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/media/SoundChannel.h"

namespace platform {

AudioEngine::AudioEngine(Runtime& runtime) : runtime_(runtime), poller_([this] { poll(); }) {}

// The device must be closed before the members go, because its callback works on this object.
AudioEngine::~AudioEngine() {
    useNull();
}

double AudioEngine::clampVolume(double v) {
    if (!(v > 0)) return 0;  // also NaN
    return std::min(v, kMaxVolume);
}

std::int64_t AudioEngine::nowMs() const {
    return runtime_.clock().millisSinceStart();
}

// Voice positions count frames of the source buffer, not of the output: frame 22050 at 44100 Hz is
// 500 ms.
double AudioEngine::positionMs(const Voice& v) {
    if (!v.pcm || v.pcm->rate <= 0) return 0;
    return v.pos * 1000.0 / v.pcm->rate;
}

// Derives the state from the clock instead of accumulating it, so repeated calls for the same time
// agree. Example: 2 s at 44100 Hz starting at 500 ms gives plays of 1500 ms; with 3 plays and 4000
// ms elapsed, 2 are done, the position is frame 66150 and no plays are left.
void AudioEngine::syncNull(Entry& e, std::int64_t now) const {
    Voice& v = e.voice;
    const double total = static_cast<double>(v.pcm->frames());
    const double rate = v.pcm->rate;
    const double playMs = (total - v.loopStart) * 1000.0 / rate;
    // A start at the very end leaves nothing to play. The voice ends at once, and the division
    // below cannot meet a zero length.
    if (!(playMs > 0)) {
        v.pos = total;
        v.playsLeft = 0;
        v.ended = true;
        return;
    }
    const double elapsed = std::max<double>(0, static_cast<double>(now - e.nullStartMs));
    const double done = std::floor(elapsed / playMs);
    if (done >= static_cast<double>(e.nullPlays)) {
        v.pos = total;
        v.playsLeft = 0;
        v.ended = true;
        return;
    }
    v.pos = std::min(total, v.loopStart + (elapsed - done * playMs) * rate / 1000.0);
    // The extra 1 is the play in progress, which does not count as left.
    v.playsLeft = e.nullPlays - static_cast<std::int64_t>(done) - 1;
}

// Only the stored position has to be brought up to date, since the callback continues from it.
void AudioEngine::toSdl(Entry& e, std::int64_t now) const {
    syncNull(e, now);
}

// Backdates the start so that syncNull() arrives at the present position, to the nearest
// millisecond. A voice 1000 ms into a play at clock 5000 gets start 4000; with 2 plays left,
// nullPlays becomes 3.
void AudioEngine::toNull(Entry& e, std::int64_t now) const {
    const Voice& v = e.voice;
    double inPlayMs = (v.pos - v.loopStart) * 1000.0 / v.pcm->rate;
    e.nullStartMs = now - static_cast<std::int64_t>(std::llround(std::max(0.0, inPlayMs)));
    e.nullPlays = v.playsLeft + 1;
}

AudioEngine::Output AudioEngine::openSdl() {
    {
        std::lock_guard lock(mutex_);
        if (output_ == Output::Sdl) return output_;
    }
    if (!sdlInitialised_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log(std::string("sound: no audio subsystem (") + SDL_GetError() + "); using the null device");
            return Output::Null;
        }
        sdlInitialised_ = true;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kNullRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioEngine::sdlCallback;
    want.userdata = this;
    SDL_AudioSpec have;
    SDL_zero(have);
    // Only the frequency may differ from the request; SDL converts the rest, so the callback can
    // rely on stereo floats. The device opens paused, leaving time to convert the voices first.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
        log(std::string("sound: cannot open an audio device (") + SDL_GetError() +
            "); using the null device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlInitialised_ = false;
        return Output::Null;
    }
    {
        // Voices and output_ change under one lock, so no reader sees a position from one scheme
        // interpreted by the other.
        std::lock_guard lock(mutex_);
        std::int64_t now = nowMs();
        for (auto& [id, e] : voices_) toSdl(e, now);
        sdlDevice_ = dev;
        sdlRate_ = have.freq > 0 ? have.freq : kNullRate;
        output_ = Output::Sdl;
    }
    SDL_PauseAudioDevice(dev, 0);
    log("sound: audio device open at " + std::to_string(sdlRate_) + " Hz");
    return Output::Sdl;
}

void AudioEngine::useNull() {
    SDL_AudioDeviceID dev = 0;
    {
        std::lock_guard lock(mutex_);
        dev = sdlDevice_;
    }
    // Closing waits for a running callback; it must not hold the mutex the callback takes.
    if (dev != 0) SDL_CloseAudioDevice(dev);
    {
        std::lock_guard lock(mutex_);
        // Voices already on the null device must be left alone: their stored position may be out
        // of date, and converting it would move them back.
        if (output_ == Output::Sdl) {
            std::int64_t now = nowMs();
            for (auto& [id, e] : voices_) toNull(e, now);
        }
        output_ = Output::Null;
        sdlDevice_ = 0;
    }
    if (sdlInitialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlInitialised_ = false;
    }
}

AudioEngine::Output AudioEngine::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

int AudioEngine::outputRate() const {
    std::lock_guard lock(mutex_);
    return output_ == Output::Sdl ? sdlRate_ : kNullRate;
}

// `loops` counts repeats after the first play, so 2 means three plays. Each repeat begins at
// startMs, not at the beginning of the buffer.
std::shared_ptr<SoundChannel> AudioEngine::play(const std::shared_ptr<const PcmBuffer>& pcm, double startMs,
                                                int loops, double volume) {
    if (!pcm || pcm->rate <= 0) return nullptr;
    poller_.ensure();
    std::shared_ptr<SoundChannel> channel;
    {
        std::lock_guard lock(mutex_);
        if (static_cast<int>(voices_.size()) >= kMaxChannels) {
            log("sound: all " + std::to_string(kMaxChannels) + " channels busy; play refused");
            return nullptr;
        }
        std::uint64_t id = nextId_++;
        // The channel refers to the engine weakly and so does not keep it alive, while the voice
        // table holds the channel until it ends or is stopped.
        channel = std::make_shared<SoundChannel>(id, volume);
        channel->engine_ = weak_from_this();
        Entry e;
        e.voice.pcm = pcm;
        double start = std::isfinite(startMs) ? std::max(0.0, startMs) : 0.0;
        // A start past the end is limited to the buffer's length, and the voice then ends at its
        // first update.
        e.voice.loopStart = std::min(static_cast<double>(pcm->frames()), start * pcm->rate / 1000.0);
        e.voice.pos = e.voice.loopStart;
        e.voice.playsLeft = std::max(0, loops);
        e.voice.volume = static_cast<float>(channel->volume());
        e.channel = channel;
        e.nullStartMs = nowMs();
        e.nullPlays = e.voice.playsLeft + 1;
        voices_.emplace(id, std::move(e));
        recordVolume(id, channel->volume());
    }
    return channel;
}

int AudioEngine::activeChannels() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

void AudioEngine::stopAll() {
    // Takes over the entries so that their destructors run unlocked. The mutex is not recursive,
    // so a destructor calling back into the engine would otherwise deadlock.
    std::map<std::uint64_t, Entry> gone;
    {
        std::lock_guard lock(mutex_);
        std::int64_t now = nowMs();
        for (auto& [id, e] : voices_) {
            if (output_ == Output::Null) syncNull(e, now);
            e.channel->finalPosition_ = positionMs(e.voice);
            e.channel->playing_ = false;
        }
        gone.swap(voices_);
    }
    // Channels (and their listeners) are released outside the lock.
}

void AudioEngine::render(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    if (output_ != Output::Null) return;
    std::int64_t now = nowMs();
    for (auto& [id, e] : voices_) {
        syncNull(e, now);
        // Mixing works on a copy, so whatever it does to the voice is discarded.
        Voice copy = e.voice;
        Mixer::addVoice(copy, out, frames, kNullRate, false);
    }
    Mixer::saturate(out, static_cast<std::size_t>(frames) * 2);
}

void AudioEngine::poll() {
    std::vector<std::shared_ptr<SoundChannel>> ended;
    {
        std::lock_guard lock(mutex_);
        std::int64_t now = nowMs();
        // Ids rise with each play() and the map is ordered by id, so ended channels are collected
        // in starting order.
        for (auto it = voices_.begin(); it != voices_.end();) {
            Entry& e = it->second;
            if (output_ == Output::Null) syncNull(e, now);
            if (e.voice.ended) {
                // The position is stored now because the voice is about to be erased. playing_
                // stays true until delivery, which lets a stop() in between cancel the notice.
                e.channel->finalPosition_ = positionMs(e.voice);
                ended.push_back(std::move(e.channel));
                it = voices_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The notices go out as posted callbacks of this same step 1, in order of the channels' starts.
    for (auto& channel : ended) {
        auto deliver = [channel] {
            // stop() may have come between the end and this delivery.
            if (!channel->playing_) return;
            // Cleared before dispatching, so listeners already find the channel stopped.
            channel->playing_ = false;
            Event e(events::SOUND_COMPLETE);
            channel->dispatchEvent(e);
        };
        runtime_.post(std::move(deliver));
    }
}

std::vector<AudioEngine::VolumeChange> AudioEngine::volumeChanges() const {
    std::lock_guard lock(mutex_);
    return volumeRecord_;
}

void AudioEngine::clearVolumeChanges() {
    std::lock_guard lock(mutex_);
    volumeRecord_.clear();
}

// The caller must hold the mutex. A full record of 20000 loses its oldest 5000 at once, which
// avoids shifting the whole vector on every later entry.
void AudioEngine::recordVolume(std::uint64_t id, double volume) {
    if (volumeRecord_.size() >= kMaxVolumeRecord)
        volumeRecord_.erase(volumeRecord_.begin(), volumeRecord_.begin() + kMaxVolumeRecord / 4);
    volumeRecord_.push_back({id, nowMs(), volume});
}

std::optional<double> AudioEngine::positionOf(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return std::nullopt;
    if (output_ == Output::Null) {
        // A copy is synced because this const query must not alter the stored voice.
        Entry copy = it->second;
        syncNull(copy, nowMs());
        return positionMs(copy.voice);
    }
    return positionMs(it->second.voice);
}

// An unknown id changes nothing and is not recorded. The record holds the clamped gain: a request
// for 3 is entered as 2.5.
void AudioEngine::setVolumeOf(std::uint64_t id, double volume) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    it->second.voice.volume = static_cast<float>(clampVolume(volume));
    recordVolume(id, clampVolume(volume));
}

std::optional<double> AudioEngine::stopVoice(std::uint64_t id) {
    // Declared before the lock, so it is destroyed after the lock is released.
    std::shared_ptr<SoundChannel> keep;  // released after the lock
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return std::nullopt;
    if (output_ == Output::Null) syncNull(it->second, nowMs());
    double pos = positionMs(it->second.voice);
    keep = std::move(it->second.channel);
    voices_.erase(it);
    return pos;
}

// Runs on SDL's audio thread and holds the mutex for the whole mix, so long work under that mutex
// elsewhere would delay the sound.
void AudioEngine::mixCallback(float* out, int frames) {
    std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    for (auto& [id, e] : voices_) Mixer::addVoice(e.voice, out, frames, sdlRate_, true);
    Mixer::saturate(out, static_cast<std::size_t>(frames) * 2);
}

void AudioEngine::sdlCallback(void* self, std::uint8_t* stream, int len) {
    auto* engine = static_cast<AudioEngine*>(self);
    // SDL gives the length in bytes and a stereo float frame takes 8, so 8192 bytes are 1024
    // frames.
    int frames = len / static_cast<int>(2 * sizeof(float));
    engine->mixCallback(reinterpret_cast<float*>(stream), frames);
}

}  // namespace platform
