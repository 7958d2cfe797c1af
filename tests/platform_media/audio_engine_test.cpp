/*
 * Plays constant-level sounds and checks what is mixed, where each channel stands and when its end
 * is announced. The fixture tests move a virtual clock by hand: positions follow the clock at
 * once, while end notices go out only when the runtime is ticked or serviced. `play()` is given no
 * engine, so a runtime must exist before a sound is played. The mixer tests skip all that and feed
 * hand-filled voices straight to the mixing functions. The last test runs the SDL output in real
 * time, and so polls with a deadline.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/display/EventType.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/Mixer.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"

namespace platform {
namespace {

// A sound holding one constant level on both sides: what the mix holds is then easy to predict.
std::shared_ptr<Sound> level(float value, double ms, int rate = 44100) {
    // Samples are interleaved left and right, hence two floats per frame: 1000 ms at 44100 Hz
    // makes 44100 frames and 88200 floats.
    std::size_t frames = static_cast<std::size_t>(ms * rate / 1000);
    return Sound::fromSamples(std::vector<float>(frames * 2, value), rate);
}

// Headless runtime on a virtual clock, with the engine on the null device and nothing playing.
class NullDevice : public ::testing::Test {
  protected:
    AudioEngine& engine() { return runtime.audio(); }
    // Moves the clock and runs one tick, like a headless frame.
    void frame(std::int64_t ms) {
        // The clock moves first so that the tick sees the new time; the other way round, an end
        // would be noticed one frame late.
        runtime.virtualClock()->advance(ms);
        runtime.tick();
    }
    // One sample is enough because the test sounds are constant. After a volume change it is
    // expected to show the new gain in full, without the ramp that the mixer test below checks.
    float mixedLeft() {
        std::vector<float> out(2 * 16);
        engine().render(out.data(), 16);
        return out[0];
    }
    // Counts SOUND_COMPLETE on a channel.
    static std::shared_ptr<int> countEnds(const std::shared_ptr<SoundChannel>& c) {
        // The counter is shared because the listener lives on in the channel. The listener doesn't
        // capture the channel itself, which would make the two keep each other alive.
        auto n = std::make_shared<int>(0);
        c->addEventListener(events::SOUND_COMPLETE, [n](Event&) { ++*n; });
        return n;
    }

    Runtime runtime{std::make_unique<VirtualClock>()};
};

TEST_F(NullDevice, MixScalesEachChannelByItsGainAndSaturates) {
    auto a = level(0.5f, 1000);
    auto b = level(0.4f, 1000);

    auto ca = a->play(0, 0, 1.0);
    ASSERT_TRUE(ca);
    EXPECT_FLOAT_EQ(mixedLeft(), 0.5f);

    ca->setVolume(0.5);
    EXPECT_FLOAT_EQ(mixedLeft(), 0.25f);

    auto cb = b->play(0, 0, 1.5);
    // Channels add up after their gains: 0.5 x 0.5 from the first and 0.4 x 1.5 from the second.
    EXPECT_FLOAT_EQ(mixedLeft(), 0.25f + 0.6f);

    ca->setVolume(2.5);  // 1.25 + 0.6 saturates
    EXPECT_FLOAT_EQ(mixedLeft(), 1.0f);

    ca->stop();
    EXPECT_FLOAT_EQ(mixedLeft(), 0.6f);
}

// The range is 0 to 2.5, and it holds both for the volume given to `play()` and for later changes.
TEST_F(NullDevice, VolumeIsClampedToTheRange) {
    auto c = level(0.1f, 1000)->play(0, 0, 3.0);
    EXPECT_DOUBLE_EQ(c->volume(), 2.5);
    c->setVolume(-1);
    EXPECT_DOUBLE_EQ(c->volume(), 0);
    EXPECT_FLOAT_EQ(mixedLeft(), 0.0f);
}

TEST_F(NullDevice, VolumeChangesAreRecordedWithTheClock) {
    auto c = level(0.1f, 2000)->play(0, 0, 0.0);
    frame(100);
    c->setVolume(0.08);
    frame(100);
    c->setVolume(0.16);
    auto rec = engine().volumeChanges();
    // Two changes give three records, because starting the channel records its first volume too.
    ASSERT_EQ(rec.size(), 3u);
    EXPECT_EQ(rec[0].ms, 0);
    EXPECT_DOUBLE_EQ(rec[0].volume, 0.0);
    EXPECT_EQ(rec[1].ms, 100);
    EXPECT_DOUBLE_EQ(rec[1].volume, 0.08);
    EXPECT_EQ(rec[2].ms, 200);
    EXPECT_EQ(rec[2].channel, c->id());
}

TEST_F(NullDevice, PositionFollowsTheVirtualClockFromTheStartOffset) {
    auto c = level(0.1f, 1000)->play(10);
    EXPECT_NEAR(c->position(), 10, 0.05);
    frame(33);
    EXPECT_NEAR(c->position(), 43, 0.05);
    frame(500);
    EXPECT_NEAR(c->position(), 543, 0.05);
}

TEST_F(NullDevice, EndNoticeComesOnceInTheTickWhereTheEndIsReached) {
    auto c = level(0.1f, 1000)->play();
    auto ends = countEnds(c);
    // One millisecond short of the end nothing may be announced; the next one reaches it exactly.
    frame(999);
    EXPECT_EQ(*ends, 0);
    EXPECT_TRUE(c->playing());
    frame(1);
    EXPECT_EQ(*ends, 1);
    EXPECT_FALSE(c->playing());
    EXPECT_NEAR(c->position(), 1000, 0.05);
    frame(1000);
    frame(1000);
    EXPECT_EQ(*ends, 1);
    EXPECT_EQ(engine().activeChannels(), 0);
}

TEST_F(NullDevice, NoEndNoticeAfterStop) {
    auto c = level(0.1f, 1000)->play();
    auto ends = countEnds(c);
    frame(400);
    c->stop();
    double stoppedAt = c->position();
    EXPECT_NEAR(stoppedAt, 400, 0.05);
    frame(2000);
    EXPECT_EQ(*ends, 0);
    // A stopped channel keeps the position it had at the stop, though the clock has moved on by
    // 2000 ms.
    EXPECT_DOUBLE_EQ(c->position(), stoppedAt);
    c->stop();  // harmless
}

TEST_F(NullDevice, StopInsideAnotherEndNoticeOfTheSameTickSuppressesItsNotice) {
    auto first = level(0.1f, 500)->play();
    auto second = level(0.1f, 500)->play();
    auto secondEnds = countEnds(second);
    // Both channels end in this one tick, so a pending notice must still be dropped if an earlier
    // listener stops its channel. The test relies on `first` being told before `second`.
    first->addEventListener(events::SOUND_COMPLETE, [second](Event&) { second->stop(); });
    frame(500);
    EXPECT_EQ(*secondEnds, 0);
}

TEST_F(NullDevice, EndIsDeliveredWhileTheFrameRateIsZero) {
    runtime.stage().setFrameRate(0);
    auto c = level(0.1f, 300)->play();
    auto ends = countEnds(c);
    runtime.virtualClock()->advance(300);
    // No frame is due at rate 0, so the end has to be delivered by servicing alone.
    runtime.serviceOnly();
    EXPECT_EQ(*ends, 1);
}

TEST_F(NullDevice, LoopsReplayFromTheStartOffset) {
    struct Case {
        double start;
        int loops;
        std::int64_t at;
        double position;
        std::int64_t endsAt;
    };
    // `loops` counts the plays after the first. In the second case each play lasts 1000 - 200 =
    // 800 ms, so at 900 ms the second play is 100 ms in, at 200 + 100 = 300, and the end comes at
    // 2 x 800 = 1600.
    const Case cases[] = {
        {0, 2, 1500, 500, 3000},   // three plays of 1000 ms
        {200, 1, 900, 300, 1600},  // two plays of 800 ms, each from 200
        {0, 0, 999, 999, 1000},    // one play
        {1500, 0, 0, 1000, 0},     // start beyond the end: ends at once
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "start " << k.start << " loops " << k.loops);
        engine().stopAll();
        // Made before `play()`, so that the channel runs on this clock. Each case thus starts from
        // time 0, and `at` and `endsAt` can be read as absolute times.
        Runtime rt(std::make_unique<VirtualClock>());
        auto c = level(0.1f, 1000)->play(k.start, k.loops);
        auto ends = countEnds(c);
        rt.virtualClock()->advance(k.at);
        EXPECT_NEAR(c->position(), k.position, 0.05);
        // Steps to 1 ms before the end to show that no notice comes early. The case that ends at 0
        // has no such moment and needs just the tick below.
        if (k.endsAt > k.at) {
            rt.virtualClock()->advance(k.endsAt - k.at - 1);
            rt.tick();
            EXPECT_EQ(*ends, 0);
            rt.virtualClock()->advance(1);
        }
        rt.tick();
        EXPECT_EQ(*ends, 1);
    }
}

TEST_F(NullDevice, TheSameSoundOverlapsItselfOnSeveralChannels) {
    auto s = level(0.3f, 1000);
    auto c1 = s->play();
    frame(200);
    auto c2 = s->play();
    EXPECT_NEAR(c1->position(), 200, 0.05);
    EXPECT_NEAR(c2->position(), 0, 0.05);
    EXPECT_FLOAT_EQ(mixedLeft(), 0.6f);
}

TEST_F(NullDevice, PlayGivesNoChannelBeyondTheCap) {
    auto s = level(0.0f, 1000);
    std::vector<std::shared_ptr<SoundChannel>> channels;
    for (int i = 0; i < AudioEngine::kMaxChannels; ++i) channels.push_back(s->play());
    for (auto& c : channels) ASSERT_TRUE(c);
    EXPECT_EQ(s->play(), nullptr);
    // Stopping frees the place at once, with no tick in between.
    channels.front()->stop();
    EXPECT_NE(s->play(), nullptr);
}

TEST_F(NullDevice, AChannelDroppedByTheCallerPlaysOnToItsEnd) {
    auto ends = std::make_shared<int>(0);
    {
        // The handle goes away with this block, so the engine has to hold the channel itself until
        // its end.
        auto c = level(0.2f, 500)->play();
        c->addEventListener(events::SOUND_COMPLETE, [ends](Event&) { ++*ends; });
    }
    EXPECT_EQ(engine().activeChannels(), 1);
    frame(500);
    EXPECT_EQ(*ends, 1);
}

TEST(Mixer, ResamplesLinearlyAndMarksTheEnd) {
    // A ramp at 22050 Hz played out at 44100 Hz: every other output frame lies between two inputs.
    auto pcm = std::make_shared<PcmBuffer>();
    pcm->rate = 22050;
    for (int i = 0; i < 4; ++i) pcm->samples.insert(pcm->samples.end(), {0.1f * i, -0.1f * i});
    Voice v;
    v.pcm = pcm;
    std::vector<float> out(2 * 10, 0.0f);
    Mixer::addVoice(v, out.data(), 10, 44100, true);
    // Each output frame moves 22050 / 44100 = 0.5 input frames. Output 6 falls on the last input;
    // output 7, at 3.5, has no right neighbour and holds 0.3; from 8 on there is silence.
    const float left[] = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.3f, 0.0f, 0.0f};
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(out[2 * i], left[i], 1e-6) << i;
        EXPECT_NEAR(out[2 * i + 1], -left[i], 1e-6) << i;
    }
    EXPECT_TRUE(v.ended);
}

TEST(Mixer, WrapsToTheLoopStartWhilePlaysAreLeft) {
    auto pcm = std::make_shared<PcmBuffer>();
    pcm->rate = 1000;
    for (int i = 0; i < 4; ++i) pcm->samples.insert(pcm->samples.end(), {float(i), float(i)});
    Voice v;
    v.pcm = pcm;
    v.loopStart = 2;
    v.pos = 0;
    v.playsLeft = 1;
    v.volume = 0.5f;
    std::vector<float> out(2 * 8, 0.0f);
    Mixer::addVoice(v, out.data(), 8, 1000, true);
    // At half gain inputs 0 to 3 give 0, 0.5, 1 and 1.5. The one play left starts again at input
    // 2, giving 1 and 1.5, and then the voice ends.
    const float left[] = {0, 0.5f, 1, 1.5f, 1, 1.5f, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[2 * i], left[i]) << i;
    EXPECT_TRUE(v.ended);
    // The length is in samples, not frames. `out[6]` is the left side of frame 3, which held 1.5.
    Mixer::saturate(out.data(), out.size());
    EXPECT_FLOAT_EQ(out[6], 1.0f);
}

TEST(Mixer, AGainChangeIsRampedOverOneBlockOfTheDevice) {
    auto pcm = std::make_shared<PcmBuffer>();
    pcm->rate = 1000;
    pcm->samples.assign(2 * 100, 1.0f);
    Voice v;
    v.pcm = pcm;
    v.volume = 1.0f;
    std::vector<float> out(2 * 4, 0.0f);
    Mixer::addVoice(v, out.data(), 4, 1000, true);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    v.volume = 0.0f;
    // `addVoice` adds to what the buffer holds, so the first block must be cleared away. The same
    // voice is used again because the ramp starts from the gain of its last block.
    std::fill(out.begin(), out.end(), 0.0f);
    Mixer::addVoice(v, out.data(), 4, 1000, true);
    // The fall from 1 to 0 is spread over 4 frames, 0.25 each. The first frame has already moved a
    // step, and the last one lands on the new gain.
    const float left[] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[2 * i], left[i]) << i;
}

// The SDL device on SDL's dummy driver: the callback runs on its own thread, as with a sound card.
TEST(SdlDevice, EndsArriveOnTheMainThreadInStepOne) {
    // SDL reads this variable when its audio starts, so it must be set before the device is
    // opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Runtime rt;  // real clock
    AudioEngine& engine = rt.audio();
    if (engine.openSdl() != AudioEngine::Output::Sdl) GTEST_SKIP() << "no SDL audio driver here";
    auto s = level(0.2f, 150);
    std::vector<std::shared_ptr<SoundChannel>> channels;
    auto ends = std::make_shared<int>(0);
    for (int i = 0; i < 8; ++i) {
        auto c = s->play(0, 0, 1.0 + 0.1 * i);
        ASSERT_TRUE(c);
        c->addEventListener(events::SOUND_COMPLETE, [ends](Event&) { ++*ends; });
        channels.push_back(c);
    }
    // A stopped channel sends no notice, which leaves 7 of the 8 to wait for.
    channels[0]->stop();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The deadline keeps a lost notice from hanging the test. Volume and position are used in the
    // loop so that they run alongside the audio callback.
    while (*ends < 7 && std::chrono::steady_clock::now() < deadline) {
        channels[1]->setVolume(0.5);
        (void)channels[2]->position();
        rt.serviceOnly();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(*ends, 7);
    EXPECT_GT(channels[3]->position(), 100);
    engine.useNull();
    EXPECT_EQ(engine.output(), AudioEngine::Output::Null);
}

}  // namespace
}  // namespace platform
