#pragma once
// One registered sound: its asset, the current channel, the loop count kept by hand, the pause
// position, the running fade and the volume envelope, all counted in 100 ms steps of play.
//
// A sound is idle (no sound object), ready (sound object made, not playing), playing (playFlg 1)
// or paused (chudanFlg 1, position recorded, no sound object). The platform plays each start once;
// the end notice restarts it until `loops` plays are done.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Library;
class Sound;
class SoundChannel;
}  // namespace platform

class MySoundManager;

class MySound : public std::enable_shared_from_this<MySound> {
  public:
    // `asset` is the library sound's name; the sound object is made from it only when needed.
    MySound(std::weak_ptr<MySoundManager> manager, std::shared_ptr<platform::Library> library,
            std::string asset, std::string namae, double startTime, int loops, double defVol);
    ~MySound();
    MySound(const MySound&) = delete;
    MySound& operator=(const MySound&) = delete;

    // Starts the sound (from the pause position when this start resumes one). fadeInMs > 0 fades
    // it in from 0 to its registered volume unless its kind is muted or an envelope is set.
    void _play(int fadeInMs = 0);
    // Stops it, records the channel's position and drops the sound object.
    void _stop();
    // Pauses a playing sound (a stop that keeps its fade and marks it paused).
    void _chudan();
    // Resumes a paused sound from the recorded position, without fade-in.
    void _rePlay();
    // Fades the sound out over ms, from the channel's volume at this moment; a sound without a
    // channel is stopped at once.
    void _stop_fade(int ms);
    // One frame of stepping; true when a fade-out has come to its end (the owner then stops the
    // music as its stop does).
    bool _loop();
    // Whether the per-frame stepping looks at this sound: playing, with a varying envelope or
    // (music only) a running fade.
    bool needsStepping(bool isMusic) const;

    // Mute of the kind: volume 0 at once while playing; unmuted, the envelope's (or the
    // registered) volume at once.
    void volOff();
    void volOn();

    // Volume envelope (nothing in the game sets one).
    void startVol(double v);
    void endVol(double v);
    void insertVol(int ms, double v);
    // Stops a sound that has a sound object and empties its envelope table.
    void clear();
    // Forgets the envelope, the state flags, the sound object and the channel (which is stopped).
    void reset();

    bool hasSoundObject() const { return sound != nullptr; }
    const std::shared_ptr<platform::SoundChannel>& channel() const { return channel_; }
    // The envelope volume of a step: the table's entry, or the registered volume where the step has
    // none (outside the envelope's points, or beyond the table).
    double envelopeVolume(int step) const;

    // Fields, as the rest of the game knows them.
    std::weak_ptr<MySoundManager> manager;
    std::shared_ptr<platform::Library> library;
    std::string asset;
    std::shared_ptr<platform::Sound> sound;  // the sound object; absent until needed, dropped on stop
    double channelVolume = 0;                // the current channel's volume
    int soundLen = 0;                        // 100 ms steps from the start position to the end
    double defVol;
    int loopFlg = 0;
    int nowPos = 0;
    double startTime;
    int loops;
    int offFlg = 0;
    int playFlg = 0;
    int rePlayFlg = 0;
    int chudan_position = -1;
    int loop_cnt = 0;
    int chudanFlg = 0;
    int namiFlg = 0;
    int fadeFlg = 0;  // 0 none, 1 fade-out, 2 fade-in
    double fadeVol = 0;
    int fadeLen = 0;
    int fadeCnt = 0;
    std::string namae;
    std::vector<double> volumeArr;
    std::vector<int> posArr;
    std::vector<double> fadeArray;

  private:
    void makeSound();
    void setVolume(double v);
    void dropChannel();
    void onComplete(std::uint64_t channelId);
    void addPoint(int step);
    void rebuild();
    static int fadeSteps(int ms);
    double fadeVolumeAt(int i) const;

    std::shared_ptr<platform::SoundChannel> channel_;
};
