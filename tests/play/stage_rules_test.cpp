/*
 * Exercises the part-placement rules of a stage, from raw table text to saved progress. The rule
 * tests mostly go one way: RowSpec values become tab-separated text, TextTable parses it,
 * StageRules reads it as stage 1_1, and queries run against a hand-made set of filled slots. A
 * change in column order therefore fails rule tests as well as reading tests. The rules hold no
 * progress of their own, so a test that plays through a stage grows the set itself. Parts and
 * slots count from 1, and 0 stands for none.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "play/SlotSet.h"
#include "play/StageRules.h"
#include "play/TextTable.h"
#include "support/RuleTable.h"

namespace {

SlotSet filled(std::initializer_list<int> slots) {
    SlotSet s;
    for (int k : slots) s.insert(k);
    return s;
}

// One row of a part-rule table from its lists; every cell written, "0" for none.
struct RowSpec {
    // Head of the adjacency list: 100 asks for all listed slots to be filled, 200 for at least
    // one. The same codes head the two out groups, where a match refuses the slot instead of
    // supporting it.
    int adjFlag = 0;
    std::vector<int> adj{};
    std::vector<int> reigai{};
    // Part whose image this one shares, or 0 for its own: 5 on part 6 gives both knobs image 5.
    int daburi = 0;
    int outFlag = 0;
    std::vector<int> out{};
    int outFlag2 = 0;
    std::vector<int> out2{};
    int prio = 0;
};

// The cell order has to match the reader: key, name, flag, 10 adjacency slots, 5 interchangeable
// parts, daburi, twice a flag with 5 slots, then prio, 32 cells together. Moving one shifts the
// columns after it.
std::string rowText(const std::string& key, const RowSpec& r) {
    std::vector<std::string> cells{key, "part", std::to_string(r.adjFlag)};
    auto put = [&](const std::vector<int>& list, std::size_t width) {
        // Pads to the full column width with 0, because an empty cell would cut the row there and
        // lose the columns behind it. Entries beyond the width are dropped.
        for (std::size_t i = 0; i < width; ++i)
            cells.push_back(i < list.size() ? std::to_string(list[i]) : "0");
    };
    put(r.adj, 10);
    put(r.reigai, 5);
    cells.push_back(std::to_string(r.daburi));
    cells.push_back(std::to_string(r.outFlag));
    put(r.out, 5);
    cells.push_back(std::to_string(r.outFlag2));
    put(r.out2, 5);
    cells.push_back(std::to_string(r.prio));
    std::string line;
    for (const auto& c : cells) line += (line.empty() ? "" : "\t") + c;
    return line;
}

// rows[0] becomes part 1 under the key 1_1_1. The part count is the number of rows, so tests add
// empty {} rows where higher slots have to exist.
StageRules rulesOf(const std::vector<RowSpec>& rows) {
    std::string text = tests::ruleTableHeader() + "\r\n1_0_1\tRoom" + std::string(30 * 2, ' ') + "\r\n";
    for (std::size_t p = 1; p <= rows.size(); ++p)
        text += rowText("1_1_" + std::to_string(p), rows[p - 1]) + "\r\n";
    return StageRules::fromTable(TextTable::parse(text), 1, 1, static_cast<int>(rows.size()));
}

// A small box: a base (1), two side walls resting on it (2, 3), a shelf resting on either wall (4),
// two identical knobs interchangeable with each other (5, 6) resting on the walls, and a lid resting
// on both walls that covers the shelf (7): slot 4 refuses once the lid is in.
std::vector<RowSpec> boxRows() {
    // prio equals the slot number, so hints are expected in the order 1 to 7. Slot 4 uses 200 both
    // ways: wall 2 or 3 alone carries the shelf, and slot 7 alone refuses it. Slots 5 and 6 take
    // either knob but need different walls.
    return {
        {.prio = 1},
        {.adjFlag = 100, .adj = {1}, .prio = 2},
        {.adjFlag = 100, .adj = {1}, .prio = 3},
        {.adjFlag = 200, .adj = {2, 3}, .outFlag = 200, .out = {7}, .prio = 4},
        {.adjFlag = 100, .adj = {2}, .reigai = {6}, .prio = 5},
        {.adjFlag = 100, .adj = {3}, .reigai = {5}, .daburi = 5, .prio = 6},
        {.adjFlag = 100, .adj = {2, 3}, .prio = 7},
    };
}

}  // namespace

// ------------------------------------------------------------------ table reading

TEST(TextTableTest, LineEndsAndTrimmingGiveTheSameRows) {
    // The same three rows with CRLF, LF and lone CR ends, with blank lines around the table, and
    // with trailing tabs. Blank lines ahead of the header are skipped, although one after it ends
    // the table.
    const std::vector<std::string> texts = {"k\ta\tb\r\n1\tx\ty\r\n2\tz\r\n", "k\ta\tb\n1\tx\ty\n2\tz\n",
                                            "k\ta\tb\r1\tx\ty\r2\tz", "\r\n\n  k\ta\tb\n1\tx\ty \n2\tz\n\n\n",
                                            "k\ta\tb\n1\tx\ty\n2\tz\t\t\n"};
    for (const auto& t : texts) {
        const TextTable table = TextTable::parse(t);
        ASSERT_EQ(table.rows().size(), 3u) << t;
        EXPECT_EQ(table.rows()[1].cells, (std::vector<std::string>{"1", "x", "y"})) << t;
        EXPECT_EQ(table.rows()[2].cells, (std::vector<std::string>{"2", "z"})) << t;
        EXPECT_EQ(table.ignoredLines(), 0) << t;
    }
}

TEST(TextTableTest, EmptyCellCutsTheRowAndBlankLineEndsTheTable) {
    // Row 1 splits into 4 pieces; the empty one at index 2 cuts it to two cells, so y is lost.
    // Lines count from 1 including the header, which puts the blank line at 4 and leaves 2 lines
    // behind it unread.
    const TextTable table = TextTable::parse("k\ta\tb\tc\n1\tx\t\ty\n2\tz\n\n3\tlost\n4\tlost\n");
    ASSERT_EQ(table.rows().size(), 3u);
    const auto& cut = table.rows()[1];
    EXPECT_EQ(cut.cells, (std::vector<std::string>{"1", "x"}));
    EXPECT_EQ(cut.firstEmptyCell, 2);
    EXPECT_EQ(cut.pieces, 4);
    EXPECT_EQ(table.rows()[2].firstEmptyCell, -1);
    EXPECT_EQ(table.blankLine(), 4);
    EXPECT_EQ(table.ignoredLines(), 2);
    EXPECT_EQ(table.find("3"), nullptr);
}

TEST(TextTableTest, LookupTakesTheFirstKeyedRowAndFallsBackToTheHeader) {
    // The two kinds of miss differ: an unknown key answers with the header's text, a row that is
    // too short with an empty string. Of two rows with the same key, the earlier one wins.
    const TextTable table =
        TextTable::parse("key\tname\tcount\n1_1_1\tfirst\t5\n1_1_1\tsecond\t6\n1_0_1\troom\n");
    EXPECT_EQ(table.cell("1_1_1", 1), "first");
    EXPECT_EQ(table.cell("1_1_2", 2), "count");  // missing key: the header's cell
    EXPECT_EQ(table.cell("1_0_1", 2), "");       // beyond the row's end
    EXPECT_EQ(table.cell("key", 1), "name");     // the header is never a keyed row, so this falls back too
    EXPECT_EQ(TextTable::parse("").rows().size(), 0u);
}

TEST(TextTableTest, IntegerConversionOfCells) {
    struct Case {
        const char* text;
        int want;
    };
    // The whole cell has to be a number, so 12abc gives 0 and not 12, while hex and exponent forms
    // are accepted. Fractions are cut toward zero. Large values wrap modulo 2 to the 32nd:
    // 4294967297 is one above that and gives 1, and 2147483648 lands on the lowest int.
    const Case cases[] = {{"12", 12},
                          {" 7 ", 7},
                          {"", 0},
                          {"abc", 0},
                          {"12abc", 0},
                          {"1.9", 1},
                          {"-1.9", -1},
                          {"0x10", 16},
                          {"1e3", 1000},
                          {"4294967297", 1},
                          {"2147483648", -2147483648},
                          {"inf", 0},
                          {"nan", 0},
                          {"0x", 0},
                          {"null", 0}};
    for (const Case& c : cases) EXPECT_EQ(TextTable::toInt(c.text), c.want) << '"' << c.text << '"';
}

TEST(StageRulesTest, ReadsEveryColumnIntoItsField) {
    // The numbers 2 to 28 are all different, so a column read into the wrong field or one place
    // off shows up.
    RowSpec r{.adjFlag = 200,
              .adj = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
              .reigai = {12, 13, 14, 15, 16},
              .daburi = 17,
              .outFlag = 100,
              .out = {18, 19, 20, 21, 22},
              .outFlag2 = 200,
              .out2 = {23, 24, 25, 26, 27},
              .prio = 28};
    const StageRules rules = rulesOf({r});
    ASSERT_EQ(rules.partCount(), 1);
    const SlotRule& s = rules.rule(1);
    EXPECT_EQ(s.rule_no, (std::array<int, 11>{200, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(s.reigai_no, (std::array<int, 6>{0, 12, 13, 14, 15, 16}));
    EXPECT_EQ(s.daburi, 17);
    EXPECT_EQ(s.out_no, (std::array<int, 6>{100, 18, 19, 20, 21, 22}));
    EXPECT_EQ(s.out_no2, (std::array<int, 6>{200, 23, 24, 25, 26, 27}));
    EXPECT_EQ(s.yusendo, 28);
    // Out-of-range slot numbers answer the empty rule rather than reading past the table.
    EXPECT_EQ(rules.rule(0).rule_no[0], 0);
    EXPECT_EQ(rules.rule(2).yusendo, 0);
}

TEST(StageRulesTest, MissingRowsAndShortRowsReadAsZero) {
    // The 9 stands behind the empty cell and is lost with the cut. The count of 2 asks for a part
    // that has no row, which has to read as zeros instead of failing.
    const std::string text = tests::ruleTableHeader() + "\n1_0_1\tRoom\n" +
                             "1_1_1\tbase\t100\t2\t\t9\n";  // cut after column 3: the rest reads 0
    const StageRules rules = StageRules::fromTable(TextTable::parse(text), 1, 1, 2);
    EXPECT_EQ(rules.rule(1).rule_no[0], 100);
    EXPECT_EQ(rules.rule(1).rule_no[1], 2);
    EXPECT_EQ(rules.rule(1).rule_no[2], 0);
    EXPECT_EQ(rules.rule(1).yusendo, 0);
    EXPECT_EQ(rules.rule(2).rule_no[0], 0);  // no row for part 2
}

// ------------------------------------------------------------------ drop rule

TEST(StageRulesTest, RefusalGroupTest) {
    struct Case {
        int flag;
        std::vector<int> slots;
        SlotSet filled;
        bool refuses;
    };
    // 100 refuses when all listed slots are filled, 200 when one is, and other flags refuse
    // nothing. A group without slots does not refuse even under 100, where an all-of test over
    // nothing would otherwise hold.
    const Case cases[] = {
        {100, {2, 3}, filled({2, 3}), true}, {100, {2, 3}, filled({2}), false},
        {100, {}, filled({2}), false},       {100, {0, 0, 3}, filled({3}), true},  // zeros are not slots
        {200, {2, 3}, filled({3}), true},    {200, {2, 3}, filled({4}), false},
        {200, {}, filled({1}), false},       {0, {2}, filled({2}), false},
        {300, {2}, filled({2}), false},      {200, {99}, filled({2}), false},
    };
    for (const Case& c : cases) {
        std::vector<int> list = c.slots;
        list.resize(5, 0);
        EXPECT_EQ(StageRules::groupRefuses(c.flag, list, c.filled), c.refuses)
            << c.flag << " " << c.slots.size();
    }
}

// The drop and the hint read an adjacency row each in its own way; on conventional rows they agree,
// on the odd rows they differ exactly as the play scene's two tests do.
TEST(StageRulesTest, DropAndHintAdjacencyOnConventionalAndOddRows) {
    struct Case {
        const char* name;
        RowSpec row;  // row of slot 1; slots 2 and 3 exist without rules
        SlotSet filled;
        bool drop;
        bool hint;
    };
    // The drop goes by the flag: 0 or an unknown one holds, and 100 without slots does not. The
    // hint goes by the first slot column: 0 there qualifies, and a slot there under an unknown
    // flag does not. So {0, 2} with slot 2 empty passes the hint but fails the drop.
    const Case cases[] = {
        {"base", {}, filled({}), true, true},
        {"all met", {.adjFlag = 100, .adj = {2, 3}}, filled({2, 3}), true, true},
        {"all unmet", {.adjFlag = 100, .adj = {2, 3}}, filled({2}), false, false},
        {"any met", {.adjFlag = 200, .adj = {2, 3}}, filled({3}), true, true},
        {"any unmet", {.adjFlag = 200, .adj = {2, 3}}, filled({}), false, false},
        {"flag without slots", {.adjFlag = 100}, filled({2, 3}), false, true},
        {"slots under flag 0", {.adjFlag = 0, .adj = {2}}, filled({2}), true, false},
        {"gap: first column empty", {.adjFlag = 100, .adj = {0, 2}}, filled({}), false, true},
        {"unknown flag", {.adjFlag = 300, .adj = {2}}, filled({2}), true, false},
    };
    for (const Case& c : cases) {
        const StageRules rules = rulesOf({c.row, {}, {}});
        EXPECT_EQ(rules.dropAdjacencyHolds(1, c.filled), c.drop) << c.name;
        EXPECT_EQ(rules.hintQualifies(1, c.filled), c.hint) << c.name;
    }
}

TEST(StageRulesTest, DropRefusalTestsGroupTwoOnItsOwn) {
    const StageRules rules = rulesOf({
        {.outFlag = 200, .out = {3}, .outFlag2 = 100, .out2 = {4, 5}},
        {.outFlag2 = 200, .out2 = {3}},  // group 2 alone still refuses a drop
        {},
        {},
        {},
    });
    EXPECT_FALSE(rules.dropRefuses(1, filled({4})));
    EXPECT_TRUE(rules.dropRefuses(1, filled({3})));
    EXPECT_TRUE(rules.dropRefuses(1, filled({4, 5})));
    EXPECT_TRUE(rules.dropRefuses(2, filled({3})));
    EXPECT_FALSE(rules.dropRefuses(2, filled({4})));
}

TEST(StageRulesTest, ReleaseMatchesTheFirstTriedSlotInReach) {
    const StageRules rules = rulesOf(boxRows());
    auto all = [](int) { return true; };
    auto only = [](std::initializer_list<int> slots) {
        // Copied into a vector because the array behind an initializer_list may be gone once the
        // call ends; the returned lambda then holds its own copy.
        std::vector<int> v(slots);
        return [v](int s) { return std::find(v.begin(), v.end(), s) != v.end(); };
    };
    struct Case {
        const char* name;
        int part;
        SlotSet filled;
        std::function<bool(int)> exists;
        std::function<bool(int)> reach;
        // Slot 0 means nothing matched. A refusal still carries its slot number, so refused has to
        // be read before the part is placed.
        StageRules::DropMatch want;
    };
    // Part 6 tries slot 5 before its own slot 6. With 1, 2 and 3 filled it lands in 5; with just 1
    // and 3, slot 5 lacks wall 2 and 6 is taken. A filled slot or one without a graphic is passed
    // over the same way.
    const std::vector<Case> cases = {
        {"own slot", 1, filled({}), all, only({1}), {1, false}},
        {"own slot out of reach", 1, filled({}), all, only({2}), {0, false}},
        {"wall before its base", 2, filled({}), all, all, {0, false}},
        {"wall on its base", 2, filled({1}), all, all, {2, false}},
        {"other part's slot is never tried", 2, filled({1}), all, only({3}), {0, false}},
        {"knob: lower candidate wins", 6, filled({1, 2, 3}), all, all, {5, false}},
        {"knob: own slot when 5 is filled", 6, filled({1, 2, 3, 5}), all, all, {6, false}},
        {"knob: candidate needs its own support", 6, filled({1, 3}), all, all, {6, false}},
        {"knob: missing slot graphic skipped",
         6,
         filled({1, 2, 3}),
         only({1, 2, 3, 4, 6, 7}),
         all,
         {6, false}},
        {"shelf under the lid is refused", 4, filled({1, 2, 3, 7}), all, all, {4, true}},
    };
    for (const Case& c : cases) {
        const auto got = rules.matchDrop(c.part, c.filled, c.exists, c.reach);
        EXPECT_EQ(got.slot, c.want.slot) << c.name;
        EXPECT_EQ(got.refused, c.want.refused) << c.name;
    }
}

TEST(StageRulesTest, RefusingCandidateEndsTheSearch) {
    // Parts 1 and 2 are interchangeable; slot 1 refuses once slot 3 is filled.
    const StageRules rules =
        rulesOf({{.reigai = {2}, .outFlag = 200, .out = {3}}, {.reigai = {1}, .daburi = 1}, {}});
    // Slot 1 is tried first and refuses, so the answer is slot 1 refused, although part 2's own
    // slot is free.
    const auto got = rules.matchDrop(
        2, filled({3}), [](int) { return true; }, [](int) { return true; });
    EXPECT_EQ(got.slot, 1);
    EXPECT_TRUE(got.refused);
    EXPECT_EQ(rules.imagePart(2), 1);
    EXPECT_EQ(rules.imagePart(1), 1);
}

TEST(StageRulesTest, InterchangeableListWithAGapIsIgnored) {
    // The first entry is 0, so the 2 behind it does not count; a part may try its own slot without
    // any list.
    const StageRules rules = rulesOf({{.reigai = {0, 2}}, {}});
    EXPECT_FALSE(rules.hasReigai(1));
    EXPECT_FALSE(rules.mayTry(1, 2));
    EXPECT_TRUE(rules.mayTry(1, 1));
}

TEST(StageRulesTest, ShakeSlotsAreTheFilledSlotsOfEachRefusingGroup) {
    const StageRules rules = rulesOf({
        {.outFlag = 200, .out = {2, 3}, .outFlag2 = 100, .out2 = {4, 5}},
        {.outFlag2 = 200, .out2 = {3, 4}},
        {},
        {},
        {},
    });
    struct Case {
        int slot;
        SlotSet filled;
        std::vector<int> want;
    };
    // A group adds slots once it refuses, and then just its filled ones: with 2, 4 and 5 filled,
    // slot 3 of group 1 is left out.
    const Case cases[] = {
        {1, filled({3}), {3}},              // group 1 only
        {1, filled({4, 5}), {4, 5}},        // group 2 only
        {1, filled({2, 4, 5}), {2, 4, 5}},  // both
        {1, filled({4}), {}},               // group 2 (all) not complete: nothing shakes
        {2, filled({3}), {3}},              // group 2 alone, flag above 0
    };
    for (const Case& c : cases) EXPECT_EQ(rules.shakeSlots(c.slot, c.filled), c.want) << c.slot;
}

// ------------------------------------------------------------------ blocked order and hint

TEST(StageRulesTest, BlockedOrderFullAndIncrementalChecks) {
    const StageRules rules = rulesOf({
        {},
        {.adjFlag = 100, .adj = {1}, .outFlag = 100, .out = {3, 4}, .prio = 2},  // blocked by 3 and 4
                                                                                 // together
        {.adjFlag = 100, .adj = {1}, .prio = 3},
        {.adjFlag = 100, .adj = {1}, .prio = 4},
        {.outFlag2 = 200, .out2 = {1}},  // group 2 alone: never examined by the check
    });
    EXPECT_EQ(rules.blockedSlot(filled({})), 0);
    EXPECT_EQ(rules.blockedSlot(filled({1})), 0);  // slot 5 refuses a drop here, but is not examined
    EXPECT_TRUE(rules.dropRefuses(5, filled({1})));
    EXPECT_EQ(rules.blockedSlot(filled({1, 3})), 0);
    EXPECT_EQ(rules.blockedSlot(filled({1, 3, 4})), 2);
    EXPECT_EQ(rules.blockedSlot(filled({1, 2, 3, 4})), 0);  // a filled slot is no candidate
    // Examines just the slots whose group names the slot filled last, and expects that slot to be
    // in the set already. The same board therefore answers 2 after slot 4 but 0 after slot 1, so
    // it has to be asked after each drop.
    EXPECT_EQ(rules.blockedSlotAfter(4, filled({1, 3, 4})), 2);
    EXPECT_EQ(rules.blockedSlotAfter(1, filled({1, 3, 4})), 0);  // slot 1 is in no group
}

TEST(StageRulesTest, HintChoosesTheSmallestPriorityAndSkipsRefusedSlots) {
    struct Case {
        const char* name;
        std::vector<RowSpec> rows;
        SlotSet filled;
        int want;
    };
    // Priority is compared among slots that are empty, supported and not refused. In the refused
    // case slot 1 has the best prio but slot 3 rules it out, and slot 3 is itself filled, so slot
    // 2 with prio 4 remains. With none left the answer is 0.
    const std::vector<Case> cases = {
        {"smaller priority wins", {{.prio = 3}, {.prio = 1}}, filled({}), 2},
        {"equal priority: lower slot", {{.prio = 2}, {.prio = 2}}, filled({}), 1},
        {"filled slots are skipped", {{.prio = 1}, {.prio = 2}}, filled({1}), 2},
        {"unsupported slot is skipped",
         {{.adjFlag = 100, .adj = {2}, .prio = 1}, {.prio = 5}},
         filled({}),
         2},
        {"refused slot is never hinted",
         {{.outFlag = 200, .out = {3}, .prio = 1}, {.prio = 4}, {.prio = 9}},
         filled({3}),
         2},
        {"group 2 refusal also counts",
         {{.outFlag2 = 200, .out2 = {3}, .prio = 1}, {.prio = 4}, {.prio = 9}},
         filled({3}),
         2},
        {"nothing qualifies", {{.outFlag = 200, .out = {2}, .prio = 1}, {.prio = 2}}, filled({2}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(rulesOf(c.rows).nextParts(c.filled), c.want) << c.name;
}

TEST(StageRulesTest, FollowingTheHintsBuildsTheBox) {
    const StageRules rules = rulesOf(boxRows());
    SlotSet f;
    std::vector<int> order;
    for (int next; (next = rules.nextParts(f)) != 0;) {
        // Hint and drop test adjacency differently, so the drop rule is asked as well: a hint has
        // to name a slot that accepts its part.
        EXPECT_TRUE(rules.dropAdjacencyHolds(next, f) && !rules.dropRefuses(next, f)) << next;
        f.insert(next);
        order.push_back(next);
        EXPECT_EQ(rules.blockedSlotAfter(next, f), 0);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // The lid first blocks the shelf; an undo of the lid frees it.
    EXPECT_EQ(rules.blockedSlotAfter(7, filled({1, 2, 3, 7})), 4);
    EXPECT_EQ(rules.blockedSlot(filled({1, 2, 3})), 0);
}

TEST(StageRulesTest, FilledSetFromThePlacementList) {
    // The index is the part and the value its slot, so part 2 sits in slot 3 and part 4 in slot 2.
    // slots() lists them in ascending order, not by part.
    const std::vector<int> hame{9, 0, 3, 0, 2, 200};  // element 0 ignored; 200 is no slot
    const SlotSet s = SlotSet::fromHameNoArr(hame);
    EXPECT_EQ(s.slots(), (std::vector<int>{2, 3}));
    EXPECT_FALSE(s.contains(0));
    EXPECT_FALSE(s.contains(200));
}

TEST(StageRulesTest, SavedProgressValidity) {
    const StageRules rules = rulesOf(boxRows());  // 7 parts; 5 and 6 interchangeable
    struct Case {
        const char* name;
        // Slot by part number, with element 0 kept at 0, so seven parts need eight elements.
        std::vector<int> hame;
        // Element 0 is the count; that many placed parts follow, then zeros.
        std::vector<int> back;
        bool valid;
    };
    // Some rows isolate a single check. In the slot twice row, parts 5 and 6 may both use slot 5
    // and the count is right, so the repeat alone fails it. In the tray part row the count of 1 is
    // right, but part 2 has no slot.
    const std::vector<Case> cases = {
        {"empty", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"two placed", {0, 1, 2, 0, 0, 0, 0, 0}, {2, 1, 2, 0, 0, 0, 0, 0}, true},
        {"knob in the other knob's slot", {0, 1, 2, 3, 0, 0, 5, 0}, {4, 1, 2, 3, 6, 0, 0, 0}, true},
        {"longer saved lists", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"element 0 set", {1, 1, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}, false},
        {"part in a foreign slot", {0, 2, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}, false},
        {"slot twice", {0, 0, 0, 0, 0, 5, 5, 0}, {2, 5, 6, 0, 0, 0, 0, 0}, false},
        {"slot out of range", {0, 9, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}, false},
        {"count too high", {0, 1, 0, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0, 0, 0}, false},
        {"stack names a tray part", {0, 1, 0, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0, 0, 0}, false},
        {"stack lists a part twice", {0, 1, 2, 0, 0, 0, 0, 0}, {2, 1, 1, 0, 0, 0, 0, 0}, false},
        {"junk above the count", {0, 1, 0, 0, 0, 0, 0, 0}, {1, 1, 4, 0, 0, 0, 0, 0}, false},
        {"lists too short", {0, 1}, {1, 1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(rules.progressValid(c.hame, c.back), c.valid) << c.name;
}
