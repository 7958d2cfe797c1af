/*
 * Looks up named children of the clip and writes a stage's table texts, saved progress and
 * pictures into them when it opens. The constructor hooks the timeline frames and buttons, _open
 * refills the clip and restarts its timeline, and the buttons answer through BasePop. stage_no
 * ties these together: _open sets it and ignores a repeat, and an accepted close clears it so that
 * the same stage can open again.
 */
#include "menus/StagePop.h"

#include "app/BitmapDataMaster.h"
#include "app/LanguageManager.h"
#include "app/Main.h"
#include "app/Tables.h"
#include "menus/SelectScene.h"
#include "platform/display/Bitmap.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "platform/storage/Value.h"
#include "save/MyFileObject.h"

namespace {
constexpr int kNameColumn = 1, kPartsColumn = 6;
constexpr int kPlaceholderRoom = 1, kPlaceholderWorld = 1, kPlaceholderStage = 3;
constexpr double kBoxPreviewScale = 1.5, kBoxPreviewX = -170, kBoxPreviewY = -130;
}  // namespace

std::shared_ptr<StagePop> StagePop::create() {
    std::shared_ptr<StagePop> pop;
    platform::Library& library = Main::hub().library;
    if (library.has(kClassName)) {
        SelectScene::bindClasses(library);
        pop = library.createAs<StagePop>(kClassName);
    }
    // Without the library symbol, a plain instance is made and finishInstantiation is called by
    // hand, so the caller still gets a pop-up, and the lookups below cope with missing children.
    if (!pop) {
        pop = std::make_shared<StagePop>();
        pop->finishInstantiation();
    }
    return pop;
}

std::shared_ptr<platform::DisplayObjectContainer> StagePop::holder(
    const platform::DisplayObjectContainer& root, std::initializer_list<const char*> path) {
    const platform::DisplayObjectContainer* at = &root;
    std::shared_ptr<platform::DisplayObjectContainer> found;
    for (const char* name : path) {
        found = at->getChildByNameAs<platform::DisplayObjectContainer>(name);
        if (!found) return nullptr;
        at = found.get();
    }
    return found;
}

std::shared_ptr<platform::TextField> StagePop::field(const platform::DisplayObjectContainer& root,
                                                     std::initializer_list<const char*> path) {
    const platform::DisplayObjectContainer* at = &root;
    std::shared_ptr<platform::DisplayObjectContainer> keep;
    const std::size_t n = path.size();
    std::size_t i = 0;
    for (const char* name : path) {
        // The last name is the text field, the ones before it are containers. keep holds the
        // current container alive while at points into it; an empty path gives null.
        if (++i == n) return at->getChildByNameAs<platform::TextField>(name);
        keep = at->getChildByNameAs<platform::DisplayObjectContainer>(name);
        if (!keep) return nullptr;
        at = keep.get();
    }
    return nullptr;
}

std::shared_ptr<platform::Bitmap> StagePop::centreImage(
    const std::shared_ptr<platform::DisplayObjectContainer>& holder,
    std::shared_ptr<platform::BitmapData> data, double scale) {
    if (!holder) return nullptr;
    holder->removeChildren();
    auto image = std::make_shared<platform::Bitmap>(std::move(data), true);
    image->scaleX = image->scaleY = scale;
    const auto r = image->contentBounds();
    // The offset uses the scaled size: an image 200 wide at scale 1.5 gets x = -150.
    image->x = -r.width * scale / 2;
    image->y = -r.height * scale / 2;
    holder->addChild(image);
    return image;
}

std::string StagePop::numberText(int world, int stage) {
    // Numbering runs on across worlds, five stages each: world 2, stage 3 gives 8, shown as
    // "No.08", and world 3, stage 1 gives "No.11".
    const int n = (world - 1) * 5 + stage;
    return std::string("No.") + (n >= 0 && n < 10 ? "0" : "") + std::to_string(n);
}

std::string StagePop::langType() {
    return Main::hub().languageManager.langType;
}

void StagePop::fillNumberAndName(const platform::DisplayObjectContainer& pop, int world, int stage) {
    if (auto t = field(pop, {"s3", "no_mc", "no_txt"})) t->setText(numberText(world, stage));
    if (auto t = field(pop, {"s3", "name_txt"}))
        t->setText(Main::hub().tables.getStageData(world, stage, kNameColumn));
}

