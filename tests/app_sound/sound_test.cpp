// Sound: registration, fades stepped per 100 ms of play, mute, pause and resume, loops counted by
// hand, and the suspension guard, on the null audio device under a virtual clock.
#include "platform/media/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/MySoundManager.h"
#include "app/SoundMaster.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/library/Library.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/SoundChannel.h"

namespace {

using platform::AudioEngine;

// The id the music is played under. Its asset goes by another name, SelectBGM, which the loop
// tests use to ask the library for the length.
constexpr const char* kMusic = "select_bgm";

// A runtime on a virtual clock with the sound front on the game's own assets; the suspension flag
// and the frame length are the test's.
class SoundTest : public ::testing::Test {
  protected:
    SoundTest() {
        // Capture starts before the master is built, so lines logged during registration are kept
        // too. The callback holds a pointer to this fixture.
        platform::setLogCapture([this](const std::string& line) { logLines.push_back(line); });
        master = std::make_unique<SoundMaster>(context(0));
    }
    ~SoundTest() override {
        // The master goes first, while the log lines and the suspension flag it can reach through
        // callbacks still exist. Then the capture is cleared, because its callback would otherwise
        // point at a destroyed fixture.
        master.reset();
        platform::setLogCapture({});
    }

    AudioEngine& engine() { return rt.audio(); }
    // One library serves every test in the process, so the assets are set up once, on first use.
    static std::shared_ptr<platform::Library> library() {
        static auto shared = std::make_shared<platform::Library>();
        return shared;
    }
    // With soundNg 0 the sound starts audible, with 1 both music and effects start muted. The flag
    // is read through a callback, so a test can suspend and resume by assigning to it, without
    // building a new master.
    SoundMaster::Context context(int soundNg) {
        return SoundMaster::Context{library(), soundNg, [this] { return suspended; }};
    }

    MySoundManager& sm() { return *master->sm; }
    std::shared_ptr<MySound> music() { return sm().getBGM(kMusic); }
    std::shared_ptr<platform::SoundChannel> musicChannel() { return music()->channel(); }

    // The clock moves before the tick, so the tick already sees the new time. The default of 33 ms
    // is about 30 frames per second.
    void frame(int ms = 33) {
        rt.virtualClock()->advance(ms);
        rt.tick();
    }
    // Rounds up to whole frames: 300 ms at 33 ms makes 10 frames, or 330 ms of play, and 100 ms
    // makes 4 frames, or 132 ms.
    void framesFor(int totalMs, int ms = 33) {
        for (int t = 0; t < totalMs; t += ms) frame(ms);
    }
    // Gains set on one channel since it started, oldest first.
    std::vector<double> volumesOf(std::uint64_t channel) {
        std::vector<double> out;
        // The engine keeps one list for all channels, so the entries are picked by channel id. The
        // gain given at the start of play counts as the first entry.
        for (const auto& c : engine().volumeChanges())
            if (c.channel == channel) out.push_back(c.volume);
        return out;
    }
    std::vector<AudioEngine::VolumeChange> changesOf(std::uint64_t channel) {
        std::vector<AudioEngine::VolumeChange> out;
        for (const auto& c : engine().volumeChanges())
            if (c.channel == channel) out.push_back(c);
        return out;
    }
    // The lines about unregistered ids.
    std::vector<std::string> unknownIdLines() const {
        std::vector<std::string> out;
        // The searched words are the part that the messages for effects and for music have in
        // common.
        for (const auto& l : logLines)
            if (l.find("登録のない") != std::string::npos) out.push_back(l);
        return out;
    }

