// The whole game from a fresh storage folder, as a player meets it: the title, the stage selection,
// every stage unlocked with a key earned (or, with no key of its kind, by a key-free video),
// assembled part by part and cleared, back on the selection screen after each clear (with its
// placement animation, the rating pop-up and the about-us panel when they come), and the house view
// now and then. At the end the stored record holds sixty clears and the keys the stage table implies,
// and the house view of a new launch shows sixty finished objects.
#include <gtest/gtest.h>

#include <random>

#include "e2e/GameSession.h"
#include "e2e/Player.h"
#include "e2e/SelectPlayer.h"
#include "e2e/StagePlan.h"
#include "e2e/StagePlayer.h"

namespace e2e {
namespace {

using platform::Value;

TEST(PlayThrough, FreshStorageToSixtyClearedStagesThroughEveryScreen) {
    StorageFolder folder;
    ASSERT_FALSE(folder.path.empty());
    // The whole game; the first two rooms in the sanitizer build.
    const int lastStage = fullRuns() ? 60 : 10;
    KeyBook book;
    std::mt19937 random(20270324);
    {
        GameSession session(folder.path);
        ASSERT_TRUE(session.started());
        Player player(session);
        SelectPlayer select(player);
        ASSERT_TRUE(select.leaveTitle()) << player.problem();
        // A first run: one key of each kind, nothing cleared, every stage locked.
        for (int kind = 1; kind <= 3; ++kind) EXPECT_EQ(select.keysShown(kind), 1);
        EXPECT_EQ(select.clearsShown(), 0);
        EXPECT_TRUE(select.lockedShown(1, 1));

        int cleared = 0;
        int aboutUsInClears = 0;
        int hintsByButton = 0;
        for (const StageInfo& info : stageTable()) {
            if (info.number > lastStage) break;
            const std::string where =
                "stage " + std::to_string(info.world) + "_" + std::to_string(info.stage);
            const bool byKey = book.unlock(info);
            ASSERT_TRUE(select.lockedShown(info.world, info.stage)) << where;
            const auto opened = select.openStage(info.world, info.stage);
            ASSERT_EQ(opened,
                      byKey ? SelectPlayer::Opened::UnlockedByKey : SelectPlayer::Opened::UnlockedByVideo)
                << where << ": " << player.problem();
            StagePlayer stage(player);
            ASSERT_TRUE(stage.waitUntilPlayable() && stage.begin()) << player.problem();
            const auto order = info.number % 2 == 0 ? StagePlayer::Order::Random : StagePlayer::Order::Hint;
            // In each room's first stage, the first placements by the hint button.
            if (info.stage == 1) stage.hintButtonTurns = 3;
            ASSERT_TRUE(stage.assemble(order, &random)) << player.problem();
            ASSERT_TRUE(stage.finishClear()) << player.problem();
            aboutUsInClears += stage.aboutUsClosed;
            hintsByButton += stage.hintsByButton;
            book.clear(info);
            ++cleared;
            ASSERT_TRUE(select.waitUntilReady()) << where << ": " << player.problem();
            for (int kind = 1; kind <= 3; ++kind)
                ASSERT_EQ(select.keysShown(kind), book.keys[std::size_t(kind)]) << where << " kind " << kind;
            ASSERT_EQ(select.clearsShown(), cleared) << where;
            ASSERT_FALSE(select.lockedShown(info.world, info.stage)) << where;
            // The house view after each room.
            if (info.stage == 5) {
                ASSERT_TRUE(select.openHouse()) << where << ": " << player.problem();
                EXPECT_EQ(select.finishedObjectsShown(), cleared) << where;
                ASSERT_TRUE(select.leaveHouse()) << where << ": " << player.problem();
            }
        }
        EXPECT_EQ(book.videos, lastStage == 60 ? 7 : 2);
        // Hint videos are not always loaded when the button is tapped; most are.
        EXPECT_GT(hintsByButton, lastStage / 4);
        EXPECT_EQ(player.videosWatched, book.videos + hintsByButton);
        // The clear pop-up's close shows an interstitial when one is loaded; closed, the game goes on.
        EXPECT_GT(player.interstitialsClosed, 0);
        // The rating question once, after three clears. The about-us panel on the clear of each
        // room's fifth stage; closed there first, it is never offered by the selection screen.
        EXPECT_EQ(select.ratingsAnswered, 1);
        EXPECT_EQ(aboutUsInClears, lastStage / 5);
        EXPECT_EQ(select.aboutUsClosed, 0);
        const auto faults = session.faults();
        EXPECT_TRUE(faults.empty()) << faults.front();
    }
    // A new launch on the same folder: the stored record, and the house view.
    GameSession session(folder.path);
    ASSERT_TRUE(session.started());
    const Value& record = session.main().so->data;
    for (const StageInfo& info : stageTable())
        EXPECT_EQ(record["clear_data"][std::size_t(info.world)][std::size_t(info.stage)].toInt(),
                  info.number <= lastStage ? 3 : 100)
            << "stage " << info.world << "_" << info.stage;
    for (int kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(record["kagi_su"][std::size_t(kind)].toInt(), book.keys[std::size_t(kind)])
            << "kind " << kind;
    Player player(session);
    SelectPlayer select(player);
    ASSERT_TRUE(select.leaveTitle()) << player.problem();
    EXPECT_EQ(select.clearsShown(), lastStage);
    ASSERT_TRUE(select.openHouse()) << player.problem();
    EXPECT_EQ(select.finishedObjectsShown(), lastStage);
    player.shot("house-view-sixty");
}

}  // namespace
}  // namespace e2e
