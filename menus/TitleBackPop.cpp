#include "menus/TitleBackPop.h"

#include "app/LanguageManager.h"
#include "app/Main.h"
#include "platform/app/Runtime.h"
#include "platform/library/Library.h"

namespace {
// The kind handed to the class factory of the library symbol (which takes no arguments).
int pendingKind = 1;
}  // namespace

std::shared_ptr<TitleBackPop> TitleBackPop::create(int kind) {
    std::shared_ptr<TitleBackPop> pop;
    Main* m = Main::getInstance();
    if (m && m->library && m->library->has(kClassName)) {
        if (!m->library->isBound(kClassName))
            m->library->bindClass(kClassName, [] { return std::make_shared<TitleBackPop>(pendingKind); });
        pendingKind = kind;
        pop = m->library->createAs<TitleBackPop>(kClassName);
        pendingKind = 1;
    }
    if (!pop) {
        pop = std::make_shared<TitleBackPop>(kind);
        pop->finishInstantiation();
    }
    return pop;
}

TitleBackPop::TitleBackPop(int kind) : kind_(kind) {
    setDialogFrames({kPanelFrame, kButtonsFrame, kRestingFrame, kLastFrame});
    addButton("s5", &TitleBackPop::_yes_btn);
    addButton("s6", &TitleBackPop::_no_btn);
    if (auto s3 = childClip("s3")) {
        std::string lang = (main && main->languageManager) ? main->languageManager->langType : "en";
        s3->gotoAndStop(lang);
    }
}

void TitleBackPop::_open() {
    openDialog();
    close_flg = CLOSE_NONE;
}

void TitleBackPop::_yes_btn(platform::Event*) {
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
