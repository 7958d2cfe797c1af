// Writing the save store: the copy each lifecycle moment writes, the counter, the fixed target after
// a false result, failed writes that later flushes retry, removed keys, close, clear, the first-run
// record and the suspend-and-restart round trip.
#include <gtest/gtest.h>

#include "SaveFixture.h"
#include "save/SaveRecord.h"

using namespace savetest;
using platform::FaultyFileSystem;

namespace {

// One step of a lifecycle script.
enum class Step {
    // Its result alone goes into lastResult; flushes made inside a Suspend step are checked by the
    // listener and leave lastResult as it was.
    Flush,           // a flush from the game at this moment
    // Both flushes have to succeed. From a counter of 10 they leave the shared-object copy at 12
    // and the file copy at 10.
    Suspend,         // deactivate; the game's handler flushes twice inside it
    // The listener still runs, but with a flush count of zero, so the counter stays and no write
    // has happened yet that could fix a target.
    SuspendQuietly,  // deactivate without flushes
    Activate,
    Exiting,
    // Arms a fault and writes nothing itself, so it has to stand before the flush it is meant to
    // hit.
    FailNextFileWrite,
    FailNextSharedWrite,
};

// Each script starts from two copies at 10. The expected counters show which copy took the writes
// and how many attempts were counted.
struct FlushCase {
    const char* name;
    std::vector<Step> steps;
    // Stays false when the script has no Flush step: InsideDeactivate expects false although both
    // flushes of its suspension succeed.
    bool lastResult;  // of the last Flush step
    // The first two are read back from storage, the third is the counter in memory, which may be
    // ahead of both: a flush refused in the background leaves 10 and 12 stored and 13 in memory.
    // The last is 0 while no copy is fixed, 1 when flushes stay with the file copy and 2 when they
    // stay with the shared-object copy.
    int primAfter, secoAfter, counterAfter, ignoreAfter;
};

class FlushTarget : public SaveFixture, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(FlushTarget, WritesTheCopyOfTheMoment) {
    const auto& c = GetParam();
    // With the marker and equal counters the load rewrites neither copy, so a change in a stored
    // counter comes from the script.
    putMarker();
    putPrim(record(10, "prim"));
    putSeco(record(10, "seco"));
    auto store = start();
    ASSERT_EQ(store->loadedIterator(), 10);
    // The listener captures this by reference; each suspend step sets it before the event goes
    // out.
    int suspendFlushes = 0;
    // Captured by value as a weak pointer, so the registered listener does not keep the store
    // alive.
    std::weak_ptr<MyFileObject> weak = store;
    // Runs while the store's activation flag is 1, the moment in which a flush goes to the
    // shared-object copy.
    app().addEventListener(platform::events::DEACTIVATE, [&, weak](platform::Event&) {
        if (auto s = weak.lock()) {
            for (int i = 0; i < suspendFlushes; ++i) EXPECT_TRUE(s->flush());
        }
    });

