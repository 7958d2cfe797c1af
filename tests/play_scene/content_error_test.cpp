// A stage whose artwork or table row is incomplete is a content error: logged, and the play scene
// goes back to the stage selection without building anything on the missing pieces and without
// touching the saved progress. (The artwork is made incomplete through class bindings on this
// process's library, so these cases live in a test executable of their own.)
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "menus/SelectScene.h"
#include "platform/library/Library.h"

namespace {

// A clip of the symbol with one of its named children taken away.
platform::Library::Factory without(const std::string& child) {
    return [child]() -> std::shared_ptr<platform::MovieClip> {
        auto clip = std::make_shared<platform::MovieClip>();
        clip->removeChild(clip->getChildByName(child));
        return clip;
    };
}

class ContentErrorTest : public PlayFixture {
  protected:
    static void SetUpTestSuite() {
        auto& lib = *library();
        lib.bindClass("runner_1_4", []() -> std::shared_ptr<platform::MovieClip> { return nullptr; });
        lib.bindClass("runner_1_2", without("parts_3"));
        lib.bindClass("anser_1_5", without("ans_5"));
    }
};

TEST_F(ContentErrorTest, AnIncompleteStageGoesBackToTheSelection) {
    struct Case {
        int w, s;
        const char* logLine;
    };
    for (const Case& c : {Case{1, 4, "has no tray strip runner_1_4"}, Case{1, 2, "has no tray part parts_3"},
                          Case{1, 5, "has no slot graphic ans_5"}, Case{13, 1, "has no usable part count"}}) {
        SCOPED_TRACE(c.logLine);
        launch();
        dropSplash();
        auto& data = main->so->data;
        if (c.w <= 12) {
            data.at("clear_data").at(std::size_t(c.w)).set(std::size_t(c.s), 0);
            data.at("chudan_data").at(std::size_t(c.w)).at(std::size_t(c.s)).set(1, 1);
            main->so->flush();
        }
        main->NEXT_WORLD = c.w;
        main->NEXT_STAGE = c.s;
        controller().toScene(SceneClass::of<GameScene>());
        std::shared_ptr<GameScene> seen;
        for (int i = 0; i < 300 && controller().getStartClass() != SceneClass::of<SelectScene>(); ++i) {
            step();
            if (!seen) seen = scene();
        }
        EXPECT_EQ(controller().getStartClass(), SceneClass::of<SelectScene>());
        ASSERT_TRUE(seen);
        EXPECT_TRUE(seen->contentError());
        EXPECT_TRUE(logged(c.logLine));
        EXPECT_TRUE(seen->catch_parts.empty());
        if (c.w <= 12) {
            const auto stored = storedRecord();
            EXPECT_EQ(stored["clear_data"][std::size_t(c.w)][std::size_t(c.s)].toInt(), 0);
            EXPECT_EQ(stored["chudan_data"][std::size_t(c.w)][std::size_t(c.s)][1].toInt(), 1);
        }
        quit();
    }
}

}  // namespace
