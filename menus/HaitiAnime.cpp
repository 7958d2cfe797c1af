/*
 * Drops a finished object's image into the house plan. _move_naiso prepares the picture, sliding
 * the plan behind a fixed mask and putting the image in anim_mc; _start then runs the timeline,
 * whose frame scripts play the landing sound and put the clip away. The last frame leaves stat
 * alone, so it stays 1 until _owari is called.
 */
#include "menus/HaitiAnime.h"

#include <cmath>

#include "app/BitmapDataMaster.h"
#include "app/LibraryInstance.h"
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
    return createLibraryInstance<HaitiAnime>(kClassName);
}

HaitiAnime::HaitiAnime() {
    anim_mc = getChildByNameAs<platform::MovieClip>("anim_mc");
    madori_mc = getChildByNameAs<platform::MovieClip>("madori_mc");
    naiso_mc = madori_mc ? madori_mc->getChildByNameAs<platform::MovieClip>("naiso_mc") : nullptr;
    obiMC = getChildByNameAs<platform::MovieClip>("obiMC");
    // The plan shows through a card-sized window.
    if (madori_mc) madori_mc->mask = getChildByName("madori_mask");
    addFrameScript(kLandingFrame, [] { Main::hub().soundMaster.playSE("SE_KOTON"); });
    addFrameScript(kLastFrame, [this] {
        stop();
        visible = false;
        x = kParkedX;
    });
    gotoAndStop(1);
}

// The plan and the image are handled apart: without naiso_mc the image is still placed, and
// without anim_mc the plan still moves.
void HaitiAnime::_move_naiso(int world, int stage) {
    Main::Services& hub = Main::hub();
    if (naiso_mc) {
        const bool upstairs = world >= kFirstUpstairsRoom && world <= kLastUpstairsRoom;
        if (auto f = naiso_mc->getChildByName(upstairs ? "f_1" : "f_2")) f->visible = false;
        if (auto f = naiso_mc->getChildByName(upstairs ? "f_2" : "f_1")) f->visible = true;
        const std::string name = "iti_" + std::to_string(world) + "_" + std::to_string(stage);
        if (auto marker = naiso_mc->getChildByName(name)) {
            // The negated marker position cancels the marker's own offset: a marker at (120, -40)
            // puts the plan at (-120, 40).
            naiso_mc->x = -marker->x;
            naiso_mc->y = -marker->y;
        } else {
            platform::log("HaitiAnime: no marker " + name + "; the plan stays where it is");
        }
    }
    if (!anim_mc) return;
    anim_mc->removeChildren();
    auto data = hub.bitmapDataMaster.getHirakuAnimBmp(world, stage, 3);
    object_ = std::make_shared<platform::Bitmap>(data, true);
    auto column = [&](int c) {
        const double v = platform::Value::parseNumber(hub.tables.getStageData(world, stage, c));
        // A cell that gives no finite number counts as 0, which keeps NaN out of the scale and
        // position.
        return std::isfinite(v) ? v : 0.0;
    };
    const double scale = column(kScaleColumn);
    object_->scaleX = object_->scaleY = scale;
    object_->x = column(kXColumn);
    object_->y = column(kYColumn);
    anim_mc->addChild(object_);
}

void HaitiAnime::_start() {
    // The last frame hid and parked the clip; nothing here undoes that, so a replay needs visible
    // and x set again first.
    stat = 1;
    gotoAndPlay(1);
}

void HaitiAnime::_remove() {
    if (anim_mc) anim_mc->removeChildren();
    object_.reset();
}
