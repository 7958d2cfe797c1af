/*
 * Shows a hint by blinking one child bitmap, whose image is swapped for each hinted slot. stat
 * gates the cycle: _open sets it to 1, _loop then toggles visible, and _close acts only when given
 * the slot that was opened.
 */
#include "play/HintMC.h"

#include "app/BitmapDataMaster.h"
#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "app/Tables.h"
#include "platform/core/Log.h"
#include "platform/library/Library.h"
#include "platform/storage/Value.h"

std::shared_ptr<HintMC> HintMC::create(int world, int stage) {
    return createLibraryInstance<HintMC>(kClassName, world, stage);
}

HintMC::HintMC(int world, int stage) : select_world(world), select_stage(stage), hub_(Main::hub()) {
    main_fps = Main::getInstance()->fps;
    partsBmp = std::make_shared<platform::Bitmap>(hub_.bitmapDataMaster.getParts(world, stage, 1), true);
    centre();
    addChild(partsBmp);
    visible = false;
}

// Has to run again after each change of bitmapData, since the offset is half the size of the
// current image.
void HintMC::centre() {
    const auto& data = partsBmp->bitmapData;
    partsBmp->x = data ? -data->width() / 2.0 : 0;
    partsBmp->y = data ? -data->height() / 2.0 : 0;
}

void HintMC::_open(int slot) {
    if (slot < 1) {
        // No slot to mark: the owner found none that can be filled now.
        platform::log("HintMC: no hinted slot; not opened");
        return;
    }
    stat = 1;
    visible = true;
    alpha = kOpenAlpha;
    kirikae_cnt = 0;
    select_parts = slot;
    // A positive rule value names the part whose image is shown; zero or less falls back to the
    // slot number.
    const int r = platform::Value::doubleToInt(
        platform::Value::parseNumber(hub_.tables.getRuleData(select_world, select_stage, slot, 18)));
    partsBmp->bitmapData = hub_.bitmapDataMaster.getGrayParts(select_world, select_stage, r > 0 ? r : slot);
    centre();
}

void HintMC::_loop() {
    if (stat != 1) return;
    if (++kirikae_cnt >= main_fps) {
        kirikae_cnt = 0;
        visible = !visible;
    }
}

void HintMC::_close(int slot) {
    if (stat != 1 || select_parts != slot) return;
    stat = 0;
    visible = false;
    alpha = 1;
    // _open leaves x and y alone, so the owner has to place the marker again.
    x = 3000;
    y = 3000;
}

void HintMC::_remove() {
    partsBmp->removeFromParent();
}