    // Overwritten by each Flush step, so a script with several is judged by its last one.
    bool last = false;
    for (Step step : c.steps) {
        switch (step) {
            case Step::Flush:
                last = store->flush();
                break;
            case Step::Suspend:
                suspendFlushes = 2;
                app().deactivate();
                break;
            case Step::SuspendQuietly:
                // Set back to zero because an earlier Suspend in the same script would have left
                // two.
                suspendFlushes = 0;
                app().deactivate();
                break;
            case Step::Activate:
                app().activate();
                break;
            case Step::Exiting:
                app().exiting();
                break;
            case Step::FailNextFileWrite:
                // Fails once and is then used up, so a later flush in the script can write the
                // file copy again.
                files->failOnce(FaultyFileSystem::Op::Write, kPrim);
                break;
            case Step::FailNextSharedWrite:
                files->failOnce(FaultyFileSystem::Op::Write, kSecoFile);
                break;
        }
    }
    EXPECT_EQ(last, c.lastResult);
    EXPECT_EQ(primCounter(), c.primAfter);
    EXPECT_EQ(secoCounter(), c.secoAfter);
    // A flush takes one number even when it tries both copies: after FailedFileWrite the
    // shared-object copy holds 11, not 12. A flush that stores nothing takes its number too.
    EXPECT_EQ(store->data["savelastIterator"].toInt(), c.counterAfter);
    EXPECT_EQ(store->ignoreFlag(), c.ignoreAfter);
}

using S = Step;
// PinnedAfterBackground, step by step: the suspension writes 11 and 12 to the shared-object copy.
// The flush in the background returns false but counts to 13 and fixes the target at 2. After
// activation the next flush therefore writes 14 to the shared-object copy, where an unfixed store
// would write the file copy. In NothingPinnedBeforeAWrite no copy was written before the
// background flush, so nothing is fixed, and after 11 is lost the file copy gets 12.
INSTANTIATE_TEST_SUITE_P(
    Moments, FlushTarget,
    ::testing::Values(
        FlushCase{"Active", {S::Flush}, true, 11, 10, 11, 0},
        FlushCase{"InsideDeactivate", {S::Suspend}, false, 10, 12, 12, 0},
        FlushCase{"AfterSuspendInBackground", {S::Suspend, S::Flush}, false, 10, 12, 13, 2},
        FlushCase{
            "PinnedAfterBackground", {S::Suspend, S::Flush, S::Activate, S::Flush}, true, 10, 14, 14, 2},
        FlushCase{"FirstFlushInBackground", {S::SuspendQuietly, S::Flush}, false, 10, 10, 11, 0},
        FlushCase{"NothingPinnedBeforeAWrite",
                  {S::SuspendQuietly, S::Flush, S::Activate, S::Flush},
                  true,
                  12,
                  10,
                  12,
                  0},
        FlushCase{"ExitingAfterDeactivate", {S::SuspendQuietly, S::Exiting, S::Flush}, true, 10, 11, 11, 0},
        FlushCase{"ExitingWhileActive", {S::Exiting, S::Flush}, true, 11, 10, 11, 0},
        // A copy that cannot be written hands this flush and the later ones to the other copy.
        FlushCase{"FailedFileWrite", {S::FailNextFileWrite, S::Flush}, true, 10, 11, 11, 2},
        FlushCase{"LaterFlushesFollowTheWrittenCopy",
                  {S::FailNextFileWrite, S::Flush, S::SuspendQuietly, S::Flush},
                  true,
                  10,
                  12,
                  12,
                  2},
        FlushCase{"FailedSharedWrite",
                  {S::FailNextSharedWrite, S::SuspendQuietly, S::Exiting, S::Flush, S::Activate, S::Flush},
                  true,
                  12,
                  10,
                  12,
                  1},
        // Neither copy: false, and the next flush tries again.
        FlushCase{"BothFail", {S::FailNextFileWrite, S::FailNextSharedWrite, S::Flush}, false, 10, 10, 11, 1},
        FlushCase{"RetriedAfterBothFailed",
                  {S::FailNextFileWrite, S::FailNextSharedWrite, S::Flush, S::Flush},
                  true,
                  12,
                  10,
                  12,
                  1}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed close of the new file copy is one failed write: the previous copy stays whole, the
// failure is logged and the record goes to the shared-object copy, which the next start takes.
TEST_F(SaveFixture, FailedCloseOfAWriteGoesToTheOtherCopy) {
    putMarker();
    putPrim(record(4, "prim").set("kagi_su", Value::array({0, 1, 1, 1})));
    auto store = start();
    // Taken after the load, so that the comparison covers the flush alone.
    const auto before = bytes(kPrim);
    store->data.set("kagi_su", Value::array({0, 5, 1, 1}));
    // Close comes after the data has been written, so success of the write calls is not enough for
    // the new copy to replace the old one.
    files->failOnce(FaultyFileSystem::Op::Close, kPrim);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(bytes(kPrim), before);
    EXPECT_TRUE(logged("kavel_prim: write failed"));
    // A failed write that the other copy makes good does not raise this flag.
    EXPECT_FALSE(MyFileObject::lessMemoryFlag());
    EXPECT_EQ(seco()["kagi_su"][1].toInt(), 5);
    // The file copy still has counter 4 and the shared-object copy has 5, so the restart takes the
    // newer value.
    EXPECT_EQ(start()->data["kagi_su"][1].toInt(), 5);
}

// A write that fails at any step leaves the previous copy whole (here the shared-object copy
// cannot take the record either).
TEST_F(SaveFixture, InterruptedWriteLeavesThePreviousCopyWhole) {
    putMarker();
    putPrim(record(4, "prim"));
    // The shared-object copy is missing here, and the load makes it from the file copy. That has
    // to happen before its writes are blocked below.
    auto store = start();
    const auto before = bytes(kPrim);
    // Blocks the temporary name a write opens first. With this fallback gone, a failed file write
    // makes the whole flush return false.
    files->failAlways(FaultyFileSystem::Op::Open, kSecoFile + std::string(platform::FileSystem::kTempSuffix));
    // One fault per round, each at a later stage of replacing the file. After both copies have
    // failed, the next flush tries the file copy again, so each round reaches its own fault.
    for (auto op : {FaultyFileSystem::Op::Write, FaultyFileSystem::Op::Sync, FaultyFileSystem::Op::Rename}) {
        files->failOnce(op, kPrim);
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(bytes(kPrim), before);
    }
    // The single faults above are used up by now, so it is the lack of space that stops this
    // flush.
    files->setFreeSpace(10);  // a disk that fills up in the middle of the write
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(bytes(kPrim), before);
}

// A shared-object flush that storage leaves pending stores nothing: the file copy takes the record.
TEST_F(SaveFixture, PendingSharedObjectWriteGoesToTheFileCopy) {
    putMarker();
    putPrim(record(10, "prim"));
    putSeco(record(10, "seco"));
    auto store = start();
    // Set after start() so that the load itself is not affected.
    MyFileObject::sharedObjects()->setFlushPending(true);
    // Deactivate followed by exiting makes the shared-object copy the first target, as in the
    // ExitingAfterDeactivate case. While active, the flush would go to the file copy and not meet
    // the pending state.
    app().deactivate();
    app().exiting();
    EXPECT_TRUE(store->flush());
    // The pending result counts as a failed shared write, so later flushes stay with the file
    // copy.
    EXPECT_EQ(store->ignoreFlag(), 1);
    EXPECT_EQ(primCounter(), 11);
    EXPECT_EQ(secoCounter(), 10);
    // The file copy at 11 beats the untouched shared-object copy at 10.
    EXPECT_EQ(start()->loadedIterator(), 11);
}

// The store sets its flag to 1 before the game's deactivate handlers and to 2 after them, and back
// to 0 before the game's activate handlers. A flush picks its copy by this flag, so other
// priorities would send a suspension's saves to the wrong copy or refuse them.
TEST_F(SaveFixture, ListenerPrioritiesBracketTheGamesHandlers) {
    auto store = start();
    std::vector<int> seen;
    app().addEventListener(platform::events::DEACTIVATE,
                           [&](platform::Event&) { seen.push_back(store->activationFlag()); });
    app().addEventListener(platform::events::ACTIVATE,
                           [&](platform::Event&) { seen.push_back(store->activationFlag()); });
    app().deactivate();
    // Read after the dispatch has ended, when the store's late listener has run too.
    seen.push_back(store->activationFlag());
    app().activate();
    // In order: inside the deactivate handler, after deactivation, inside the activate handler.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(store->exitFlag(), 0);
    app().exiting();
    app().activate();
    EXPECT_EQ(store->exitFlag(), 1);  // never cleared
}

TEST_F(SaveFixture, WithoutDocumentObjectEveryFlushWritesTheFileCopy) {
    // Has to be set before start(), which creates the store with or without the document object.
    withDocument = false;
    auto store = start();
    app().deactivate();
    EXPECT_TRUE(store->flush());
    // Both fresh copies begin at 1. With a document object this flush in the background would
    // return false; here it succeeds and brings the file copy to 2.
    EXPECT_EQ(primCounter(), 2);
    EXPECT_EQ(secoCounter(), 1);
}

TEST_F(SaveFixture, SuspendFlushesTwiceAndARestartTakesTheSharedCopy) {
    putMarker();
    putPrim(record(20, "prim"));
    putSeco(record(20, "seco"));
    auto store = start();
    // Index 0 is left empty at both levels, so the value lies at [1][1], where the handler changes
    // it and the restart reads it.
    store->data.set("clear_data", Value::array({Value(), Value::array({Value(), 2})}));
    ASSERT_TRUE(store->flush());  // while playing: the file copy
    std::weak_ptr<MyFileObject> weak = store;
    app().addEventListener(platform::events::DEACTIVATE, [weak](platform::Event&) {
        auto s = weak.lock();
        // at() reaches into the stored arrays, so this changes the record itself and the next
        // flush carries it.
        s->data.at("clear_data").at(1).set(1, 3);  // the scene's save
        EXPECT_TRUE(s->flush());
        s->data.set("lastAppData", 1798761600);  // the suspend save
        EXPECT_TRUE(s->flush());
    });
    app().deactivate();
    EXPECT_EQ(primCounter(), 21);
    // The flush while playing wrote 21 to the file copy; the two of the suspension wrote 22 and 23
    // here.
    EXPECT_EQ(secoCounter(), 23);

    auto again = start();
    EXPECT_EQ(again->fileStatus(), MyFileObject::READ_SUCCESS);
    // The restart compares 21 with 23 and takes the shared-object copy, which holds both the
    // scene's change and the suspend time.
    EXPECT_EQ(again->loadedIterator(), 23);
    EXPECT_EQ(again->data["clear_data"][1][1].toInt(), 3);
    EXPECT_EQ(again->data["lastAppData"].toInt(), 1798761600);
}

TEST_F(SaveFixture, RemovedKeyIsAbsentFromTheFileAndNullInTheSharedCopy) {
    auto store = start();
    // Both copies must hold the key before it is removed, or its absence later would prove
    // nothing.
    store->data.set("reward_time", 1.7e12);
    ASSERT_TRUE(store->flush());
    app().deactivate();
    app().exiting();
    ASSERT_TRUE(store->flush());  // after exiting: the shared copy
    // Compared as a number because 1.7e12 does not fit a 32-bit integer.
    ASSERT_EQ(seco()["reward_time"].asNumber(), 1.7e12);
    ASSERT_TRUE(prim()->has("reward_time"));

    store->data.remove("reward_time");
    ASSERT_TRUE(store->flush());
    // has() tells a stored null from a missing key. The shared-object copy keeps the key and
    // overwrites its value, while the file copy is written anew from the record.
    EXPECT_TRUE(seco().has("reward_time"));
    EXPECT_TRUE(seco()["reward_time"].isNull());

    // Back in the foreground the file copy is the target again, although the exit flag stays set.
    app().activate();
    ASSERT_TRUE(store->flush());
    EXPECT_FALSE(prim()->has("reward_time"));
    // This key is added by the flush and was not put into the record by the test.
    EXPECT_EQ((*prim())["used_mfo_version_no_logx"].asText(), "1.0.6");
}

// --- the first run --------------------------------------------------------------------------------

TEST_F(SaveFixture, FirstRunWritesItsValuesWithTwoFlushes) {
    auto store = start();
    ASSERT_TRUE(SaveRecord::needsFirstRun(store->data));
    store->data.set("useMovieInter", 1);  // start-up, on its own
    ASSERT_TRUE(store->flush());

    // Killed here, the next start keeps the first flush: it beats both fresh copies.
    EXPECT_EQ(start()->data["useMovieInter"].toInt(), 1);
    // start() stands for a relaunch, so the earlier pointer belongs to the run before. This takes
    // the store the relaunch loaded, with useMovieInter already in it.
    store = MyFileObject::getLocal("kavel");

    // Adds to the record and keeps what start-up stored: useMovieInter is still 1 after the next
    // load.
    SaveRecord::writeFirstRunValues(store->data);
    ASSERT_TRUE(store->flush());

    auto again = start();
    const Value& d = again->data;
    EXPECT_FALSE(SaveRecord::needsFirstRun(d));
    EXPECT_EQ(again->fileStatus(), MyFileObject::READ_SUCCESS);
    EXPECT_EQ(d["useMovieInter"].toInt(), 1);
    EXPECT_EQ(d["ini"].toInt(), 1);
    for (const char* key :
         {"push_kakunin", "reviewFlg", "aboutusFlg", "endCrossFlg", "pushFlg", "soundNg", "tutEnd",
          "chudanTime", "reward_time", "clear_world", "clear_stage", "clear_star"}) {
        // Presence is checked apart from the value, so that a missing key cannot pass as a zero.
        EXPECT_TRUE(d.has(key)) << key;
        EXPECT_EQ(d[key].toInt(), 0) << key;
    }
    // The first run leaves these three out; a zero stored in their place would fail here.
    for (const char* key : {"install", "lastAppData", "last_login"}) EXPECT_FALSE(d.has(key)) << key;
    EXPECT_EQ(d["kagi_su"][0].toInt(), 0);
    for (int kind = 1; kind <= 3; ++kind) EXPECT_EQ(d["kagi_su"][kind].toInt(), 1);
    int locked = 0;
    for (int w = 1; w <= 12; ++w)
        for (int s = 1; s <= 5; ++s) {
            locked += d["clear_data"][w][s].toInt() == 100;
            for (const char* list : {"chudan_data", "back_data"}) {
                // Sizes are asserted before the loop reads the entries: 51 are indices 0 to 50.
                ASSERT_EQ(d[list][w][s].size(), 51u);
                for (int i = 0; i <= 50; ++i)
                    ASSERT_TRUE(d[list][w][s][i].isNumber() && d[list][w][s][i].toInt() == 0);
            }
        }
    // 12 worlds of 5 stages each, so every stage has to read 100, the first one included.
    EXPECT_EQ(locked, 60);
    // The places around those stages read as zero: index 0 of both levels and index 13, one past
    // the last world.
    EXPECT_EQ(d["clear_data"][0].toInt(), 0);
    EXPECT_EQ(d["clear_data"][1][0].toInt(), 0);
    EXPECT_EQ(d["clear_data"][13].toInt(), 0);
}

// --- close and clear --------------------------------------------------------------------------------

TEST_F(SaveFixture, ClosedStoreRefusesAndGetLocalLoadsANewOne) {
    putMarker();
    putPrim(record(5, "prim"));
    auto store = start();
    MyFileObject::close("kavel");
    EXPECT_TRUE(store->closed());
    // Closing drops the record as well, so a pointer kept from before reads nothing stale.
    EXPECT_TRUE(store->data.isNull());
    EXPECT_FALSE(store->flush());
    // The message says that a store declared closed was used and that its operations are disabled
    // until getLocal is called again.
    EXPECT_TRUE(
        logged("★警告対象★：kavel：クローズ宣言をしたものへアクセスしています\u3000再度getLocalをするまで処理"
               "は全て無効化されます"));
    app().deactivate();
    // With its listeners still attached the flag would be 2 after this deactivation.
    EXPECT_EQ(store->activationFlag(), 0);  // its listeners are gone
    app().activate();

    auto fresh = MyFileObject::getLocal("kavel");
    EXPECT_NE(fresh, store);
    EXPECT_EQ(fresh->data["from"].asText(), "prim");
    // Neither the close, nor the refused flush, nor the new load has raised the stored counter.
    EXPECT_EQ(primCounter(), 5);
    MyFileObject::close("nothing-by-that-name");  // harmless
}

TEST_F(SaveFixture, ClearStartsOverAndTheCounterGoesOn) {
    putMarker();
    putPrim(record(30, "prim").set("kagi_su", Value::array({0, 9, 9, 9})));
    put(kErrorLog, {0, 0, 0, 1});
    auto store = start();
    // Puts a fresh record with counter 1 in memory and in the shared-object copy, and removes the
    // error log. The marker stays, so the next start still looks for copies.
    store->clear();
    EXPECT_EQ(store->fileStatus(), MyFileObject::READ_SUCCESS);
    EXPECT_TRUE(store->isExist());
    EXPECT_EQ(store->data, Value::object({{"savelastIterator", 1}}));
    EXPECT_FALSE(disk->exists(kErrorLog));
    EXPECT_TRUE(disk->exists(kMaster));
    EXPECT_EQ(secoCounter(), 1);

    store->data.set("ini", 1);
    ASSERT_TRUE(store->flush());
    // The running count goes on from the loaded 30, so this flush stores 31 although the cleared
    // record showed 1. The old kagi_su is gone.
    EXPECT_EQ(prim(),
              Value::object({{"savelastIterator", 31}, {"ini", 1}, {"used_mfo_version_no_logx", "1.0.6"}}));
}

TEST_F(SaveFixture, TestDeletesRemoveOneCopyEach) {
    auto store = start();
    store->test_PrimaryDelete();
    EXPECT_FALSE(disk->exists(kPrim));
    store->test_SecondaryDelete();
    EXPECT_FALSE(disk->exists(kSecoFile));
    MyFileObject::close("kavel");
    // Emptied after the close, so that the count below is one line for each of the two refused
    // calls.
    logLines.clear();
    store->test_PrimaryDelete();
    store->clear();
    EXPECT_EQ(logLines.size(), 2u);
    // A clear on a closed store makes no fresh copy.
    EXPECT_FALSE(disk->exists(kPrim));
}

TEST_F(SaveFixture, WriteCountLogReadsCreateNum) {
    EXPECT_EQ(start()->MASSDATA_WRITE_COUNT_LOG, "ダミーデータ書き込み回数：0回");
    // getLocal gives the same store on both lines, so the flush below stores the value set here.
    // The text is built at load and shows 42 after the next start.
    MyFileObject::getLocal("kavel")->data.set("create_num", 42);
    ASSERT_TRUE(MyFileObject::getLocal("kavel")->flush());
    EXPECT_EQ(start()->MASSDATA_WRITE_COUNT_LOG, "ダミーデータ書き込み回数：42回");
}

// --- the write counter past 32 bits -----------------------------------------------------------------

// A copy at 2147483647 goes on counting: each flush stays the newer copy at the next load, while
// playing (the file copy) and while suspending (the shared-object copy).
TEST_F(SaveFixture, CounterGoesOnPastTheLargest32BitValue) {
    putMarker();
    putPrim(record(2147483647, "prim"));
    // Seven behind the file copy, far enough for the load to bring it up to 2147483647.
    putSeco(record(2147483640, "seco"));
    auto store = start();
    ASSERT_EQ(store->loadedIterator(), 2147483647);
    store->data.set("kagi_su", Value::array({0, 2, 1, 1}));
    ASSERT_TRUE(store->flush());
    // Read as a number, since the value is one above what a 32-bit integer holds.
    EXPECT_EQ((*prim())["savelastIterator"].asNumber(), 2147483648.0);

    auto again = start();
    EXPECT_EQ(again->loadedIterator(), 2147483648LL);
    EXPECT_EQ(again->data["kagi_su"][1].toInt(), 2);
    // Arranges one flush for the coming deactivation; the value set after it is still included,
    // because the flush runs at deactivate().
    flushInsideDeactivate(again, 1);
    again->data.set("kagi_su", Value::array({0, 3, 1, 1}));
    app().deactivate();
    EXPECT_EQ(seco()["savelastIterator"].asNumber(), 2147483649.0);

    auto third = start();
    // The file copy holds 2147483648 and the shared-object copy one more. A counter wrapped to a
    // negative number would lose this comparison and the saved value with it.
    EXPECT_EQ(third->loadedIterator(), 2147483649LL);
    EXPECT_EQ(third->data["kagi_su"][1].toInt(), 3);
}

// The counter stops at the largest count a stored number holds exactly, without wrapping.
TEST_F(SaveFixture, CounterStopsAtItsLimit) {
    putMarker();
    // This is 2 to the power of 53. One more has no exact double and would round back to the same
    // number.
    putPrim(Value::object({{"savelastIterator", 9007199254740992.0}}));
    auto store = start();
    ASSERT_TRUE(store->flush());
    // The flush still succeeds and stores the record; the count alone stands still.
    EXPECT_EQ(store->loadedIterator(), 9007199254740992LL);
    EXPECT_EQ((*prim())["savelastIterator"].asNumber(), 9007199254740992.0);
}

}  // namespace
