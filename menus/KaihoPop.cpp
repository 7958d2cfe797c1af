/*
 * Asks whether to spend a key on a locked stage and reports the answer to its owner. _open fills
 * in the stage, the key image and the number of keys held; the frame scripts show and hide the box
 * and key as the dialog's timeline runs. The key count is a copy taken at opening, and _add_btn
 * decides by it without changing it.
 */
#include "menus/KaihoPop.h"

#include "app/BitmapDataMaster.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "menus/HakoMC.h"
#include "menus/SelectScene.h"
#include "menus/StagePop.h"
#include "platform/display/Bitmap.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"

std::shared_ptr<KaihoPop> KaihoPop::create() {
    std::shared_ptr<KaihoPop> pop;
    platform::Library& library = Main::hub().library;
    if (library.has(kClassName)) {
        // Binding comes before creation, because the constructor looks up hako_mc as a HakoMC and
        // gets null if the child was built as another class.
        SelectScene::bindClasses(library);
        pop = library.createAs<KaihoPop>(kClassName);
    }
    if (!pop) {
        pop = std::make_shared<KaihoPop>();
        pop->finishInstantiation();
    }
    return pop;
}

KaihoPop::KaihoPop() {
    setDialogFrames({kPanelFrame, kButtonsFrame, kRestingFrame, kLastFrame});
    hako_mc = getChildByNameAs<HakoMC>("hako_mc");
    addFrameScript(2, [this] {
        if (auto c = getChildByName("hako_mc")) c->visible = true;
        if (auto c = getChildByName("syurui_mc")) c->visible = true;
    });
    // This is the first closing frame, 34: the box and key vanish as soon as the timeline leaves
    // its resting frame.
    addFrameScript(kRestingFrame + 1, [this] {
        if (auto c = getChildByName("hako_mc")) c->visible = false;
        if (auto c = getChildByName("syurui_mc")) c->visible = false;
    });
    addButton("s5", &KaihoPop::_add_btn);
    addButton("s6", &KaihoPop::_close_btn);
    // Kind 1 only fills the holder until _open puts in the key of the stage's kind.
    key_ = StagePop::centreImage(StagePop::holder(*this, {"syurui_mc", "kagi_mc"}),
                                 hub_.bitmapDataMaster.getKagi(1));
}

void KaihoPop::_open(int world, int stage, int kind, int count) {
    openDialog();
    my_world = world;
    my_stage = stage;
    StagePop::fillNumberAndName(*this, world, stage);
    if (hako_mc) hako_mc->_init(world, stage, HakoMC::STATE_LOCKED);
    siyo_key = kind;
    key_ = StagePop::centreImage(StagePop::holder(*this, {"syurui_mc", "kagi_mc"}),
                                 hub_.bitmapDataMaster.getKagi(kind));
    now_key = count;
    if (auto yes = StagePop::holder(*this, {"s5", "_btn"})) {
        // Pressed and unpressed brightness get the same value, so the button looks equally dark in
        // both: -0.3 for a count of 0, 0 for a count of 2.
        const double meido = count <= 0 ? kNoKeyMeido : 0;
        hub_.myClickManager.setDownMeido(yes, meido);
        hub_.myClickManager.setDefaultMeido(yes, meido);
    }
}

void KaihoPop::_add_btn(platform::Event*) {
    if (!buttonsAct()) return;
    // With no key the tap only plays a sound: the pop-up stays open and close_flg keeps its value.
    if (now_key <= 0) {
        playSE("SE_OSENAI");
        return;
    }
    answerYes(close_flg, CLOSE_UNLOCK, true);
}

void KaihoPop::_close_btn(platform::Event*) {
    answerClose();
}

void KaihoPop::_remove() {
    BasePop::_remove();
    if (key_) key_->removeFromParent();
    key_.reset();
}
