#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "play/SlotRule.h"
#include "play/SlotSet.h"
#include "play/TextTable.h"

// The slot rules of one stage and the tests the play scene makes with them: the drop rule (which slot
// a released part matches and whether that slot refuses it), the shake of the blocking slots, the
// blocked-order check and the hint's choice of the next slot. Pure: every test is a function of the
// rules and a set of filled slots.
//
// Each test follows the play scene's own reading of the rows exactly, also on rows that break the
// table conventions (a flag without slots, a gap in a list, a refusal group 2 alone); the content
// checker keeps the shipped rows to those conventions, on which all tests judge a slot alike.
class StageRules {
  public:
    // Columns of a part-rule row.
    static constexpr int kColAdjacencyFlag = 2;  // then 10 slots in columns 3 to 12
    static constexpr int kColReigai = 13;        // 5 slots, columns 13 to 17
    static constexpr int kColDaburi = 18;
    static constexpr int kColOutFlag = 19;   // then 5 slots in columns 20 to 24
    static constexpr int kColOutFlag2 = 25;  // then 5 slots in columns 26 to 30
    static constexpr int kColYusendo = 31;
    static constexpr int kColumns = 32;

    static constexpr int kAll = 100;  // every listed slot
    static constexpr int kAny = 200;  // at least one listed slot

    struct DropMatch {
        int slot = 0;          // the slot the part flies into, 0 when none matched
        bool refused = false;  // the slot refuses it: the part bounces back
    };

    StageRules() = default;
    // rules[k] for slot k = 1..N; rules[0] is ignored.
    explicit StageRules(std::vector<SlotRule> rules);

    // Reads rows 1..partCount through a cell lookup (part, column) -> text, as the play scene does
    // with the table reader.
    static StageRules fromCells(int partCount, const std::function<std::string(int part, int column)>& cell);
    // Reads the stage's rows from a room's part-rule table. A missing row is a slot without rules.
    static StageRules fromTable(const TextTable& table, int world, int stage, int partCount);

    int partCount() const { return static_cast<int>(rules_.size()) - 1; }
    // The rules of slot k (1..N); an empty rule for any other number.
    const SlotRule& rule(int slot) const;

    // --- drop rule ---
    // Whether a refusal group refuses: flag 100 when at least one slot is listed and every listed
    // slot is filled, flag 200 when at least one listed slot is filled, never with another flag.
    static bool groupRefuses(int flag, std::span<const int> slots, const SlotSet& filled);
    // The refusal of slot S at a release: group 1 when its flag is above 0, then group 2 when its
    // flag is above 0 and group 1 did not refuse.
    bool dropRefuses(int slot, const SlotSet& filled) const;
    // Adjacency at a release: flag 100 needs at least one listed slot and every listed slot filled,
    // flag 200 at least one listed slot filled; any other flag holds.
    bool dropAdjacencyHolds(int slot, const SlotSet& filled) const;
    // Whether part P has interchangeable slots (its first interchangeable column is above 0).
    bool hasReigai(int part) const;
    // Whether a release of part P may try slot S: its own slot, or one of its interchangeable slots.
    bool mayTry(int part, int slot) const;
    // The release's search: slots S = 1..N in order that exist in the outline (`exists`), are empty,
    // may be tried by P, whose adjacency holds and that are in reach (`inReach`). The first such slot
    // is the match, whether it refuses or not.
    DropMatch matchDrop(int part, const SlotSet& filled, const std::function<bool(int slot)>& exists,
                        const std::function<bool(int slot)>& inReach) const;
    // The slots that shake when a part bounces off slot S: the filled slots of each group that
    // refuses (group 2 tested on its own when its flag is above 0), in list order, each once.
    std::vector<int> shakeSlots(int slot, const SlotSet& filled) const;
    // The part whose image part P shows: column 18 when above 0, else P.
    int imagePart(int part) const;

    // --- blocked-order check ---
    // Full check: the first empty slot T (1..N) with a group-1 flag above 0 whose group 1 or group 2
    // refuses; 0 when none does or nothing is filled.
    int blockedSlot(const SlotSet& filled) const;
    // Incremental check after slot S was filled: as the full check, but a group is tested only when
    // it lists S.
    int blockedSlotAfter(int filledSlot, const SlotSet& filled) const;

    // --- hint ---
    // Whether the hint may mark empty slot S: its first adjacency column is 0, or flag 100 with every
    // listed slot filled, or flag 200 with one filled; and neither group (flag above 0) refuses.
    bool hintQualifies(int slot, const SlotSet& filled) const;
    // The hint's choice: of the qualifying empty slots, the one with the smallest priority, the lower
    // slot on equal priority; 0 when none qualifies.
    int nextParts(const SlotSet& filled) const;

    // --- saved progress ---
    // Whether a saved placement list (element p: the slot of part p, 0 in the tray) and undo stack
    // (element 0: the count, then the placed parts in order) describe a state this stage can be in:
    // each placed part in its own slot or one of its interchangeable slots, no slot twice, the stack
    // listing exactly the placed parts once each and 0 above its count, element 0 of the list 0.
    bool progressValid(std::span<const int> hame_no_arr, std::span<const int> back_arr) const;

  private:
    static bool adjacencyAll(const SlotRule& r, const SlotSet& filled);
    static bool adjacencyAny(const SlotRule& r, const SlotSet& filled);
    static bool lists(std::span<const int> slots, int slot);

    std::vector<SlotRule> rules_ = std::vector<SlotRule>(1);
};
