/*
 * Runs a yes/no dialog whose picture, number, name and explanation are filled in by the
 * constructor, while _open adds the counter text and restarts the icon. Button s5 leads to
 * _add_btn, which records yes and passes the stage number to main->StageTime; s6 leads to
 * _close_btn, which records no. Both stop the icon once the answer is accepted. Children of the
 * artwork are looked up by name and skipped when absent.
 */
#include "play/BackPop.h"

#include <cstdio>

#include "app/BitmapDataMaster.h"
#include "app/LanguageManager.h"
#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "app/Tables.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"

namespace {
// Does nothing when the holder or the named field is missing, so callers can pass s3.get()
// unchecked.
void setField(platform::DisplayObjectContainer* holder, const std::string& name, const std::string& text) {
    if (!holder) return;
    if (auto f = holder->getChildByNameAs<platform::TextField>(name)) f->setText(text);
}
}  // namespace

std::shared_ptr<BackPop> BackPop::create(int world, int stage, int clear_stat) {
    return createLibraryInstance<BackPop>(kClassName, world, stage, clear_stat);
}

BackPop::BackPop(int world, int stage, int stageState)
    : world_(world), stage_(stage), stageState_(stageState) {
    setDialogFrames({kPanelFrame, kButtonsFrame, kRestingFrame, kLastFrame});
    addButton("s5", &BackPop::_add_btn);
    addButton("s6", &BackPop::_close_btn);
    _haikei = childClip("_haikei");
    visible = false;  // closed until opened

    const bool en = hub_.languageManager.langType == "en";
    auto s3 = childClip("s3");
    if (s3) {
        s3->gotoAndStop(en ? "en" : "zh");
        if (auto holder = s3->getChildByNameAs<platform::DisplayObjectContainer>("hakoue")) {
            holder->removeChildren();
            auto data = hub_.bitmapDataMaster.getHirakuAnimBmp(world, stage, 2);
            // Created even when there is no image data; only the centring needs the size.
            boxBmp_ = std::make_shared<platform::Bitmap>(data, true);
            if (data) {
                boxBmp_->x = -data->width() / 2.0;
                boxBmp_->y = -data->height() / 2.0;
            }
            holder->addChild(boxBmp_);
        }
    }

    // Numbers stages in a row, five to a world: world 2, stage 3 gives 5 + 3 = 8, shown as
    // "No.08". _add_btn repeats this formula, so the two must stay in step.
    const int n = (world - 1) * 5 + stage;
    // Large enough for any int: 3 characters of prefix, at most 11 for the number and the
    // terminator make 15.
    char no[16];
    std::snprintf(no, sizeof no, "No.%02d", n);
    setField(s3.get(), "no_txt", no);
    setField(s3.get(), "name_txt", hub_.tables.getStageData(world, stage, 1));

    const bool cleared = stageState == 3;
    std::string text;
    if (cleared)
        text = en ? "The stage will no longer be saved midway through since it has been completed already. "
                    "\rAre you sure you want to return to the Stage Selection page?"
                  : "因为关卡已完成不会继续中途保存。\r确认返回关卡选择界面吗？";
    else
        text = en ? "Save your current progress and \rreturn to Stage Selection"
                  : "保存现在的状态\r返回关卡选择";
    setField(s3.get(), "setumei_txt", text);
    if (s3)
        if (auto mark = s3->getChildByName("clear_mc")) mark->visible = cleared;
}

void BackPop::_open(const std::string& partsText) {
    openDialog();
    if (auto s3 = childClip("s3")) {
        setField(s3.get(), "parts_txt",
                 (hub_.languageManager.langType == "en" ? "Components " : "部件数量 ") + partsText);
        if (auto icon = s3->getChildByNameAs<platform::MovieClip>("icon_mc")) icon->gotoAndPlay(1);
    }
}

void BackPop::_add_btn(platform::Event*) {
    // A click at any other time must leave the answer, the stage time and the icon alone.
    if (!buttonsAct()) return;
    const int n = (world_ - 1) * 5 + stage_;
    answerYes(close_flg, CLOSE_YES, false);
    main->StageTime(n);
    stopIcon();
}

void BackPop::_close_btn(platform::Event*) {
    // The icon keeps playing when the answer is refused.
    if (answerClose(&close_flg, CLOSE_NO)) stopIcon();
}

void BackPop::stopIcon() {
    if (auto s3 = childClip("s3"))
        if (auto icon = s3->getChildByNameAs<platform::MovieClip>("icon_mc")) icon->stop();
}

void BackPop::_remove() {
    BasePop::_remove();
    // boxBmp_ is still null if the constructor found no s3 or no hakoue in it.
    if (boxBmp_) boxBmp_->removeFromParent();
}