    // Declared before the master, so the runtime is there first and goes last.
    platform::Runtime rt{std::make_unique<platform::VirtualClock>()};
    bool suspended = false;
    // Held by pointer so that a test can put a master with another context in its place.
    std::unique_ptr<SoundMaster> master;
    std::vector<std::string> logLines;
};

void expectVolumes(const std::vector<double>& actual, const std::vector<double>& expected) {
    // A size mismatch leaves this helper at once, so the loop can't index past the shorter list.
    // The caller goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "step " << i;
}

// The sound column (15th) of every stage row.
std::vector<std::string> stageSoundColumn() {
    // If the file can't be opened the result is simply empty, and the row count checked by the
    // caller fails.
    std::ifstream in(std::string(TH_SOURCE_DIR) + "/textfile/stage_en.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> out;
    std::string line;
    bool header = true;
    while (std::getline(text, line)) {
        // Binary mode keeps the CR of CR LF line ends, which would otherwise stick to the last
        // cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, '\t')) cells.push_back(cell);
        // getline yields no cell after a trailing tab, so a row whose 15th cell is empty and last
        // has only 14 cells and is left out. The count of 60 in the test would show that.
        if (cells.size() >= 15) out.push_back(cells[14]);
    }
    return out;
}

TEST_F(SoundTest, EveryRegisteredAssetAndEveryStageSoundResolves) {
    for (const auto* table : {&SoundMaster::effects(), &SoundMaster::music()})
        for (const auto& r : *table)
            EXPECT_NE(library()->sound(r.asset), nullptr) << r.id << " -> " << r.asset;
    // The second number matches the 44 distinct stage sounds counted at the end of this test.
    EXPECT_EQ(SoundMaster::effects().size(), 23u + 44u);

    auto column = stageSoundColumn();
    ASSERT_EQ(column.size(), 60u);
    std::set<std::string> distinct;
    for (const auto& suffix : column) {
        EXPECT_NE(sm().getSE("SE_" + suffix), nullptr) << "SE_" << suffix;
        distinct.insert(suffix);
    }
    EXPECT_EQ(distinct.size(), 44u);
}

TEST_F(SoundTest, RegistrationClampsAndKeepsTheFirst) {
    // Both numbers are out of range on purpose: the volume of 3.0 is cut to 2.5 and the loop count
    // of 0 is raised to 1.
    sm().addSE("T_LOUD", "SE_BUTTON", 0, 0, 3.0);
    sm().addSE("T_LOUD", "SE_OKU", 0, 5, 0.1);  // already registered: ignored
    sm().addSE("", "SE_BUTTON", 0, 1, 1.0);
    auto s = sm().getSE("T_LOUD");
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(s->defVol, 2.5);
    EXPECT_EQ(s->loops, 1);
    EXPECT_EQ(s->asset, "SE_BUTTON");
    // An empty id is not registered at all, so looking it up gives null like an unknown one.
    EXPECT_EQ(sm().getSE(""), nullptr);

    // The music's own registration: 10 ms in, endless, 0.8.
    EXPECT_DOUBLE_EQ(music()->startTime, 10);
    // Endless play is a very large loop count, not a separate flag.
    EXPECT_EQ(music()->loops, 100000);
    EXPECT_DOUBLE_EQ(music()->defVol, 0.8);
}

// The gains a fade sets, one per 100 ms step of play, and whether it stops the music at its end.
struct FadeCase {
    const char* name;
    bool fadeIn;
    // The step count is this divided by 100 with the fraction dropped, but at least 1: 1000 gives
    // 10 steps, 50 gives 1.
    int ms;
    std::vector<double> volumes;  // from the start of the channel
    bool stopsMusic;
};

// googletest finds this function by its name and prints the case with it, instead of dumping the
// bytes of the struct.
void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.name;
}

class FadeSequence : public SoundTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeSequence, StepsOncePerHundredMsOfPlay) {
    const FadeCase& c = GetParam();
    if (c.fadeIn) {
        master->playFadeBGM(kMusic, c.ms);
    } else {
        master->playBGM(kMusic);
        frame();  // a frame of play at the registered volume first
        master->stopFadeBGM(c.ms);
    }
    // The channel is held here because the checks after the fade still need it, when the music may
    // have let go of it.
    auto channel = musicChannel();
    ASSERT_NE(channel, nullptr);
    // At least one step, and a table of real volumes.
    EXPECT_EQ(music()->fadeLen, std::max(1, c.ms / 100));
    // A step size worked out by dividing by zero steps would show up here as an infinity or NaN.
    for (double v : music()->fadeArray) EXPECT_TRUE(std::isfinite(v));
    const auto started = rt.virtualClock()->millisSinceStart();
    // Twice the longest fade, so every case has run to its end and any gain set too late or too
    // often is in the list.
    framesFor(2000);

    expectVolumes(volumesOf(channel->id()), c.volumes);
    auto changes = changesOf(channel->id());
    if (c.fadeIn && c.ms == 1000) {
        // The tenth step comes when play passes 900 ms (it began 10 ms into the asset).
        auto last = changes.back().ms - started;
        // Play starts at 10 ms, so it reaches 900 ms after 890 ms of clock time. Steps happen on
        // frames only, and the first one beyond that is frame 27, at 891 ms.
        EXPECT_GT(last, 890);
        EXPECT_LE(last, 890 + 33);
    }
    if (c.fadeIn) {
        EXPECT_EQ(music()->fadeFlg, 0);
    }
    EXPECT_EQ(channel->playing(), !c.stopsMusic);
    EXPECT_EQ(sm().nowBGM, c.stopsMusic ? "" : kMusic);
}

