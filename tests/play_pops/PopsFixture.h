#pragma once
// The play scene's pop-ups on the whole hub, over a plain stand-in for the play scene: a cream page
// with stage 1_1's outline. Records the effects started, taps at design coordinates, and writes a
// screenshot when TH_SHOTS names a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/HubFixture.h"
#include "app/MySound.h"
#include "app/MySoundManager.h"
#include "app/SoundMaster.h"
#include "app/Tables.h"
#include "platform/display/Shape.h"
#include "platform/input/InputDispatcher.h"
#include "platform/render/Renderer.h"

class PopsFixture : public HubFixture {
  protected:
    void SetUp() override {
        launch();
        dropSplash();
        scene = std::make_shared<platform::MovieClip>();
        auto page = std::make_shared<platform::Shape>();
        page->graphics.beginFill(0xFFF4E0);
        page->graphics.drawRect(-400, -400, 1440, 1920);
        scene->addChild(page);
        if (auto outline = main->library->create("anser_1_1")) {
            outline->x = 320;
            outline->y = 590;
            scene->addChild(outline);
        }
        main->addChild(scene);
        // The stage tables load during the first frames.
        for (int i = 0; i < 60 && main->_tables->getStageData(1, 1, 1).empty(); ++i) frames(1);
        ASSERT_FALSE(main->_tables->getStageData(1, 1, 1).empty());
        watchSounds();
    }

    // Adds a pop-up on top of the stand-in scene.
    template <class T>
    std::shared_ptr<T> put(std::shared_ptr<T> pop) {
        scene->addChild(pop);
        return pop;
    }

    // Effects started since the last call, in the order they were noticed.
    std::vector<std::string> sounds() {
        watchSounds();
        auto out = std::move(played_);
        played_.clear();
        return out;
    }
    void frame() {
        frames(1);
        watchSounds();
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Runs frames until the clip shows frame f (false after `limit` frames).
    bool until(const platform::MovieClip& clip, int f, int limit = 200) {
        for (int i = 0; i < limit && clip.currentFrame() != f; ++i) frame();
        return clip.currentFrame() == f;
    }
    void tap(double x, double y) {
        rt->queueInput([x, y](platform::InputDispatcher& d) { d.pointerDown(x, y); });
        frame();
        rt->queueInput([x, y](platform::InputDispatcher& d) { d.pointerUp(x, y); });
        frame();
    }
    // Publisher events sent since the launch, as "sort/position/type".
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const auto& c : calls("com.vorlin.ane"))
            if (c.name == "vorlinEventLog" && c.args.size() >= 3)
                out.push_back(c.args[0].toString() + "/" + c.args[2].toString() + "/" + c.args[1].toString());
        return out;
    }
    // The design position of a display object's origin.
    static platform::Point at(const platform::DisplayObject& obj) { return obj.localToGlobal({0, 0}); }

    // Writes TH_SHOTS/<name>.png (a phone screen of 1080 x 1920) when TH_SHOTS is set.
    void shot(const std::string& name, int w = 1080, int h = 1920) {
        const char* dir = std::getenv("TH_SHOTS");
        if (!dir || !*dir) return;
        auto picture = rt->renderer().renderStage(rt->stage(), w, h, 0x000000);
        ASSERT_TRUE(platform::Renderer::savePng(*picture, std::string(dir) + "/" + name + ".png"));
    }

    std::shared_ptr<platform::MovieClip> scene;

  private:
    void watchSounds() {
        if (!main || !main->soundMaster) return;
        for (const auto& reg : SoundMaster::effects()) {
            auto se = main->soundMaster->sm->getSE(reg.id);
            const void* ch = se ? se->channel().get() : nullptr;
            auto& last = channels_[reg.id];
            if (ch && ch != last) played_.push_back(reg.id);
            last = ch;
        }
    }
    std::map<std::string, const void*> channels_;
    std::vector<std::string> played_;
};
