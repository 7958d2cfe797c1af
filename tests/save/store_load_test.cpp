// Loading the save store: the choice between the two copies and their repair, a lost marker,
// fresh copies, data of the earlier layout, the older shared object and the merge files.
#include <gtest/gtest.h>

#include "SaveFixture.h"

using namespace savetest;
using platform::FaultyFileSystem;

namespace {

// What a stored copy holds before the load.
struct Copy {
    // Torn and Garbage cannot be read at all, NotObject can be read but is no record, and Null is
    // a stored null, which the load treats differently from a missing copy.
    enum Kind { Missing, Counter, Null, Torn, NotObject, Garbage } kind = Missing;
    // Used by Counter alone; the torn copy brings its own number.
    int counter = 0;
};
Copy counter(int n) {
    return {Copy::Counter, n};
}
const Copy kMissing{Copy::Missing};

struct LoadCase {
    const char* name;
    Copy prim, seco;
    // The two ONLY results mean that one copy was usable, whatever was wrong with the other:
    // missing, torn or of the wrong type.
    int status;
    const char* inUse;  // "prim", "seco" or "" (a fresh record)
    int primAfter;      // counter of each stored copy after the load, -1 none
    int secoAfter;
    bool errorLogAfter;  // an error log was present before every load
    // Stands for three results that go together: the deny flag is set, the alert flag is set and
    // flush() returns false.
    bool denied;
};

class LoadWithMarker : public SaveFixture, public ::testing::WithParamInterface<LoadCase> {
  protected:
    // Writes straight to storage and has to run before start(), which reads the copies.
    void plant(const Copy& c, bool isPrim) {
        // Stored under "from", so the loaded record tells which copy it came from.
        const std::string tag = isPrim ? "prim" : "seco";
        switch (c.kind) {
            case Copy::Missing:
                return;
            case Copy::Counter:
                return isPrim ? putPrim(record(c.counter, tag)) : putSeco(record(c.counter, tag));
            case Copy::Null:
                return put(isPrim ? kPrim : kSecoFile, encode(Value::null()));
            case Copy::Torn: {
                // Its counter of 12 is above those of the good copies it is paired with, 5 and 9.
                // A load that trusted the torn copy would choose it and fail the case.
                auto b = encode(record(12, tag));
                // The last three bytes are missing, as after a write that was cut off.
                b.resize(b.size() - 3);
                return put(isPrim ? kPrim : kSecoFile, b);
            }
            case Copy::NotObject:
                // Decodes without error, so the load has to check the type as well.
                return put(isPrim ? kPrim : kSecoFile, encode(Value::array({1, 2, 3})));
            case Copy::Garbage:
                return put(isPrim ? kPrim : kSecoFile, {0xEE, 0x01, 0x02});
        }
    }
};

TEST_P(LoadWithMarker, TakesTheNewerCopyAndRepairsTheOther) {
    const LoadCase& c = GetParam();
    putMarker();
    // Planted in each case to see whether the load removes it. It goes when a copy was usable and
    // stays when the record in use is a fresh one.
    put(kErrorLog, {0, 0, 0, 1});
    plant(c.prim, true);
    plant(c.seco, false);

    auto store = start();

    EXPECT_EQ(store->fileStatus(), c.status);
    if (*c.inUse) {
        EXPECT_EQ(store->data["from"].asText(), c.inUse);
    } else {
        // A fresh record holds the counter and nothing else, with or without a failed load.
        EXPECT_EQ(store->data, Value::object({{"savelastIterator", 1}}));
    }
    // The stored counters are read before the flush at the end, which would raise one of them.
    EXPECT_EQ(primCounter(), c.primAfter);
    EXPECT_EQ(secoCounter(), c.secoAfter);
    EXPECT_EQ(disk->exists(kErrorLog), c.errorLogAfter);
    EXPECT_EQ(store->denyFlag(), c.denied ? 1 : 0);
    EXPECT_EQ(MyFileObject::alertFlag(), c.denied);  // the dialog shows exactly when the load failed
    EXPECT_FALSE(MyFileObject::lessMemoryFlag());
    // Writing is refused after a failed load, so whatever is left on disk is not overwritten by an
    // empty record.
    EXPECT_EQ(store->flush(), !c.denied);
}

// The higher counter wins and a tie goes to the shared-object copy. A readable older copy is
// rewritten when it is six or more behind: 17 against 11 ends as 17 and 17, while 16 against 11
// stays as it is. A missing or unreadable copy is replaced at once. A null file copy without a
// shared one is a success with a fresh record: nothing is stored by the load, yet writing is
// allowed.
INSTANTIATE_TEST_SUITE_P(
    Copies, LoadWithMarker,
    ::testing::Values(
        LoadCase{"Tie", counter(10), counter(10), MyFileObject::READ_SUCCESS, "seco", 10, 10, false, false},
        LoadCase{"FileAheadBySix", counter(17), counter(11), MyFileObject::READ_SUCCESS, "prim", 17, 17,
                 false, false},
        LoadCase{"FileAheadByFive", counter(16), counter(11), MyFileObject::READ_SUCCESS, "prim", 16, 11,
                 false, false},
        LoadCase{"SharedAheadBySix", counter(11), counter(17), MyFileObject::READ_SUCCESS, "seco", 17, 17,
                 false, false},
        LoadCase{"SharedAheadByFive", counter(11), counter(16), MyFileObject::READ_SUCCESS, "seco", 11, 16,
                 false, false},
        LoadCase{"FileOnly", counter(7), kMissing, MyFileObject::READ_PRIM_ONLY, "prim", 7, 7, false, false},
        LoadCase{"SharedOnly", kMissing, counter(7), MyFileObject::READ_SECO_ONLY, "seco", 7, 7, false,
                 false},
        LoadCase{
            "FileTorn", {Copy::Torn}, counter(5), MyFileObject::READ_SECO_ONLY, "seco", 5, 5, false, false},
        LoadCase{"FileNotAnObject",
                 {Copy::NotObject},
                 counter(4),
                 MyFileObject::READ_SECO_ONLY,
                 "seco",
                 4,
                 4,
                 false,
                 false},
        LoadCase{"SharedGarbage",
                 counter(9),
                 {Copy::Garbage},
                 MyFileObject::READ_PRIM_ONLY,
                 "prim",
                 9,
                 9,
                 false,
                 false},
        LoadCase{
            "SharedTorn", counter(9), {Copy::Torn}, MyFileObject::READ_PRIM_ONLY, "prim", 9, 9, false, false},
        LoadCase{"FileNullSharedEmpty",
                 {Copy::Null},
                 kMissing,
                 MyFileObject::READ_SUCCESS,
                 "",
                 -1,
                 -1,
                 true,
                 false},
        LoadCase{"NoneAtAll", kMissing, kMissing, MyFileObject::READ_FAILURE, "", -1, -1, true, true},
        LoadCase{"BothDamaged",
                 {Copy::Torn},
                 {Copy::Garbage},
                 MyFileObject::READ_FAILURE,
                 "",
                 -1,
                 -1,
                 true,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFixture, FailedLoadWritesTheErrorLogAndRefusesWrites) {
    // The marker says that copies were made before. Finding none is therefore a failure, where the
    // same empty folder without a marker is a first start.
    putMarker();
    auto store = start();
    ASSERT_EQ(store->fileStatus(), MyFileObject::READ_FAILURE);
    EXPECT_EQ(bytes(kErrorLog), (platform::FileSystem::Bytes{0, 0, 0, 1}));
    EXPECT_TRUE(MyFileObject::errorFlag());
    EXPECT_FALSE(store->isExist());
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->loadedIterator(), 0);  // a refused flush does not count
    // The refused flush has created no file either.
    EXPECT_FALSE(disk->exists(kPrim));
}

TEST_F(SaveFixture, ClosingAReadFileThatFailsKeepsWhatWasRead) {
    putMarker();
    putPrim(record(8, "prim"));
    // Used up by the close that follows reading, so the flush at the end can write the same file
    // without a fault.
    files->failOnce(FaultyFileSystem::Op::Close, kPrim);
    auto store = start();
    // The status comes from the missing shared-object copy, not from the failed close.
    EXPECT_EQ(store->fileStatus(), MyFileObject::READ_PRIM_ONLY);
    EXPECT_EQ(store->data["from"].asText(), "prim");
    EXPECT_FALSE(MyFileObject::lessMemoryFlag());
    EXPECT_FALSE(MyFileObject::alertFlag());
    EXPECT_TRUE(store->flush());
    // The loaded 8 and one flush.
    EXPECT_EQ(primCounter(), 9);
}

TEST_F(SaveFixture, SecondGetLocalReturnsTheSameStoreWithoutReading) {
    putMarker();
    putPrim(record(3, "prim"));
    auto store = start();
    // Counted after the first load, so any open beyond this number would come from the second
    // getLocal.
    const int opens = files->calls(FaultyFileSystem::Op::Open);
    // Being the same object, it also keeps changes that have not been flushed yet.
    EXPECT_EQ(MyFileObject::getLocal("kavel"), store);
    EXPECT_EQ(files->calls(FaultyFileSystem::Op::Open), opens);
}

// --- no marker -----------------------------------------------------------------------------------

TEST_F(SaveFixture, FirstStartMakesFreshCopies) {
    auto store = start();
    // Nothing is stored and there is no marker, so the load makes both copies at counter 1 and
    // then the marker exists for the next start.
    EXPECT_EQ(store->fileStatus(), MyFileObject::READ_INITIALIZE);
    // False although both files exist by now: it tells whether a saved game was found.
    EXPECT_FALSE(store->isExist());
    EXPECT_EQ(store->data, Value::object({{"savelastIterator", 1}}));
    EXPECT_EQ(prim(), Value::object({{"savelastIterator", 1}}));  // without the version key
    EXPECT_EQ(seco(), Value::object({{"savelastIterator", 1}}));
    EXPECT_EQ(bytes(kMaster), (platform::FileSystem::Bytes{0, 0, 0, 1}));
    EXPECT_GT(store->size(), 0);
    EXPECT_GT(MyFileObject::spaceAvailable(), 0);
    EXPECT_FALSE(MyFileObject::alertFlag());
}

struct NoMarkerCase {
    const char* name;
    // An empty optional leaves that copy out; a number is the counter it is stored with.
    std::optional<int> primCounter, secoCounter;  // none: missing
    int status;
    const char* inUse;
};

class LoadWithoutMarker : public SaveFixture, public ::testing::WithParamInterface<NoMarkerCase> {};

// A lost marker never costs the saved game: copies with a counter load as with the marker.
TEST_P(LoadWithoutMarker, KeepsCopiesOfTheCurrentLayout) {
    // Both copies get the same kagi_su. The 9 at index 3 differs from the 1 a first run writes, so
    // reading it back shows that the saved game was kept.
    const auto& c = GetParam();
    if (c.primCounter) putPrim(record(*c.primCounter, "prim").set("kagi_su", Value::array({0, 4, 2, 9})));
    if (c.secoCounter) putSeco(record(*c.secoCounter, "seco").set("kagi_su", Value::array({0, 4, 2, 9})));
    auto store = start();
    EXPECT_EQ(store->fileStatus(), c.status);
    EXPECT_EQ(store->data["from"].asText(), c.inUse);
    EXPECT_EQ(store->data["kagi_su"][3].toInt(), 9);
    // The load writes the marker back, so the loss is made good by a single start.
    EXPECT_EQ(bytes(kMaster), (platform::FileSystem::Bytes{0, 0, 0, 1}));
    EXPECT_TRUE(store->isExist());
    // The flush counts in memory as well, and the comparison below relies on that: FileOnly loads
    // 3, stores 4, and the next start has to load 4.
    EXPECT_TRUE(store->flush());
    // The next start finds the marker and the same record.
    auto again = start();
    EXPECT_EQ(again->data["kagi_su"][3].toInt(), 9);
    EXPECT_EQ(again->loadedIterator(), store->loadedIterator());
}

// The choice follows the counters as it does with the marker: 8 against 12 takes the shared-object
// copy, 20 against 12 the file copy.
INSTANTIATE_TEST_SUITE_P(
    Copies, LoadWithoutMarker,
    ::testing::Values(NoMarkerCase{"FileOnly", 3, std::nullopt, MyFileObject::READ_PRIM_ONLY, "prim"},
                      NoMarkerCase{"SharedOnly", std::nullopt, 5, MyFileObject::READ_SECO_ONLY, "seco"},
                      NoMarkerCase{"BothSharedNewer", 8, 12, MyFileObject::READ_SUCCESS, "seco"},
                      NoMarkerCase{"BothFileNewer", 20, 12, MyFileObject::READ_SUCCESS, "prim"}),
    [](const auto& info) { return std::string(info.param.name); });

// Copies of the earlier layout have no counter, so the modification times decide between them.
struct OlderCase {
    const char* name;
    bool olderPrim, olderSeco;
    std::int64_t primTime, secoTime;
    const char* taken;  // "" none
};

class OlderLayout : public SaveFixture, public ::testing::WithParamInterface<OlderCase> {};

TEST_P(OlderLayout, TakesTheLaterOlderCopyIntoFreshCopies) {
    const auto& c = GetParam();
    if (c.olderPrim) {
        // Without savelastIterator the load takes this for the earlier layout; with the key it
        // would be handled as a current copy.
        putPrim(Value::object({{"from", "prim"}, {"ini", 1}, {"kagi_su", Value::array({0, 2, 1, 1})}}));
        // Set after the file is written, since a write gives it a time of its own.
        files->setModificationTime(kPrim, c.primTime);
    }
    if (c.olderSeco) {
        putSeco(Value::object({{"from", "seco"}, {"ini", 1}, {"kagi_su", Value::array({0, 2, 1, 1})}}));
        // Empty, because its presence and its time are what counts; the content is in the shared
        // object.
        put("kavel_seco", {});  // the earlier layout's file beside the shared object
        files->setModificationTime("kavel_seco", c.secoTime);
    }
    auto store = start();
    // With no older copy the load ends as an ordinary first start.
    if (!*c.taken) {
        EXPECT_EQ(store->fileStatus(), MyFileObject::READ_INITIALIZE);
        EXPECT_EQ(store->data, Value::object({{"savelastIterator", 1}}));
        return;
    }
    EXPECT_EQ(store->fileStatus(), MyFileObject::READ_OLD_RESERVE);
    EXPECT_TRUE(store->isExist());
    EXPECT_EQ(store->data["from"].asText(), c.taken);
    // The record taken over starts counting at 1, like any fresh one.
    EXPECT_EQ(store->data["savelastIterator"].toInt(), 1);
    // Both copies get the record, so losing either one afterwards does not lose the game.
    for (const Value& stored : {*prim(), seco()}) {
        EXPECT_EQ(stored["from"].asText(), c.taken);
        EXPECT_EQ(stored["kagi_su"][1].toInt(), 2);
        // Index 0 carries no amount. A stored copy may hold it as a hole or as a zero, and both
        // are accepted.
        EXPECT_TRUE(stored["kagi_su"].isHole(0) || stored["kagi_su"][0].toInt() == 0);
    }
    // The first flush after the intake beats both fresh copies, so the next start keeps it.
    store->data.set("kagi_su", Value::array({0, 7, 1, 1}));
    // Stores counter 2 in the file copy against 1 in the shared-object copy. Had the intake left
    // equal or higher counters there, the next start could return to the old value.
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(start()->data["kagi_su"][1].toInt(), 7);
}

// The later time wins: 200 against 100. At equal times the shared-object copy is taken, in line
// with the tie between current copies.
INSTANTIATE_TEST_SUITE_P(Choices, OlderLayout,
                         ::testing::Values(OlderCase{"FileOnly", true, false, 100, 0, "prim"},
                                           OlderCase{"SharedOnly", false, true, 0, 100, "seco"},
                                           OlderCase{"FileLater", true, true, 200, 100, "prim"},
                                           OlderCase{"SharedLater", true, true, 100, 200, "seco"},
                                           OlderCase{"EqualTimes", true, true, 100, 100, "seco"},
                                           OlderCase{"Nothing", false, false, 0, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFixture, OlderSharedObjectNeedsItsFileBesideIt) {
    // Readable and complete, but without the file beside it the load makes a fresh record instead.
    putSeco(Value::object({{"from", "seco"}, {"ini", 1}}));  // no counter, no file "kavel_seco"
    auto store = start();
    EXPECT_EQ(store->fileStatus(), MyFileObject::READ_INITIALIZE);
    EXPECT_FALSE(store->data.has("from"));
}

TEST_F(SaveFixture, FailedInitialisationRefusesWritesAndShowsTheDialog) {
    // Set before start(), because this load has to write the first copies itself.
    files->failAlways(FaultyFileSystem::Op::Write, kPrim);
    auto store = start();
    EXPECT_EQ(store->fileStatus(), MyFileObject::READ_INITIALIZE);
    // While play goes on, a failed file write is handed to the other copy. Here the file copy
    // alone is enough to refuse all writes and show the dialog.
    EXPECT_EQ(store->denyFlag(), 1);
    EXPECT_TRUE(MyFileObject::errorFlag());
    EXPECT_TRUE(MyFileObject::alertFlag());
    // The game still gets a usable fresh record in memory.
    EXPECT_EQ(store->data, Value::object({{"savelastIterator", 1}}));
    EXPECT_FALSE(store->flush());
}

// --- intakes ------------------------------------------------------------------------------------

TEST_F(SaveFixture, OlderSharedObjectIsCopiedOnce) {
    {
        // Uses the same disk as the save store. The block ends before start(), so the load finds
        // what was flushed and not a live object.
        platform::SharedObjectStore store(disk);
        auto older = store.getLocal("kavel");
        // install has to be set for the load to take this object over.
        older->data() =
            Value::object({{"install", 1}, {"kagi_su", Value::array({0, 3, 3, 3})}, {"reviewFlg", 1}});
        ASSERT_EQ(older->flush(), platform::FlushStatus::Flushed);
    }
    auto store = start();
    EXPECT_EQ(store->fileStatus(), MyFileObject::READ_OLD_RESERVE);
    EXPECT_EQ(store->data["kagi_su"][2].toInt(), 3);
    // Marks the takeover as done. It is stored with the record, so later starts skip the older
    // object.
    EXPECT_EQ(store->data["oldSharedObjectDataConvertedFlg"].toInt(), 1);
    EXPECT_EQ((*prim())["reviewFlg"].toInt(), 1);  // flushed to the file copy (no listeners yet)

    // The older object still says 1, so a second takeover at the next start would bring that value
    // back.
    store->data.set("reviewFlg", 0);
    ASSERT_TRUE(store->flush());
    auto again = start();
    EXPECT_EQ(again->fileStatus(), MyFileObject::READ_SUCCESS);
    EXPECT_EQ(again->data["reviewFlg"].toInt(), 0);  // not copied a second time
    {
        platform::SharedObjectStore check(disk);
        EXPECT_EQ(check.getLocal("kavel")->data()["install"].toInt(), 1);  // left as it was
    }
}

TEST_F(SaveFixture, OlderSharedObjectWithoutInstallIsLeftAlone) {
    {
        platform::SharedObjectStore store(disk);
        auto older = store.getLocal("kavel");
        // With install at 0 the object is passed over and the start is a first one, whatever other
        // keys it has.
        older->data() = Value::object({{"install", 0}, {"reviewFlg", 1}});
        ASSERT_EQ(older->flush(), platform::FlushStatus::Flushed);
    }
    auto store = start();
    EXPECT_EQ(store->fileStatus(), MyFileObject::READ_INITIALIZE);
    EXPECT_FALSE(store->data.has("reviewFlg"));
}

// Each case plants up to two merge files beside a file copy with counter 6; there is no
// shared-object copy.
struct MergeCase {
    const char* name;
    bool first, second;        // present
    bool firstBad, secondBad;  // unreadable
    // Modification times, which choose between two readable files. A 0 here belongs to a file that
    // is not planted.
    std::int64_t time1, time2;
    const char* merged;  // value of "from" merged into the record, "" none
};

class MergeFiles : public SaveFixture, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeFiles, MergesOneAndDeletesBoth) {
    const auto& c = GetParam();
    putMarker();
    // Has no "tag", so a tag in the loaded record can come from a merge file alone. kagi_su is
    // missing from the merge files and shows that the rest of the record stays.
    putPrim(record(6, "prim").set("kagi_su", Value::array({0, 1, 1, 1})));
    auto plant = [&](bool present, bool bad, const char* name, const char* tag, std::int64_t time) {
        if (!present) return;
        // The bad content is two bytes that do not decode to a record.
        put(name, bad ? platform::FileSystem::Bytes{0x08, 0x05}
                      : encode(Value::object({{"from", tag}, {"tag", tag}})));
        // Comes after the write, which would otherwise replace the time set here.
        files->setModificationTime(name, time);
    };
    plant(c.first, c.firstBad, "kavel_reserve1", "reserve1", c.time1);
    plant(c.second, c.secondBad, "kavel_reserve2", "reserve2", c.time2);

    auto store = start();
    // Both files are gone in each case, including the one that lost the choice and those that
    // could not be read.
    EXPECT_FALSE(disk->exists("kavel_reserve1"));
    EXPECT_FALSE(disk->exists("kavel_reserve2"));
    if (!*c.merged) {
        // With nothing merged, the status remains that of the copies: the file copy alone was
        // found.
        EXPECT_EQ(store->fileStatus(), MyFileObject::READ_PRIM_ONLY);
        EXPECT_EQ(store->data["from"].asText(), "prim");
        return;
    }
    EXPECT_EQ(store->fileStatus(), MyFileObject::READ_OLD_RESERVE);
    EXPECT_EQ(store->data["tag"].asText(), c.merged);
    EXPECT_EQ(store->data["kagi_su"][1].toInt(), 1);  // keys the merge file lacks stay
    EXPECT_EQ((*prim())["tag"].asText(), c.merged);   // and the merged record is stored
    // One flush during the load stored the merged record: 6 becomes 7.
    EXPECT_EQ(primCounter(), 7);
}

// The later readable file is merged, and at equal times the first, unlike the older copies, where
// the second is taken. An unreadable file drops out before the times count: with 300 against 200
// and the first one unreadable, the second is merged.
INSTANTIATE_TEST_SUITE_P(
    Files, MergeFiles,
    ::testing::Values(MergeCase{"SecondLater", true, true, false, false, 100, 200, "reserve2"},
                      MergeCase{"FirstLater", true, true, false, false, 300, 200, "reserve1"},
                      MergeCase{"EqualTimes", true, true, false, false, 100, 100, "reserve1"},
                      MergeCase{"FirstUnreadable", true, true, true, false, 300, 200, "reserve2"},
                      MergeCase{"SecondUnreadable", true, true, false, true, 100, 200, "reserve1"},
                      MergeCase{"BothUnreadable", true, true, true, true, 100, 200, ""},
                      MergeCase{"OnlyFirst", true, false, false, false, 100, 0, "reserve1"},
                      MergeCase{"OnlyUnreadable", false, true, false, true, 0, 100, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The merge files stay until their content is stored: a flush that neither copy takes loses nothing.
TEST_F(SaveFixture, MergeFilesStayUntilTheMergedRecordIsStored) {
    putMarker();
    putPrim(record(6, "prim"));
    // Both copies exist at the same counter, so the load has no copy to repair, and the faults
    // below wait for the flush of the merged record.
    putSeco(record(6, "seco"));
    put("kavel_reserve1", encode(Value::object({{"tag", "reserve1"}})));
    files->failOnce(FaultyFileSystem::Op::Write, kPrim);
    // One fault per copy: the load's flush fails on the file copy, then on the shared-object copy,
    // and both faults are used up.
    files->failOnce(FaultyFileSystem::Op::Write, kSecoFile);
    auto store = start();
    // The merge has taken place in memory although nothing could be stored.
    EXPECT_EQ(store->data["tag"].asText(), "reserve1");
    EXPECT_TRUE(disk->exists("kavel_reserve1"));
    // As after any flush that both copies refuse, the next one goes to the file copy.
    EXPECT_EQ(store->ignoreFlag(), 1);
    // The first flush that succeeds stores the merged record and then removes the merge file.
    // Removing it earlier would have left its content in memory alone.
    ASSERT_TRUE(store->flush());
    EXPECT_EQ((*prim())["tag"].asText(), "reserve1");
    EXPECT_FALSE(disk->exists("kavel_reserve1"));
}

}  // namespace
