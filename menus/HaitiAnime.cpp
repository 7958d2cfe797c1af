#include "menus/HaitiAnime.h"

#include <cmath>

#include "app/BitmapDataMaster.h"
#include "app/Main.h"
#include "app/SoundMaster.h"
#include "app/Tables.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/library/Library.h"
#include "platform/storage/Value.h"

namespace {
constexpr int kScaleColumn = 9, kYColumn = 12, kXColumn = 13;
constexpr int kFirstUpstairsRoom = 8, kLastUpstairsRoom = 11;
}  // namespace

std::shared_ptr<HaitiAnime> HaitiAnime::create() {
    std::shared_ptr<HaitiAnime> clip;
    Main* m = Main::getInstance();
    if (m && m->library && m->library->has(kClassName)) {
        if (!m->library->isBound(kClassName))
            m->library->bindClass(kClassName, [] { return std::make_shared<HaitiAnime>(); });
        clip = m->library->createAs<HaitiAnime>(kClassName);
    }
    if (!clip) {
        clip = std::make_shared<HaitiAnime>();
        clip->finishInstantiation();
    }
    return clip;
}

HaitiAnime::HaitiAnime() {
    anim_mc = getChildByNameAs<platform::MovieClip>("anim_mc");
    madori_mc = getChildByNameAs<platform::MovieClip>("madori_mc");
    naiso_mc = madori_mc ? madori_mc->getChildByNameAs<platform::MovieClip>("naiso_mc") : nullptr;
    obiMC = getChildByNameAs<platform::MovieClip>("obiMC");
    // The plan shows through a card-sized window.
    if (madori_mc) madori_mc->mask = getChildByName("madori_mask");
    addFrameScript(kLandingFrame, [this] {
        Main* m = Main::getInstance();
        if (m && m->soundMaster) m->soundMaster->playSE("SE_KOTON");
    });
    addFrameScript(kLastFrame, [this] {
        stop();
        visible = false;
        x = kParkedX;
    });
    gotoAndStop(1);
}

void HaitiAnime::_move_naiso(int world, int stage) {
    Main* m = Main::getInstance();
    if (naiso_mc) {
        const bool upstairs = world >= kFirstUpstairsRoom && world <= kLastUpstairsRoom;
        if (auto f = naiso_mc->getChildByName(upstairs ? "f_1" : "f_2")) f->visible = false;
        if (auto f = naiso_mc->getChildByName(upstairs ? "f_2" : "f_1")) f->visible = true;
        const std::string name = "iti_" + std::to_string(world) + "_" + std::to_string(stage);
        if (auto marker = naiso_mc->getChildByName(name)) {
            naiso_mc->x = -marker->x;
            naiso_mc->y = -marker->y;
        } else {
            platform::log("HaitiAnime: no marker " + name + "; the plan stays where it is");
        }
    }
    if (!anim_mc) return;
    anim_mc->removeChildren();
    auto data = m && m->bitmapDataMaster ? m->bitmapDataMaster->getHirakuAnimBmp(world, stage, 3) : nullptr;
    object_ = std::make_shared<platform::Bitmap>(data, true);
    auto column = [&](int c) {
        const double v =
            m && m->_tables ? platform::Value::parseNumber(m->_tables->getStageData(world, stage, c)) : 0.0;
        return std::isfinite(v) ? v : 0.0;
    };
    const double scale = column(kScaleColumn);
    object_->scaleX = object_->scaleY = scale;
    object_->x = column(kXColumn);
    object_->y = column(kYColumn);
    anim_mc->addChild(object_);
}

void HaitiAnime::_start() {
    stat = 1;
    gotoAndPlay(1);
}

void HaitiAnime::_remove() {
    if (anim_mc) anim_mc->removeChildren();
    object_.reset();
}
