// Damaged copies of the save store: a flipped bit anywhere in either copy never loads while the other
// copy is good, copies without a checksum (written before it existed) still load, and a copy that
// looks valid but lacks the progress the other copy holds never wins.
#include <gtest/gtest.h>

#include "SaveFixture.h"
#include "save/SaveRecord.h"

using namespace savetest;

namespace {

// A small record with every first-run key, as the game keeps it after a few moves.
Value smallRecord(int keys) {
    Value r = Value::object();
    SaveRecord::writeFirstRunValues(r);
    // Keep the lists short so that a sweep over every bit stays quick.
    r.set("chudan_data", Value::array({Value(), Value::array({Value(), Value::array({0, 2, 0, 1})})}));
    r.set("back_data", Value::array({Value(), Value::array({Value(), Value::array({2, 3, 1, 0})})}));
    r.set("clear_data", Value::array({Value(), Value::array({Value(), 2, 100})}));
    r.set("kagi_su", Value::array({0, keys, 1, 1}));
    r.set("lastAppData", 1798761600);
    return r;
}

// Copies the game's values of `from` into the store's record, keeping the store's own keys.
void play(MyFileObject& store, const Value& from) {
    for (const auto& e : from.entries()) store.data.set(e.key, e.value);
}

struct FlipCase {
    const char* name;
    bool newerIsFile;  // the newer copy: the file copy (a save while playing) or the shared one
    bool flipFile;     // the copy whose bits are flipped
};

class BitFlips : public SaveFixture, public ::testing::WithParamInterface<FlipCase> {};

// Bits of every byte of one copy, flipped in turn: the load takes the other copy's record,
// shows no dialog, and repairs the damaged copy so that the next start loads the same record.
TEST_P(BitFlips, NeverLoadADamagedCopyBesideAGoodOne) {
    const FlipCase& c = GetParam();
    {
        auto store = start();
        flushInsideDeactivate(store, 1);
        if (c.newerIsFile) {
            play(*store, smallRecord(2));
            app().deactivate();  // shared-object copy
            app().activate();
            play(*store, smallRecord(3));
            ASSERT_TRUE(store->flush());  // file copy, newer
        } else {
            play(*store, smallRecord(2));
            ASSERT_TRUE(store->flush());  // file copy
            play(*store, smallRecord(3));
            app().deactivate();  // shared-object copy, newer
        }
    }
    const auto primBytes = bytes(kPrim), secoBytes = bytes(kSecoFile);
    ASSERT_EQ(rawPrim()->has(kChecksum), true);
    ASSERT_EQ(rawSeco().has(kChecksum), true);
    const std::string& damagedName = c.flipFile ? kPrim : kSecoFile;
    const auto& damaged = c.flipFile ? primBytes : secoBytes;
    // The record of the good copy is the one that must load.
    const int goodKeys = c.flipFile == c.newerIsFile ? 2 : 3;

    // Two bits of every byte, the low and the high one taking turns, so that every bit position
    // is hit all over the copy.
    int detected = 0, flips = 0;
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        for (const int bit : {static_cast<int>(i % 8), 7 - static_cast<int>(i % 8)}) {
            ++flips;
            put(kPrim, primBytes);
            put(kSecoFile, secoBytes);
            auto flipped = damaged;
            flipped[i] ^= static_cast<std::uint8_t>(1u << bit);
            put(damagedName, flipped);

            auto store = start();
            ASSERT_EQ(store->data["kagi_su"][1].toInt(), goodKeys) << "byte " << i << " bit " << bit;
            ASSERT_FALSE(SaveRecord::needsFirstRun(store->data)) << "byte " << i << " bit " << bit;
            ASSERT_FALSE(MyFileObject::alertFlag()) << "byte " << i << " bit " << bit;
            ASSERT_FALSE(store->data.has(kChecksum));
            if (store->fileStatus() != MyFileObject::READ_SUCCESS) ++detected;
            auto again = start();
            ASSERT_EQ(again->fileStatus(), MyFileObject::READ_SUCCESS) << "byte " << i << " bit " << bit;
            ASSERT_EQ(again->data["kagi_su"][1].toInt(), goodKeys) << "byte " << i << " bit " << bit;
        }
    }
    // Every flip is found (none happens to leave the record as it was).
    EXPECT_EQ(detected, flips);
}

