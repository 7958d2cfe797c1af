/*
 * Stands for one stage in the house view and answers taps on it. _init sets the image and records
 * its resting place in def_p; _start then begins either a shake or the finish clip, depending on
 * the stored state, and _loop carries it to its end. The shake moves the image around def_p, while
 * the finish clip takes the image's place until its last frame. Both need _loop to be called
 * regularly, as nothing else ends them.
 */
#include "menus/HirakuHako.h"

#include "app/BitmapDataMaster.h"
#include "app/Main.h"
#include "app/SoundMaster.h"
#include "app/Tables.h"
#include "platform/display/Bitmap.h"
#include "platform/library/Library.h"
#include "platform/storage/Value.h"

namespace {

constexpr int kScaleColumn = 9, kBoxYColumn = 10, kBoxXColumn = 11, kSoundColumn = 14;

std::string stageCell(int world, int stage, int column) {
    return Main::hub().tables.getStageData(world, stage, column);
}

// The table's real conversion (a text that is no number gives NaN, as the scale would).
double realCell(int world, int stage, int column) {
    return platform::Value(stageCell(world, stage, column)).toNumber();
}

}  // namespace

void HirakuHako::bindSymbols(platform::Library& library) {
    if (!library.isBound(kClassName))
        library.bindClass(kClassName, [] { return std::make_shared<HirakuHako>(); });
}

int HirakuHako::imageOf(int state) {
    // Any other state asks for image 0 (none).
    if (state == kLocked) return 1;
    // States 0, 1 and 2 share the open box; negative states and those between 3 and 100 fall
    // through to 0.
    if (state >= 0 && state < kCleared) return 2;
    if (state == kCleared) return 3;
    return 0;
}

void HirakuHako::_init(int world, int stage, int state) {
    removeChildren();
    my_world = world;
    my_stage = stage;
    my_clear = state;
    anim_scale = realCell(world, stage, kScaleColumn);
    const int n = imageOf(state);
    auto data = Main::hub().bitmapDataMaster.getHirakuAnimBmp(world, stage, n);
    hakoBmp = std::make_shared<platform::Bitmap>(data, true);
    if (n == 3) {
        hakoBmp->scaleX = hakoBmp->scaleY = anim_scale;
        // The size is that of the scaled image, so its bottom centre meets the marker's origin:
        // 200 by 100 at scale 0.5 gives (-50, -50). Without image data both sizes are 0.
        const double w = data ? data->width() * anim_scale : 0, h = data ? data->height() * anim_scale : 0;
        hakoBmp->x = -w / 2;
        hakoBmp->y = -h;
    } else {
        hakoBmp->scaleX = hakoBmp->scaleY = kBoxScale;
        // Boxes have one fixed scale, and their offset comes from the stage's table row instead of
        // the image size.
        hakoBmp->x = realCell(world, stage, kBoxXColumn);
        hakoBmp->y = realCell(world, stage, kBoxYColumn);
    }
    addChild(hakoBmp);
    def_p = {hakoBmp->x, hakoBmp->y};
}

void HirakuHako::_start() {
    Main::Services& hub = Main::hub();
    if (my_clear != kCleared) {
        yure_anim = 1;
        // A tap during a shake starts it again from the first step; the image does not drift,
        // since offsets are added to def_p and not to the current position.
        yure_stat = 0;
        hub.soundMaster.playSE("SE_BOIN");
        return;
    }
    if (anim_mc) return;
    const std::string name = "clear_" + std::to_string(my_world) + "_" + std::to_string(my_stage);
    auto clip = hub.library.createClip(name);
    // Without a clip of that name the still image stays, touches stay on and no sound plays.
    if (!clip) return;
    anim_mc = clip;
    if (hakoBmp) hakoBmp->visible = false;
    anim_mc->scaleX = anim_mc->scaleY = anim_scale;
    // The toolbox's finish clip stands a little to the left of its still image.
    anim_mc->x = (my_world == 12 && my_stage == 3) ? -1.75 : 0;
    anim_mc->y = 0;
    for (const char* backdrop : {"_haikei", "_haikei2"})
        if (auto b = anim_mc->getChildByName(backdrop)) b->visible = false;
    addChild(anim_mc);
    // Touches stay off while the clip plays; _loop turns them on again when it takes the clip
    // away.
    setTouchable(false);
    const std::string suffix = stageCell(my_world, my_stage, kSoundColumn);
    // A cell of "0" means no sound; a cell of "5" would play "SE_5".
    if (suffix != "0") hub.soundMaster.playSE("SE_" + suffix);
}

void HirakuHako::_loop() {
    if (yure_anim == 1) {
        ++yure_stat;
        const auto i = static_cast<std::size_t>(yure_stat);
        if (hakoBmp) {
            // yure_stat runs from 1 to 9 here, within the ten entries. With def_p.x at -20, step 3
            // stands at -17.45, step 7 at -22.55 and step 9 back at -20.
            hakoBmp->x = def_p.x + MOVE_YURE_X[i];
            hakoBmp->y = def_p.y + MOVE_YURE_Y[i];
        }
        if (yure_stat >= kShakeSteps) {
            yure_anim = 0;
            if (hakoBmp) {
                hakoBmp->x = def_p.x;
                hakoBmp->y = def_p.y;
            }
        }
        return;
    }
    // The clip is taken away on the first call that finds it on its last frame, and the still
    // image returns in the same call.
    if (anim_mc && anim_mc->currentFrame() == anim_mc->totalFrames()) {
        if (hakoBmp) hakoBmp->visible = true;
        removeChild(anim_mc);
        anim_mc.reset();
        setTouchable(true);
    }
}

void HirakuHako::_remove() {
    if (anim_mc) {
        removeChild(anim_mc);
        anim_mc.reset();
    }
    if (hakoBmp) {
        removeChild(hakoBmp);
        hakoBmp.reset();
    }
    // Ends a running shake, so that _is_anim gives false and _loop has nothing left to do.
    yure_anim = 0;
}

void HirakuHako::setTouchable(bool on) {
    mouseEnabled = on;
    mouseChildren = on;
}
