// Every stage assembled part by part in the play scene, opened as the harness's `play W S` opens it:
// in the hint's order, and in seeded random orders among those that can still be completed, and in
// one stage per room through a dead end on purpose (the warning, the undo, the completion). Each
// clear is checked in the save record: the stage state, the placements in the order made, the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "e2e/GameSession.h"
#include "e2e/Player.h"
#include "e2e/SelectPlayer.h"
#include "e2e/StagePlan.h"
#include "e2e/StagePlayer.h"
#include "menus/SelectScene.h"
#include "play/PlayHarness.h"

namespace e2e {
namespace {

using platform::Value;

class StagePlayTest : public ::testing::Test {
  protected:
    StagePlayTest() : session(folder.path), player(session) {}

    void SetUp() override {
        ASSERT_TRUE(session.started());
        // From the title to the selection screen, whose first visit sets up the ad kinds.
        ASSERT_TRUE(SelectPlayer(player).leaveTitle()) << player.problem();
    }

    // Opens the stage as `play W S` does and assembles it to its clear; checks the record.
    void clearStage(const StageInfo& info, StagePlayer::Order order, std::mt19937* random, bool deadEnd) {
        const Value& record = session.main().so->data;
        const int keysBefore = record["kagi_su"][std::size_t(info.earnKind)].toInt();
        const bool firstClear =
            record["clear_data"][std::size_t(info.world)][std::size_t(info.stage)].toInt() != 3;
        std::string error;
        ASSERT_TRUE(PlayHarness::openStage(info.world, info.stage, error)) << error;
        StagePlayer stage(player);
        ASSERT_TRUE(stage.waitUntilPlayable() && stage.begin()) << player.problem();
        ASSERT_TRUE(stage.assemble(order, random, deadEnd)) << player.problem();
        ASSERT_TRUE(stage.finishClear()) << player.problem();
        if (deadEnd) {
            EXPECT_EQ(stage.deadEnds, 1) << stage.where();
        }
        // The stored record (the scene saved at the clear and at its exit).
        const Value& saved = session.main().so->data;
        EXPECT_EQ(saved["clear_data"][std::size_t(info.world)][std::size_t(info.stage)].toInt(), 3)
            << stage.where();
        const Value& hame = saved["chudan_data"][std::size_t(info.world)][std::size_t(info.stage)];
        const Value& back = saved["back_data"][std::size_t(info.world)][std::size_t(info.stage)];
        ASSERT_EQ(back[0].toInt(), info.parts) << stage.where();
        for (int i = 1; i <= info.parts; ++i) {
            const int part = stage.plan().order()[std::size_t(i - 1)];
            EXPECT_EQ(back[std::size_t(i)].toInt(), part) << stage.where() << " undo list entry " << i;
            EXPECT_EQ(hame[std::size_t(part)].toInt(), stage.plan().hame()[std::size_t(part)])
                << stage.where() << " part " << part;
        }
        EXPECT_EQ(saved["kagi_su"][std::size_t(info.earnKind)].toInt(), keysBefore + (firstClear ? 1 : 0))
            << stage.where();
        ASSERT_TRUE(player.waitForScene<SelectScene>()) << player.problem();
        orders.push_back(stage.plan().order());
        trayDrags += stage.trayDrags;
        randomDiffers.push_back(stage.randomDiffers);
        randomHadChoice.push_back(stage.randomHadChoice);
    }

    // Whether the stage's hint order passes a state from which a part can be placed into a dead end.
    static bool hasDeadEnd(const StageInfo& info) {
        StagePlan plan(stageRules(info.world, info.stage));
        while (!plan.complete()) {
            if (plan.deadEndMove()) return true;
            plan.apply(plan.hintMove());
        }
        return false;
    }

    StorageFolder folder;
    GameSession session;
    Player player;
    std::vector<std::vector<int>> orders;
    int trayDrags = 0;
    std::vector<bool> randomDiffers, randomHadChoice;
    int singleOrderStages = 0;
};

TEST_F(StagePlayTest, EveryStageClearsInTheHintOrder) {
    for (const StageInfo& info : stageTable()) {
        if (!fullRuns() && info.stage != 3) continue;
        clearStage(info, StagePlayer::Order::Hint, nullptr, false);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(orders.size(), fullRuns() ? 60u : 12u);
    // Parts beyond the tray's window were scrolled in with horizontal drags.
    EXPECT_GT(trayDrags, int(orders.size()));
}

// A random order differs from the hint's (a new draw when it happens to match); in the first stage of
// each room that has one, a dead end first.
TEST_F(StagePlayTest, EveryStageClearsInASeededRandomOrderAndThroughADeadEndInEachRoom) {
    std::mt19937 random(20270323);
    std::vector<int> deadEndRooms;
    for (const StageInfo& info : stageTable()) {
        const bool roomHasOne = std::count(deadEndRooms.begin(), deadEndRooms.end(), info.world) > 0;
        const bool deadEnd = !roomHasOne && hasDeadEnd(info);
        if (deadEnd) deadEndRooms.push_back(info.world);
        if (!fullRuns() && !deadEnd) continue;
        clearStage(info, StagePlayer::Order::Random, &random, deadEnd);
        if (HasFatalFailure()) return;
        if (randomHadChoice.back()) {
            EXPECT_TRUE(randomDiffers.back()) << "stage " << info.world << "_" << info.stage;
        } else {
            ++singleOrderStages;
        }
    }
    EXPECT_EQ(deadEndRooms, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Only a few stages are strict chains with a single order.
    EXPECT_LT(singleOrderStages, fullRuns() ? 10 : 3);
}

}  // namespace
}  // namespace e2e
