/*
 * Asks a yes/no question over its owner and leaves the answer in close_flg, which _open clears for
 * the next round. The kind given at construction decides whether yes also ends the application.
 */
#include "menus/TitleBackPop.h"

#include "app/LanguageManager.h"
#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "platform/app/Runtime.h"
#include "platform/library/Library.h"

std::shared_ptr<TitleBackPop> TitleBackPop::create(int kind) {
    return createLibraryInstance<TitleBackPop>(kClassName, kind);
}

void TitleBackPop::openIn(platform::DisplayObjectContainer& owner, std::shared_ptr<TitleBackPop>& pop,
                          int kind) {
    // The owner's pointer is filled once and reused; the index is set at each opening, as children
    // added since would otherwise cover it.
    if (!pop) {
        pop = create(kind);
        pop->x = 0;
        pop->y = 0;
        owner.addChild(pop);
    }
    pop->_open();
    owner.setChildIndex(pop, owner.numChildren() - 1);
}

TitleBackPop::TitleBackPop(int kind) : kind_(kind) {
    setDialogFrames({kPanelFrame, kButtonsFrame, kRestingFrame, kLastFrame});
    addButton("s5", &TitleBackPop::_yes_btn);
    addButton("s6", &TitleBackPop::_no_btn);
    if (auto s3 = childClip("s3")) {
        s3->gotoAndStop(hub_.languageManager.langType);
    }
}

void TitleBackPop::_open() {
    openDialog();
    close_flg = CLOSE_NONE;
}

void TitleBackPop::_yes_btn(platform::Event*) {
    // Checked here as well because the exit below must not run from a press outside the resting
    // frame.
    if (!buttonsAct()) return;
    if (kind_ == 2) {
        answerYes(close_flg, CLOSE_YES, false);
        return;
    }
    answerYes(close_flg, CLOSE_QUIT, false);
    if (auto* rt = platform::Runtime::current()) rt->application().exit(0);
}

void TitleBackPop::_no_btn(platform::Event*) {
    answerClose(&close_flg, CLOSE_NO);
}

void TitleBackPop::_remove() {
    BasePop::_remove();
}
