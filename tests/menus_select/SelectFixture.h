#pragma once
// The stage-selection screen on the whole hub: a launch whose save record a test prepares, the
// screen entered directly (the splash taken off), taps on its boxes and buttons by their place on
// the screen, the effects started in each frame, and the publisher and usage events sent.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/FadePop.h"
#include "app/HubFixture.h"
#include "app/MySound.h"
#include "app/MySoundManager.h"
#include "app/SceneClass.h"
#include "app/SoundMaster.h"
#include "bridges/VorlinAdvert.h"
#include "menus/HakoMC.h"
#include "menus/SelectScene.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/ext/UsageStatsSim.h"
#include "platform/input/InputDispatcher.h"
#include "platform/storage/Value.h"
#include "save/MyFileObject.h"

class SelectFixture : public HubFixture {
  protected:
    using Record = platform::Value;
    using Outcome = platform::ext::PublisherSdkSim::VideoOutcome;
    using Mode = Outcome::Mode;

    // A launch on fresh storage (unless keepStorage is set; the first run's record written by the
    // start-up), then `prepare` edits the record, then the selection screen is entered and its
    // fade-in runs out.
    void enter(const std::function<void(Record&)>& prepare = {}, int screenW = 0, int screenH = 0) {
        if (!keepStorage) {
            quit();
            files = platform::MemoryFileSystem::create();
        }
        launch("android", 30, screenW, screenH);
        dropSplash();
        frames(3);  // the text tables arrive
        if (prepare) prepare(main->so->data);
        ASSERT_TRUE(untilStarted(SceneClass::of<SelectScene>(), true));
        ASSERT_TRUE(untilFadeEnds());
    }
    // Changes to the class and runs until it is the started scene.
    bool untilStarted(const SceneClass& c, bool request, int limit = 400) {
        if (request) controller().toScene(c);
        for (int i = 0; i < limit; ++i) {
            if (controller().getStartClass() == c) return true;
            frame();
        }
        return controller().getStartClass() == c;
    }
    bool untilFadeEnds(int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (scene() && scene()->fade_pop && scene()->fade_pop->_is_stat() == 0) return true;
            frame();
        }
        return false;
    }
    std::shared_ptr<SelectScene> scene() {
        return std::dynamic_pointer_cast<SelectScene>(controller().getStartScene());
    }

    // One frame; the effects started in it are recorded with the frame's number.
    void frame() {
        frames(1);
        ++frameNo;
        for (const auto& [id, se] : main->soundMaster->sm->seMap) {
            const void* ch = se ? se->channel().get() : nullptr;
            auto& last = channels_[id];
            if (ch && ch != last) played.emplace_back(frameNo, id);
            last = ch;
        }
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    std::vector<std::string> playedIds() const {
        std::vector<std::string> ids;
        for (const auto& [f, id] : played) ids.push_back(id);
        return ids;
    }
    int countPlayed(const std::string& id) const {
        int n = 0;
        for (const auto& [f, i] : played) n += i == id;
        return n;
    }

    void tap(double x, double y) {
        rt->queueInput([x, y](platform::InputDispatcher& d) { d.pointerDown(x, y); });
        frame();
        rt->queueInput([x, y](platform::InputDispatcher& d) { d.pointerUp(x, y); });
        frame();
    }
    // A tap on the middle of the object as it stands on the screen.
    void tapOn(const platform::DisplayObject& o) {
        auto r = o.getBounds(nullptr);
        tap(r.x + r.width / 2, r.y + r.height / 2);
    }
    std::shared_ptr<HakoMC> box(int world, int stage) { return scene()->button_mc[(world - 1) * 5 + stage]; }
    void tapBox(int world, int stage) { tapOn(*box(world, stage)->hako_mc); }
    void backKey() {
        rt->queueBackKey();
        frame();
    }
    // Runs until the clip shows the frame (false when it does not within the limit).
    bool untilFrame(const platform::MovieClip& clip, int f, int limit = 200) {
        for (int i = 0; i < limit && clip.currentFrame() != f; ++i) frame();
        return clip.currentFrame() == f;
    }

    // Publisher events as "category/label/action".
    std::vector<std::string> vorlinEvents() {
        std::vector<std::string> out;
        for (const auto& c : calls(VorlinAdvert::EXTENSION_ID))
            if (c.name == "vorlinEventLog" && c.args.size() >= 3)
                out.push_back(c.args[0].toString() + "/" + c.args[2].toString() + "/" + c.args[1].toString());
        return out;
    }
    bool sent(const std::string& event) {
        for (const auto& e : vorlinEvents())
            if (e == event) return true;
        return false;
    }
    std::vector<std::string> usageLabels(const std::string& name) {
        std::vector<std::string> out;
        for (const auto& [n, label] : rt->extensions().usageStats()->labelEvents())
            if (n == name) out.push_back(label);
        return out;
    }
    std::shared_ptr<platform::ext::PublisherSdkSim> sdk() { return rt->extensions().publisher(); }

    // The record as the next launch reads it from storage.
    Record storedRecord() {
        quit();
        launch();
        return main->so->data;
    }

    static int state(const Record& r, int world, int stage) { return r["clear_data"][world][stage].toInt(); }
    static int keys(const Record& r, int kind) { return r["kagi_su"][kind].toInt(); }
    static void setState(Record& r, int world, int stage, int state) {
        r.at("clear_data").at(world).set(stage, state);
    }
    static void setKeys(Record& r, int k1, int k2, int k3) {
        r.at("kagi_su").set(1, k1).set(2, k2).set(3, k3);
    }

    bool keepStorage = false;
    int frameNo = 0;
    std::vector<std::pair<int, std::string>> played;  // (frame, effect)
    std::map<std::string, const void*> channels_;
};
