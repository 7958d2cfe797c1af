// Screenshots of each pop-up at rest over the stand-in scene, for looking at the artwork
// (TH_SHOTS=<folder>); without TH_SHOTS it checks only that each reaches its resting frame.
#include "PopsFixture.h"
#include "play/BackPop.h"
#include "play/ClearMC.h"
#include "play/ClearPop.h"
#include "play/DogaGoPop.h"
#include "play/DogaPop.h"
#include "play/HintMC.h"
#include "play/ResetPop.h"
#include "save/MyFileObject.h"

namespace {
class PopShots : public PopsFixture {};

TEST_F(PopShots, EachDialogAtRest) {
    auto back = put(BackPop::create(1, 1, 0));
    back->_open("3/7");
    ASSERT_TRUE(until(*back, BackPop::kRestingFrame));
    shot("back_open");
    back->_close_btn();
    run(10);
    auto back2 = put(BackPop::create(2, 5, 3));
    back2->_open("9/9");
    ASSERT_TRUE(until(*back2, BackPop::kRestingFrame));
    shot("back_cleared");
    back2->_close_btn();
    run(10);

    auto reset = put(ResetPop::create(1, 1));
    reset->_open();
    ASSERT_TRUE(until(*reset, ResetPop::kRestingFrame));
    shot("reset_open");
    reset->_close_btn();
    run(10);

    auto doga = put(DogaPop::create());
    doga->_open(0);
    ASSERT_TRUE(until(*doga, DogaPop::kRestingFrame));
    shot("doga_loading");
    doga->_loop("00:05");
    shot("doga_countdown");
    doga->_close_btn();
    run(10);

    auto go = put(DogaGoPop::create());
    go->_open(1, 1, 2);
    run(3);
    shot("dogago_open");
    go->_next_btn();
    run(10);

    // The marker on the outline, at the slot it marks.
    auto outline = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(scene->getChildAt(1));
    ASSERT_NE(outline, nullptr);
    auto marker = HintMC::create(1, 1);
    outline->addChild(marker);
    marker->_open(2);
    auto slot = outline->getChildByName("ans_2");
    ASSERT_NE(slot, nullptr);
    marker->x = slot->x;
    marker->y = slot->y;
    shot("hint_marker");
}
}  // namespace

namespace {
class ClearShots : public PopsFixture {};

TEST_F(ClearShots, BannerAndPopUp) {
    // The play scene at its clear: the finished object where the outline stood, the banner over it.
    auto object = main->library->createClip("clear_1_1");
    ASSERT_NE(object, nullptr);
    object->x = 320;
    object->y = 590;
    object->gotoAndStop(1);
    scene->addChild(object);
    auto banner = put(ClearMC::create());
    banner->x = 320;
    banner->y = 430;
    run(12);
    shot("banner_12");
    ASSERT_TRUE(until(*banner, ClearMC::kLastFrame));
    run(2);
    shot("banner_poppers");
    run(20);

    main->so->data.at("kagi_su").set(2, 3);  // the owner has booked the earned key
    auto pop = put(ClearPop::create(1, 2));
    pop->_open(1, 1);
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            frame();
            pop->_loop();
        }
    };
    step(30);
    shot("clearpop_opening");
    for (int i = 0; i < 400 && pop->anim_step != 3; ++i) step(1);
    step(4);
    shot("clearpop_key_flying");
    for (int i = 0; i < 200 && pop->btn_anim_flg == 0; ++i) step(1);
    step(14);
    shot("clearpop_buttons");

    auto fifth = put(ClearPop::create(0, 1));
    pop->visible = false;
    fifth->_open(2, 5);
    step(1);
    for (int i = 0; i < 200 && fifth->btn_anim_flg == 0; ++i) {
        frame();
        fifth->_loop();
    }
    run(14);
    shot("clearpop_about_us");
}
}  // namespace
