/*
 * Shows one stage's box with its padlock or mark, and bounces it in. _init picks the images for a
 * state, _start arms the bounce, and each _loop call copies one row of the step tables onto the
 * clip until stat reaches STAT_DONE. The vertical targets are absolute positions, fixed once by
 * whichever of _init and _start runs first, so the box must stand in its place by then.
 */
#include "menus/HakoMC.h"

#include "app/BitmapDataMaster.h"
#include "app/Main.h"
#include "app/Tables.h"
#include "platform/display/Bitmap.h"
#include "platform/storage/Value.h"

namespace {

constexpr int kPlaceholderWorld = 10, kPlaceholderStage = 4;
constexpr int kUnlockKindColumn = 7;

BitmapDataMaster* bitmaps() {
    return &Main::hub().bitmapDataMaster;
}

void untouchable(const std::shared_ptr<platform::DisplayObject>& o) {
    if (o) o->ignoreTouches();
}

}  // namespace

HakoMC::HakoMC() {
    hako_mc = getChildByNameAs<platform::MovieClip>("hako_mc");
    kagi_mc = getChildByNameAs<platform::MovieClip>("kagi_mc");
    new_mc = getChildByName("new_mc");
    clear_mc = getChildByName("clear_mc");
    showBox(kPlaceholderWorld, kPlaceholderStage, 1);
    untouchable(kagi_mc);
    untouchable(new_mc);
    untouchable(clear_mc);
}

void HakoMC::recordPlace() {
    // Taken only once, because the bounce itself changes y: a second reading in mid-bounce would
    // shift every later target.
    if (placed_) return;
    placed_ = true;
    // With the box at y 200, step 1 targets 166, step 6 204.5 and step 11 200 again.
    for (int step = 1; step <= kSteps; ++step) move_y[step] = y + MOVE_Y[step];
}

void HakoMC::showBox(int world, int stage, int n) {
    if (!hako_mc) return;
    hako_mc->removeChildren();
    BitmapDataMaster* bm = bitmaps();
    box_ = std::make_shared<platform::Bitmap>(bm ? bm->getHako(world, stage, n) : nullptr, true);
    const auto r = box_->contentBounds();
    // Puts the bottom centre of the image on the holder's origin: a 120 by 90 image goes to (-60,
    // -90).
    box_->x = -r.width / 2;
    box_->y = -r.height;
    hako_mc->addChild(box_);
}

void HakoMC::_init(int world, int stage, int state) {
    recordPlace();
    my_world = world;
    my_stage = stage;
    // All marks go off first, so a box reused for another state keeps no old one; states other
    // than 0, 3 and 100 show the open box unmarked.
    if (kagi_mc) kagi_mc->visible = false;
    if (new_mc) new_mc->visible = false;
    if (clear_mc) clear_mc->visible = false;
    if (state == STATE_LOCKED) {
        if (kagi_mc) {
            kagi_mc->visible = true;
            kagi_mc->removeChildren();
            const int kind =
                platform::Value(Main::hub().tables.getStageData(world, stage, kUnlockKindColumn)).toInt();
            BitmapDataMaster* bm = bitmaps();
            lock_ = std::make_shared<platform::Bitmap>(bm ? bm->getZyoMae(kind) : nullptr, true);
            const auto r = lock_->contentBounds();
            lock_->x = -r.width / 2;
            lock_->y = -r.height / 2;
            kagi_mc->addChild(lock_);
        }
    } else if (state == STATE_NEW) {
        if (new_mc) new_mc->visible = true;
    } else if (state == STATE_CLEARED) {
        if (clear_mc) clear_mc->visible = true;
    }
    showBox(world, stage, state == STATE_LOCKED ? 1 : 2);
}

void HakoMC::_start() {
    recordPlace();
    stat = STAT_BOUNCING;
    // _loop advances before it reads the tables, so the first step shown is 1 and entry 0 is never
    // used.
    kobetu_move = 0;
    visible = true;
}

void HakoMC::_reset() {
    stat = STAT_REST;
    visible = false;
}

void HakoMC::_loop() {
    if (stat == STAT_REST) return;
    if (kobetu_move < kSteps) {
        ++kobetu_move;
        y = move_y[kobetu_move];
        alpha = MOVE_ALPHA[kobetu_move];
        scaleY = MOVE_SCALEY[kobetu_move];
    }
    // Reached in the same call that shows step 11; later calls change nothing until _start.
    if (kobetu_move >= kSteps) stat = STAT_DONE;
}

void HakoMC::_remove() {
    if (hako_mc) hako_mc->removeChildren();
    box_.reset();
    lock_.reset();
    if (kagi_mc) {
        // The holder itself goes too, so a later _init for a locked stage shows the box without a
        // padlock.
        kagi_mc->removeChildren();
        removeChild(kagi_mc);
        kagi_mc.reset();
    }
}
