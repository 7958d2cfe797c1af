/*
 * Plays one library sound, restarts it by hand until its loop count is reached, and moves its
 * volume through fades and an envelope in 100 ms steps. _play makes the sound object if there is
 * none, picks the starting volume and opens a channel, whose end notice comes back to onComplete.
 * While a fade or a varying envelope runs, _loop has to be called repeatedly, and its true result
 * tells the owner to stop the sound. A pause is a stop that keeps the fade, and a resume is a
 * start from the recorded position.
 */
#include "app/MySound.h"

#include <algorithm>
#include <cmath>

#include "platform/core/WeakBind.h"
#include "platform/display/EventType.h"
#include "platform/library/Library.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"

MySound::MySound(std::weak_ptr<MySoundManager> manager_, std::shared_ptr<platform::Library> library_,
                 std::string asset_, std::string namae_, double startTime_, int loops_, double defVol_)
    : manager(std::move(manager_)),
      library(std::move(library_)),
      asset(std::move(asset_)),
      defVol(defVol_),
      startTime(startTime_),
      loops(loops_),
      namae(std::move(namae_)) {}

MySound::~MySound() {
    dropChannel();
}

void MySound::makeSound() {
    sound = library ? library->sound(asset) : nullptr;
    soundLen = 0;
    // Part steps are dropped: a length of 2350 from a start of 100 gives 22 steps, so the table
    // below has 23 entries, 0 to 22. A start beyond the end, or a missing asset, gives 0 steps and
    // one entry.
    if (sound) soundLen = std::max(0, static_cast<int>((sound->length() - startTime) / 100));
    // A negative entry means no volume is set for that step, and envelopeVolume then falls back to
    // defVol.
    volumeArr.assign(static_cast<std::size_t>(soundLen) + 1, -1);
}

void MySound::setVolume(double v) {
    channelVolume = v;
    if (channel_) channel_->setVolume(v);
}

void MySound::dropChannel() {
    if (!channel_) return;
    channel_->stop();
    channel_.reset();
}

double MySound::envelopeVolume(int step) const {
    if (step >= 0 && step < static_cast<int>(volumeArr.size()) && volumeArr[step] >= 0)
        return volumeArr[step];
    return defVol;
}

double MySound::fadeVolumeAt(int i) const {
    if (fadeArray.empty()) return defVol;
    return fadeArray[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(fadeArray.size()) - 1))];
}

// A fade shorter than one step lasts one step (never zero steps, which would divide by zero).
int MySound::fadeSteps(int ms) {
    // Whole steps only: 1250 ms gives 12.
    return std::max(1, ms / 100);
}

void MySound::_play(int fadeInMs) {
    if (!sound) makeSound();
    // A new start restarts the sound from the beginning.
    dropChannel();

    const bool resume = rePlayFlg == 1;
    double volume = 0;
    // The starting volume is chosen in order: mute (stays 0), envelope, new fade-in, fade already
    // under way, registered volume. A fade-in asked for while muted is therefore not set up at
    // all.
    if (offFlg == 0) {
        if (!resume) nowPos = 0;
        if (namiFlg == 1) {
            volume = envelopeVolume(nowPos);
        } else if (fadeInMs > 0) {
            volume = 0;
            fadeFlg = 2;
            fadeCnt = 0;
            fadeVol = defVol;
            fadeLen = fadeSteps(fadeInMs);
            fadeArray.assign(static_cast<std::size_t>(fadeLen) + 1, 0);
            // One entry per step including both ends: defVol 0.8 over 400 ms gives 0, 0.2, 0.4,
            // 0.6, 0.8. The min stops rounding from going above the target.
            for (int i = 0; i <= fadeLen; ++i) fadeArray[i] = std::min(fadeVol, fadeVol / fadeLen * i);
        } else if (fadeFlg != 0) {
            // Reached by a resume or a loop restart in mid-fade, so the fade goes on from its
            // current step instead of jumping to full volume.
            volume = fadeVolumeAt(fadeCnt);
        } else {
            volume = defVol;
        }
    }

    const double from = resume ? chudan_position : startTime;
    channelVolume = volume;
    if (sound) channel_ = sound->play(from, 0, volume);
    if (channel_) {
        // The notice carries its channel's id, so a late one from a replaced channel is ignored by
        // onComplete.
        const std::uint64_t id = channel_->id();
        channel_->addEventListener(
            platform::events::SOUND_COMPLETE,
            platform::bindWeak(shared_from_this(),
                               [id](MySound& self, platform::Event&) { self.onComplete(id); }));
        playFlg = 1;
    } else {
        // No asset or no free channel: nothing sounds, so the sound does not count as playing.
        playFlg = 0;
    }
    // The resume request holds for one start; a later loop restart begins at startTime again.
    rePlayFlg = 0;
}

void MySound::onComplete(std::uint64_t channelId) {
    if (!channel_ || channel_->id() != channelId) return;
    ++loop_cnt;
    // With loops at 3, the first and second ends restart the sound and the third finishes it; 0
    // and 1 both give a single play.
    if (loop_cnt >= loops) {
        channel_.reset();
        playFlg = 0;
    } else {
        _play(0);
    }
}

void MySound::_stop() {
    playFlg = 0;
    chudanFlg = 0;
    loop_cnt = 0;
    fadeFlg = 0;
    sound.reset();
    if (channel_) {
        // Read before the channel is dropped. Without a channel the earlier position stays.
        chudan_position = static_cast<int>(channel_->position());
        dropChannel();
    }
}