// A fade-in lists the starting 0 and then each step, so 1000 ms gives 11 gains of 0.08 apart. A
// fade-out lists the starting 0.8 and one gain fewer than its steps, because the last step stops
// the music instead of setting 0: 500 ms is 5 steps of 0.16, with gains down to 0.16.
INSTANTIATE_TEST_SUITE_P(
    Music, FadeSequence,
    ::testing::Values(
        FadeCase{
            "InOver1000", true, 1000, {0, 0.08, 0.16, 0.24, 0.32, 0.4, 0.48, 0.56, 0.64, 0.72, 0.8}, false},
        FadeCase{
            "OutOver1000", false, 1000, {0.8, 0.72, 0.64, 0.56, 0.48, 0.4, 0.32, 0.24, 0.16, 0.08}, true},
        FadeCase{"OutOver500", false, 500, {0.8, 0.64, 0.48, 0.32, 0.16}, true},
        // Shorter than a step: one step, never a division by zero.
        FadeCase{"InUnderOneStep", true, 50, {0, 0.8}, false},
        FadeCase{"OutUnderOneStep", false, 40, {0.8}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundTest, AFadeTakesAtMostOneStepPerFrame) {
    // At 4 frames per second each frame covers 2.5 steps of play, yet the fade moves by one.
    master->playFadeBGM(kMusic, 1000);
    auto channel = musicChannel();
    // After four frames play stands at 1010 ms, past the length of the whole fade, but only four
    // steps are done: 4 * 0.08 = 0.32.
    for (int i = 0; i < 4; ++i) frame(250);
    EXPECT_NEAR(channel->volume(), 0.32, 1e-9);
    for (int i = 0; i < 5; ++i) frame(250);
    EXPECT_NEAR(channel->volume(), 0.72, 1e-9);
    frame(250);
    EXPECT_NEAR(channel->volume(), 0.8, 1e-9);
    // The starting 0 and ten steps. No step was merged with another or skipped to catch up.
    EXPECT_EQ(volumesOf(channel->id()).size(), 11u);
}

TEST_F(SoundTest, AFadeOutHoldsWhileMutedAndGoesOnAfterwards) {
    master->playBGM(kMusic);
    frame();
    master->stopFadeBGM(1000);
    auto channel = musicChannel();
    framesFor(300);
    const int held = music()->fadeCnt;
    // The fade must be under way and still have a step left before its end, or the checks below
    // would prove nothing.
    ASSERT_GE(held, 3);
    ASSERT_LT(held, 9);

    master->volOffBGM();
    EXPECT_EQ(channel->volume(), 0);
    // Long enough for the whole fade, had it gone on counting while muted.
    framesFor(2000);
    EXPECT_EQ(music()->fadeCnt, held);
    EXPECT_TRUE(channel->playing());
    EXPECT_EQ(channel->volume(), 0);

    master->volOnBGM();
    EXPECT_DOUBLE_EQ(channel->volume(), 0.8);  // the registered volume at once
    frame();
    // With 3 steps done before the mute, for example, the next one gives 0.8 - 0.08 * 4 = 0.48.
    EXPECT_NEAR(channel->volume(), 0.8 - 0.08 * (held + 1), 1e-9);  // then on from where it stood
    framesFor(1100);
    EXPECT_FALSE(channel->playing());
    EXPECT_EQ(sm().nowBGM, "");
}

TEST_F(SoundTest, AFadeOutStartedWhileMutedStartsFromSilence) {
    master->volOffBGM();
    master->playBGM(kMusic);
    auto channel = musicChannel();
    EXPECT_EQ(channel->volume(), 0);
    frame();
    // The fade begins from the gain in force, which is 0 while muted, so its steps are all 0 too.
    master->stopFadeBGM(1000);
    master->volOnBGM();
    EXPECT_DOUBLE_EQ(channel->volume(), 0.8);
    // Four frames, 132 ms, so at least one step falls due and replaces the 0.8 that the unmute had
    // set.
    framesFor(100);
    EXPECT_EQ(channel->volume(), 0);  // heard only until the next step
}

TEST_F(SoundTest, SavedMuteFlagMutesBothKindsAtStart) {
    // The mute flag goes in through the context, so a second master takes the place of the
    // fixture's own.
    master = std::make_unique<SoundMaster>(context(1));
    master->playBGM(kMusic);
    master->playSE("SE_BUTTON");
    EXPECT_EQ(musicChannel()->volume(), 0);
    EXPECT_EQ(sm().getSE("SE_BUTTON")->channel()->volume(), 0);
    EXPECT_EQ(sm().getSE("SE_BUTTON")->playFlg, 1);  // muted sounds still play
    // Effects and music have separate switches. Turning effects on brings the playing one back to
    // its registered volume.
    master->volOnSE();
    EXPECT_DOUBLE_EQ(sm().getSE("SE_BUTTON")->channel()->volume(), 1.0);
}

TEST_F(SoundTest, PauseAndResumeContinueFromTheRecordedPosition) {
    master->playFadeBGM(kMusic, 1000);
    framesFor(300);  // a few steps into the fade-in
    const double before = musicChannel()->position();
    const int steps = music()->fadeCnt;
    ASSERT_GT(steps, 0);

    suspended = true;  // the application sets its flag first, then pauses the sound
    master->chudanBGM();
    // A pause drops the channel and keeps only the position, cut to whole milliseconds. Resuming
    // therefore opens a new channel.
    EXPECT_EQ(musicChannel(), nullptr);
    EXPECT_EQ(music()->chudanFlg, 1);
    EXPECT_EQ(music()->chudan_position, static_cast<int>(before));
    // Time that passes during the pause must not move the recorded position.
    framesFor(5000);
    master->rePlayBGM();  // ignored while suspended
    EXPECT_EQ(musicChannel(), nullptr);

    suspended = false;
    master->rePlayBGM();
    auto resumed = musicChannel();
    ASSERT_NE(resumed, nullptr);
    EXPECT_DOUBLE_EQ(resumed->position(), static_cast<int>(before));
    EXPECT_NEAR(resumed->volume(), 0.08 * steps, 1e-9);  // at its fade volume
    // The value 2 marks a fade-in under way; it falls back to 0 when the fade is done.
    EXPECT_EQ(music()->fadeFlg, 2);
    framesFor(1000);
    EXPECT_DOUBLE_EQ(resumed->volume(), 0.8);  // and the fade-in ran on to its end
}

TEST_F(SoundTest, MusicRestartsTenMsIntoTheAssetOnEveryLoop) {
    master->playBGM(kMusic);
    auto first = musicChannel();
    const double length = library()->sound("SelectBGM")->length();
    std::vector<std::uint64_t> seen{first->id()};
    std::vector<double> restartPositions;
    // Each play starts 10 ms in and so lasts a little less than the asset. The extra 500 ms leave
    // room for the second restart to be seen.
    for (int t = 0; t < 2 * length + 500; t += 33) {
        frame();
        auto now = musicChannel();
        ASSERT_NE(now, nullptr);
        // Every loop opens a new channel, so a changed id is the sign of a restart. The position
        // is read in the same frame, before play has moved on.
        if (now->id() != seen.back()) {
            seen.push_back(now->id());
            restartPositions.push_back(now->position());
        }
    }
    ASSERT_EQ(restartPositions.size(), 2u);
    for (double p : restartPositions) EXPECT_DOUBLE_EQ(p, 10);
    EXPECT_EQ(music()->loop_cnt, 2);
    EXPECT_FALSE(first->playing());
}

TEST_F(SoundTest, AResumedPlayCountsAsTheFirstAndLoopsFromTheStart) {
    master->playBGM(kMusic);
    const double length = library()->sound("SelectBGM")->length();
    framesFor(static_cast<int>(length) - 1000);
    master->chudanBGM();
    master->rePlayBGM();
    auto resumed = musicChannel();
    EXPECT_GT(resumed->position(), length - 1100);
    while (musicChannel() == resumed) frame();
    // The recorded position serves the resumed play only; the loop after it starts at the
    // registered 10 ms again.
    EXPECT_EQ(music()->loop_cnt, 1);
    EXPECT_DOUBLE_EQ(musicChannel()->position(), 10);
}

TEST_F(SoundTest, EffectsSharingAnAssetOverlapAndARestartStopsThePreviousPlay) {
    master->playSE("SE_OKU1");
    master->playSE("SE_OKU2");
    auto a = sm().getSE("SE_OKU1")->channel();
    auto b = sm().getSE("SE_OKU2")->channel();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->playing() && b->playing());

    frame();
    // Playing the same id again replaces its own channel, while different ids keep theirs even on
    // a shared asset.
    master->playSE("SE_OKU1");
    EXPECT_FALSE(a->playing());
    EXPECT_EQ(sm().getSE("SE_OKU1")->channel()->position(), 0);

    framesFor(400);  // both are over: the channels go, the sound objects stay
    EXPECT_EQ(sm().getSE("SE_OKU1")->playFlg, 0);
    EXPECT_EQ(sm().getSE("SE_OKU1")->channel(), nullptr);
    EXPECT_TRUE(sm().getSE("SE_OKU1")->hasSoundObject());
    // Drops the sound objects of effects that are not playing; the registration stays, as getSE
    // still finds the entry.
    sm().no_play_del_all();
    EXPECT_FALSE(sm().getSE("SE_OKU1")->hasSoundObject());
}

TEST_F(SoundTest, CurrentMusicIsNeitherRestartedNorFadedAgain) {
    master->playFadeBGM(kMusic, 1000);
    auto channel = musicChannel();
    framesFor(1200);
    // The id is already the current music, so the call changes nothing: a restart would show a new
    // channel, a new fade a volume below 0.8.
    master->playFadeBGM(kMusic, 1000);
    EXPECT_EQ(musicChannel(), channel);
    EXPECT_DOUBLE_EQ(channel->volume(), 0.8);

    // A paused current music is stopped at once by a fade-out, and stays current.
    master->chudanBGM();
    master->stopFadeBGM(1000);
    EXPECT_EQ(music()->chudanFlg, 0);
    EXPECT_EQ(sm().nowBGM, kMusic);
    // The music is still the current one, so this is ignored and nothing is heard. Only stopBGM
    // makes the id free to be played again.
    master->playFadeBGM(kMusic, 1000);
    EXPECT_EQ(musicChannel(), nullptr);
    master->stopBGM();
    master->playFadeBGM(kMusic, 1000);
    EXPECT_NE(musicChannel(), nullptr);
}

TEST_F(SoundTest, WhileSuspendedOnlyThePausesAct) {
    master->playBGM(kMusic);
    frame();
    master->stopFadeBGM(1000);
    framesFor(200);
    const int fadeCnt = music()->fadeCnt;
    const double volume = musicChannel()->volume();

    suspended = true;
    master->stopBGM();
    master->stopFadeBGM(100);
    master->volOffBGM();
    master->playSE("SE_BUTTON");
    sm().no_play_del_all();
    framesFor(1000);
    EXPECT_EQ(sm().nowBGM, kMusic);
    EXPECT_TRUE(musicChannel()->playing());
    // Compared exactly, because no gain at all may be set while suspended.
    EXPECT_EQ(musicChannel()->volume(), volume);
    EXPECT_EQ(music()->fadeCnt, fadeCnt);  // no step while suspended
    // The fade of 1000 ms still has its 10 steps; the ignored call for 100 ms would have left 1.
    EXPECT_EQ(music()->fadeLen, 10);
    EXPECT_EQ(sm().getSE("SE_BUTTON")->playFlg, 0);

    master->chudanBGM();
    EXPECT_EQ(music()->chudanFlg, 1);
}

TEST_F(SoundTest, AnEnvelopeSetsTheVolumeOfEachStep) {
    sm().setLoopFedeBGM(kMusic, 1000);
    EXPECT_EQ(music()->loopFlg, 1);
    master->playBGM(kMusic);
    auto channel = musicChannel();
    framesFor(1500);
    auto v = volumesOf(channel->id());
    ASSERT_EQ(v.size(), 11u);  // 0 at the start, then 0.08 per step up to 0.8, then held
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], 0.08 * i, 1e-9);
}

TEST_F(SoundTest, UnknownIdsOfTheEnvelopeAndClearOperationsAreReported) {
    master->playSE("SE_NONE");
    master->playBGM("none");
    master->playFadeBGM("none");
    master->stopSE("SE_NONE");
    // Playing or stopping an unknown id does nothing and writes no line.
    EXPECT_TRUE(unknownIdLines().empty());

    sm().startVolSE("SE_NONE", 1);
    sm().clearBGM("none");
    sm().setLoopFedeBGM("none");
    master->resetSE("SE_NONE");
    // One line for each call, in call order: effect, music, music, effect.
    EXPECT_EQ(unknownIdLines(),
              (std::vector<std::string>{"登録のないSEが指定されました", "登録のないBGMが指定されました",
                                        "登録のないBGMが指定されました", "登録のないSEが指定されました"}));
}

}  // namespace
