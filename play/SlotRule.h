#pragma once

#include <array>

// The rules of one outline slot k, as the play scene takes them from row k of the part-rule table
// (every cell through integer conversion). The slot rules apply to whichever part is dropped into
// slot k; `daburi` and `reigai_no` are facts of part k itself.
struct SlotRule {
    // Adjacency: [0] the flag (0 rests on nothing, 100 on every listed slot, 200 on at least one),
    // [1..10] the listed slots (columns 3 to 12), 0 for none.
    std::array<int, 11> rule_no{};
    // Further slots part k may fill instead of slot k: [1..5] (columns 13 to 17); [0] stays 0.
    std::array<int, 6> reigai_no{};
    // The part whose image part k shows (column 18), 0 for its own.
    int daburi = 0;
    // Refusal groups 1 and 2: [0] the flag (0 none, 100 when every listed slot is filled, 200 when
    // at least one is), [1..5] the listed slots (columns 20 to 24 and 26 to 30).
    std::array<int, 6> out_no{};
    std::array<int, 6> out_no2{};
    // Hint priority (column 31): smaller first.
    int yusendo = 0;
};