void MySound::_chudan() {
    if (playFlg != 1) return;
    // _stop clears fadeFlg and chudanFlg, so the fade is saved first and both are set afterwards.
    // The fade's counter and table are not touched by _stop.
    const int fade = fadeFlg;
    _stop();
    chudanFlg = 1;
    fadeFlg = fade;
}

void MySound::_rePlay() {
    if (chudanFlg != 1) return;
    chudanFlg = 0;
    // The position is -1 until a stop has recorded one; in that case the sound starts from
    // startTime.
    if (chudan_position >= 0) rePlayFlg = 1;
    _play(0);
}

void MySound::_stop_fade(int ms) {
    if (!channel_) {
        _stop();
        return;
    }
    fadeFlg = 1;
    fadeCnt = 0;
    fadeVol = channel_->volume();
    fadeLen = fadeSteps(ms);
    fadeArray.assign(static_cast<std::size_t>(fadeLen) + 1, 0);
    // From a volume of 0.6 over 300 ms the table is about 0.6, 0.4, 0.2, 0; the max keeps rounding
    // from going below 0. The sound is not stopped here: _loop reports the end.
    for (int i = 0; i <= fadeLen; ++i) fadeArray[i] = std::max(0.0, fadeVol - fadeVol / fadeLen * i);
}

bool MySound::needsStepping(bool isMusic) const {
    if (playFlg != 1 || !channel_) return false;
    if (loopFlg == 1 && namiFlg == 1) return true;
    return isMusic && fadeFlg != 0;
}

bool MySound::_loop() {
    if (!channel_) return false;
    // Rounded up, so position 250 is step 3. Calls within the same step return below, which keeps
    // the fade from running at the frame rate.
    const int s = static_cast<int>(std::ceil(channel_->position() / 100));
    if (s == nowPos) return false;
    // A fade does not advance while muted.
    if (offFlg == 1 && channel_->volume() == 0) return false;
    if (offFlg == 0) {
        nowPos = s;
        if (fadeFlg == 1) {
            ++fadeCnt;
            // The last volume is not written, as the owner's stop follows.
            if (fadeCnt >= fadeLen) return true;
            setVolume(fadeVolumeAt(fadeCnt));
            return false;
        }
        if (fadeFlg == 2) {
            ++fadeCnt;
            if (fadeCnt >= fadeLen) {
                setVolume(defVol);
                fadeFlg = 0;
            } else {
                setVolume(fadeVolumeAt(fadeCnt));
            }
            return false;
        }
        if (channel_->volume() == envelopeVolume(nowPos)) return false;
    }
    setVolume(offFlg == 1 ? 0 : envelopeVolume(nowPos));
    return false;
}

void MySound::volOff() {
    offFlg = 1;
    if (playFlg == 1) setVolume(0);
}

void MySound::volOn() {
    offFlg = 0;
    if (playFlg == 1) setVolume(namiFlg == 1 ? envelopeVolume(nowPos) : defVol);
}

// Keeps posArr sorted and free of duplicates, so neighbouring points differ and rebuild does not
// divide by zero.
void MySound::addPoint(int step) {
    auto at = std::lower_bound(posArr.begin(), posArr.end(), step);
    if (at == posArr.end() || *at != step) posArr.insert(at, step);
}

void MySound::rebuild() {
    for (std::size_t n = 1; n < posArr.size(); ++n) {
        const int a = posArr[n - 1], b = posArr[n];
        if (a < 0 || b >= static_cast<int>(volumeArr.size())) continue;
        const double va = volumeArr[a], vb = volumeArr[b];
        // Fills the steps between two points in a straight line: 0.2 at step 0 and 1.0 at step 4
        // give 0.2, 0.4, 0.6, 0.8, 1.0.
        for (int i = a; i <= b; ++i) volumeArr[i] = std::max(0.0, va + (vb - va) / (b - a) * (i - a));
    }
    // Two points of equal volume make a flat envelope, which needs no stepping.
    const bool varies = posArr.size() > 2 || (!volumeArr.empty() && volumeArr.front() != volumeArr.back());
    loopFlg = varies ? 1 : 0;
}

void MySound::startVol(double v) {
    if (!sound) makeSound();
    namiFlg = 1;
    volumeArr[0] = std::max(0.0, v);
    addPoint(0);
    rebuild();
}

void MySound::endVol(double v) {
    if (!sound) makeSound();
    namiFlg = 1;
    // The table is one longer than soundLen, so this index is its last entry.
    volumeArr[soundLen] = std::max(0.0, v);
    addPoint(soundLen);
    rebuild();
}

void MySound::insertVol(int ms, double v) {
    if (!sound) makeSound();
    // Step 0 belongs to startVol: anything under 100 ms goes to step 1, and 250 ms goes to step 2.
    // Times past the end set the end point instead.
    ms = std::max(ms, 100);
    v = std::max(0.0, v);
    const int k = ms / 100;
    if (k > soundLen) {
        endVol(v);
        return;
    }
    volumeArr[k] = v;
    addPoint(k);
    rebuild();
}

void MySound::clear() {
    if (!sound) return;
    _stop();
    soundLen = 0;
    volumeArr.clear();
}

// Unlike _stop, this records no position, and it also works without a sound object, where clear
// does nothing.
void MySound::reset() {
    posArr.clear();
    volumeArr.clear();
    namiFlg = 0;
    loopFlg = 0;
    playFlg = 0;
    chudanFlg = 0;
    sound.reset();
    dropChannel();
}