StagePop::StagePop() {
    setDialogFrames({kPanelFrame, kButtonsFrame, kRestingFrame, kLastFrame});
    addFrameScript(kPreviewFrame, [this] {
        if (auto s3 = getChildByName("s3")) s3->visible = false;
        if (auto h = childClip("hatena")) h->gotoAndPlay(2);
    });
    addFrameScript(kPanelFrame, [this] {
        if (auto h = getChildByName("hatena")) h->visible = true;
    });
    // The first closing frame: the preview is hidden and its loop stopped, until the preview and
    // panel frames of the next opening restart and show it.
    addFrameScript(kRestingFrame + 1, [this] {
        if (auto h = childClip("hatena")) {
            h->visible = false;
            h->stop();
        }
    });
    addButton("s5", &StagePop::_add_btn);
    addButton("s6", &StagePop::_close_btn);
    BitmapDataMaster& bm = hub_.bitmapDataMaster;
    // Placeholder pictures until the first _open; centreImage empties the holder, so later ones
    // replace them instead of piling up.
    preview_ = centreImage(holder(*this, {"hatena", "_anim"}),
                           bm.getHirakuAnimBmp(kPlaceholderWorld, kPlaceholderStage, 3));
    room_ = centreImage(holder(*this, {"s3", "_haikei"}), bm.getHaikeiBmp(kPlaceholderRoom));
    if (auto s3 = getChildByName("s3")) s3->ignoreTouches();
}

void StagePop::_open(int world, int stage, int state) {
    // 1.
    if (stage_no == stage) return;
    // 2.
    stage_no = stage;
    my_world = world;
    my_stage = stage;
    state_ = state;
    playSE("SE_HIRAKU");
    // Moved to the language's frame before the texts are looked up and filled below.
    if (auto s3 = childClip("s3")) s3->gotoAndStop(langType());
    // 3.
    const std::string parts = hub_.tables.getStageData(world, stage, kPartsColumn);
    const int partCount = platform::Value(parts).toInt();
    fillNumberAndName(*this, world, stage);
    // 4.
    BitmapDataMaster& bm = hub_.bitmapDataMaster;
    room_ = centreImage(holder(*this, {"s3", "_haikei"}), bm.getHaikeiBmp(world));
    // 5.
    auto nokori = field(*this, {"s3", "nokori_txt"});
    auto previewHolder = holder(*this, {"hatena", "_anim"});
    // State 3 is a cleared stage, whose count restarts at 0; otherwise the count comes from the
    // save, so 4 placed of 12 parts reads "4/12".
    if (state == 3) {
        if (nokori) nokori->setText("0/" + std::to_string(partCount));
        preview_ = centreImage(previewHolder, bm.getHirakuAnimBmp(world, stage, 3));
    } else {
        const int placed = hub_.so.data["back_data"][world][stage][0].toInt();
        if (nokori) nokori->setText(std::to_string(placed) + "/" + std::to_string(partCount));
        preview_ = centreImage(previewHolder, bm.getHirakuAnimBmp(world, stage, 2), kBoxPreviewScale);
        if (preview_) {
            // Replaces the centred position from centreImage with a fixed one for the enlarged
            // box.
            preview_->x = kBoxPreviewX;
            preview_->y = kBoxPreviewY;
        }
    }
    // 6.
    if (stat == 0)
        if (auto backdrop = childClip("_haikei")) backdrop->gotoAndPlay(2);
    stat = 1;
    visible = true;
    gotoAndPlay(2);
    x = 0;
}

void StagePop::_add_btn(platform::Event*) {
    answerYes(close_flg, CLOSE_PLAY, false);
}

void StagePop::_close_btn(platform::Event*) {
    // The remembered stage is dropped only when the close is accepted; a refused press leaves it,
    // and with it the guard in _open.
    if (answerClose(&close_flg, CLOSE_NONE)) stage_no = 0;
}

void StagePop::_remove() {
    BasePop::_remove();
    // Detached from their holders before the references go, since the holders share ownership of
    // the bitmaps.
    if (room_) room_->removeFromParent();
    if (preview_) preview_->removeFromParent();
    room_.reset();
    preview_.reset();
}