INSTANTIATE_TEST_SUITE_P(Copies, BitFlips,
                         ::testing::Values(FlipCase{"NewerSharedFlipped", false, false},
                                           FlipCase{"OlderFileFlipped", false, true},
                                           FlipCase{"NewerFileFlipped", true, true},
                                           FlipCase{"OlderSharedFlipped", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Copies from before the checksum, and copies that look valid but lack the player's progress.
struct LegacyCase {
    const char* name;
    Value prim, seco;  // planted as they are (no checksum unless a case adds one)
    int keys;          // kagi_su[1] of the record that must load
    int status;
};

Value withCounter(Value r, int counter) {
    r.set("savelastIterator", counter);
    return r;
}

Value renamed(Value r, const char* from, const char* to) {
    Value out = Value::object();
    for (const auto& e : r.entries()) out.set(e.key == from ? std::string(to) : e.key, e.value);
    return out;
}

class LegacyCopies : public SaveFixture, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyCopies, LoadTheRecordThatHoldsTheProgress) {
    const LegacyCase& c = GetParam();
    putMarker();
    putPrim(c.prim);
    putSeco(c.seco);
    auto store = start();
    EXPECT_EQ(store->fileStatus(), c.status);
    EXPECT_EQ(store->data["kagi_su"][1].toInt(), c.keys);
    EXPECT_FALSE(MyFileObject::alertFlag());
    // The copy left behind is repaired from the good one: the next start keeps the same record.
    EXPECT_EQ(start()->data["kagi_su"][1].toInt(), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, LegacyCopies,
    ::testing::Values(
        // Written before the checksum: both load as they always did, the newer one in use.
        LegacyCase{"BothWithoutChecksum", withCounter(smallRecord(4), 30), withCounter(smallRecord(5), 31), 5,
                   MyFileObject::READ_SUCCESS},
        // A newer copy that holds nothing but a counter, or lost a first-run key to damage, does
        // not wipe the progress of the other copy.
        LegacyCase{"NewerNearlyEmpty", withCounter(smallRecord(4), 30),
                   Value::object({{"savelastIterator", 99}}), 4, MyFileObject::READ_PRIM_ONLY},
        LegacyCase{"NewerFileNearlyEmpty", Value::object({{"savelastIterator", 99}}),
                   withCounter(smallRecord(6), 30), 6, MyFileObject::READ_SECO_ONLY},
        LegacyCase{"NewerWithoutIni", withCounter(smallRecord(4), 30),
                   renamed(withCounter(smallRecord(5), 31), "ini", "inj"), 4, MyFileObject::READ_PRIM_ONLY},
        LegacyCase{"NewerWithoutKeys", withCounter(smallRecord(4), 30),
                   renamed(withCounter(smallRecord(5), 31), "kagi_su", "kagi_st"), 4,
                   MyFileObject::READ_PRIM_ONLY},
        // An older copy without them is simply the older copy.
        LegacyCase{"OlderNearlyEmpty", Value::object({{"savelastIterator", 3}}),
                   withCounter(smallRecord(7), 30), 7, MyFileObject::READ_SUCCESS}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy written by today's code beside one from before the checksum: the checked copy is in use
// and the other repaired, whichever is newer by its counter.
TEST_F(SaveFixture, UncheckedCopyBesideACheckedOneIsRepaired) {
    putMarker();
    putPrim(withCounter(smallRecord(4), 40));
    putSeco(withCounter(smallRecord(5), 41));
    {
        auto store = start();  // takes the shared copy, 41
        ASSERT_EQ(store->data["kagi_su"][1].toInt(), 5);
        store->data.set("kagi_su", Value::array({0, 6, 1, 1}));
        ASSERT_TRUE(store->flush());  // the file copy, 42, with its checksum
    }
    ASSERT_TRUE(rawPrim()->has(kChecksum));
    ASSERT_FALSE(rawSeco().has(kChecksum));
    auto store = start();
    EXPECT_EQ(store->fileStatus(), MyFileObject::READ_PRIM_ONLY);
    EXPECT_EQ(store->data["kagi_su"][1].toInt(), 6);
    EXPECT_TRUE(rawSeco().has(kChecksum));

    // A copy whose counter claims to be far ahead but carries no checksum does not win either.
    putSeco(withCounter(smallRecord(9), 1000));
    EXPECT_EQ(start()->data["kagi_su"][1].toInt(), 6);
}

// The nearly empty newer copy never leads to a first-run record written over the good one.
TEST_F(SaveFixture, NoFirstRunRecordOverAReadableRecord) {
    putMarker();
    putPrim(withCounter(smallRecord(4), 30));
    putSeco(Value::object({{"savelastIterator", 99}}));
    auto store = start();
    ASSERT_FALSE(SaveRecord::needsFirstRun(store->data));
    ASSERT_TRUE(store->flush());
    EXPECT_EQ((*prim())["kagi_su"][1].toInt(), 4);
    EXPECT_EQ(primCounter(), 31);
}

TEST(SaveRecordKeys, TheFirstRunRecordHoldsItsKeys) {
    Value r = Value::object();
    EXPECT_FALSE(SaveRecord::holdsFirstRunKeys(r));
    SaveRecord::writeFirstRunValues(r);
    EXPECT_TRUE(SaveRecord::holdsFirstRunKeys(r));
    for (const char* key : {"ini", "kagi_su", "clear_data", "reward_time", "clear_star"}) {
        Value without = r;
        without.remove(key);
        EXPECT_FALSE(SaveRecord::holdsFirstRunKeys(without)) << key;
    }
}

}  // namespace
