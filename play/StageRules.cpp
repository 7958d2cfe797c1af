/*
 * Turns rows of table text into SlotRule records and answers the play scene's questions from them
 * and a SlotSet the caller passes in. Loading goes from fromTable through fromCells to the
 * constructor; afterwards the rules are only read, through rule(), which accepts any slot number.
 * The refusal tests of drop, shake, order check and hint share groupRefuses, and the adjacency
 * tests share two helpers, but each caller reads the flags in its own way, so a change to a shared
 * helper reaches them all.
 */
#include "play/StageRules.h"

#include <algorithm>
#include <utility>

namespace {

const SlotRule kNoRule{};

std::span<const int> listed(const std::array<int, 6>& group) {
    return std::span<const int>(group).subspan(1);
}

}  // namespace

StageRules::StageRules(std::vector<SlotRule> rules) : rules_(std::move(rules)) {
    // Row 0 must exist even without parts, or partCount() would come out as -1.
    if (rules_.empty()) rules_.resize(1);
}

StageRules StageRules::fromCells(int partCount,
                                 const std::function<std::string(int part, int column)>& cell) {
    // One row more than there are parts, so that a part number is its own index; row 0 keeps the
    // empty rule. A negative count gives row 0 alone.
    std::vector<SlotRule> rules(static_cast<std::size_t>(std::max(partCount, 0)) + 1);
    for (int p = 1; p <= partCount; ++p) {
        auto num = [&](int column) { return TextTable::toInt(cell(p, column)); };
        SlotRule& r = rules[static_cast<std::size_t>(p)];
        for (int i = 0; i <= 10; ++i) r.rule_no[static_cast<std::size_t>(i)] = num(kColAdjacencyFlag + i);
        // The list starts at index 1 while its columns start at kColReigai, hence the -1: i = 1
        // reads column 13 and i = 5 column 17.
        for (int i = 1; i <= 5; ++i) r.reigai_no[static_cast<std::size_t>(i)] = num(kColReigai + i - 1);
        r.daburi = num(kColDaburi);
        for (int i = 0; i <= 5; ++i) {
            r.out_no[static_cast<std::size_t>(i)] = num(kColOutFlag + i);
            r.out_no2[static_cast<std::size_t>(i)] = num(kColOutFlag2 + i);
        }
        r.yusendo = num(kColYusendo);
    }
    return StageRules(std::move(rules));
}

StageRules StageRules::fromTable(const TextTable& table, int world, int stage, int partCount) {
    return fromCells(partCount, [&](int part, int column) -> std::string {
        const TextTable::Row* row = table.find(TextTable::ruleKey(world, stage, part));
        // A row may be shorter than the column asked for, since parsing stops at its first empty
        // cell; that reads as empty text, like a missing row.
        if (row == nullptr || column < 0 || static_cast<std::size_t>(column) >= row->cells.size()) return {};
        return row->cells[static_cast<std::size_t>(column)];
    });
}

const SlotRule& StageRules::rule(int slot) const {
    // The shared empty rule lets callers pass any number, such as 0 for no slot, without a check
    // of their own.
    if (slot < 1 || slot > partCount()) return kNoRule;
    return rules_[static_cast<std::size_t>(slot)];
}

bool StageRules::lists(std::span<const int> slots, int slot) {
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

bool StageRules::groupRefuses(int flag, std::span<const int> slots, const SlotSet& filled) {
    int count = 0;
    int filledCount = 0;
    for (int s : slots) {
        // Zeros are gaps and do not count. With {4, 7, 0, 0, 0} and only slot 4 filled, count is 2
        // and filledCount 1: kAny refuses, kAll does not until 7 is filled too.
        if (s == 0) continue;
        ++count;
        if (filled.contains(s)) ++filledCount;
    }
    // Without count > 0 a group that lists nothing would refuse under kAll, as 0 equals 0.
    if (flag == kAll) return count > 0 && filledCount == count;
    if (flag == kAny) return filledCount > 0;
    return false;
}

bool StageRules::adjacencyAll(const SlotRule& r, const SlotSet& filled) {
    int count = 0;
    for (int i = 1; i <= 10; ++i) {
        const int s = r.rule_no[static_cast<std::size_t>(i)];
        if (s == 0) continue;
        ++count;
        if (!filled.contains(s)) return false;
    }
    // Nothing listed means no support, so a kAll flag over an empty list does not hold.
    return count > 0;
}

bool StageRules::adjacencyAny(const SlotRule& r, const SlotSet& filled) {
    for (int i = 1; i <= 10; ++i) {
        const int s = r.rule_no[static_cast<std::size_t>(i)];
        if (s != 0 && filled.contains(s)) return true;
    }
    return false;
}

bool StageRules::dropRefuses(int slot, const SlotSet& filled) const {
    const SlotRule& r = rule(slot);
    bool refused = false;
    if (r.out_no[0] > 0) refused = groupRefuses(r.out_no[0], listed(r.out_no), filled);
    if (!refused && r.out_no2[0] > 0) refused = groupRefuses(r.out_no2[0], listed(r.out_no2), filled);
    return refused;
}

bool StageRules::dropAdjacencyHolds(int slot, const SlotSet& filled) const {
    const SlotRule& r = rule(slot);
    if (r.rule_no[0] == kAll) return adjacencyAll(r, filled);
    if (r.rule_no[0] == kAny) return adjacencyAny(r, filled);
    return true;
}

bool StageRules::hasReigai(int part) const {
    return rule(part).reigai_no[1] > 0;
}

bool StageRules::mayTry(int part, int slot) const {
    if (slot == part) return true;
    return hasReigai(part) && lists(listed(rule(part).reigai_no), slot);
}

StageRules::DropMatch StageRules::matchDrop(int part, const SlotSet& filled,
                                            const std::function<bool(int slot)>& exists,
                                            const std::function<bool(int slot)>& inReach) const {
    for (int s = 1; s <= partCount(); ++s) {
        if (!exists(s) || filled.contains(s) || !mayTry(part, s)) continue;
        // Refusal is only noted here and does not end the search: a refusing slot in reach is
        // still the match, so that the part bounces off it instead of going on to a later slot.
        const bool refused = dropRefuses(s, filled);
        if (!dropAdjacencyHolds(s, filled)) continue;
        // Reach is asked last, so the callback runs only for slots that passed the other tests.
        if (!inReach(s)) continue;
        return {s, refused};
    }
    return {};
}

std::vector<int> StageRules::shakeSlots(int slot, const SlotSet& filled) const {
    const SlotRule& r = rule(slot);
    std::vector<int> out;
    auto collect = [&](const std::array<int, 6>& group) {
        if (group[0] <= 0 || !groupRefuses(group[0], listed(group), filled)) return;
        for (int s : listed(group)) {
            // The look into out keeps a slot listed by both groups from appearing twice: two
            // refusing groups {3, 5} and {5, 8}, all filled, give 3, 5, 8.
            if (s != 0 && filled.contains(s) && !lists(out, s)) out.push_back(s);
        }
    };
    collect(r.out_no);
    collect(r.out_no2);
    return out;
}

int StageRules::imagePart(int part) const {
    const int d = rule(part).daburi;
    return d > 0 ? d : part;
}

int StageRules::blockedSlot(const SlotSet& filled) const {
    if (filled.empty()) return 0;
    for (int t = 1; t <= partCount(); ++t) {
        const SlotRule& r = rule(t);
        // The group 1 flag decides for both groups here: a slot with a group 2 flag alone is
        // passed over, although dropRefuses does test it.
        if (filled.contains(t) || r.out_no[0] <= 0) continue;
        if (groupRefuses(r.out_no[0], listed(r.out_no), filled)) return t;
        if (groupRefuses(r.out_no2[0], listed(r.out_no2), filled)) return t;
    }
    return 0;
}

int StageRules::blockedSlotAfter(int filledSlot, const SlotSet& filled) const {
    if (filled.empty()) return 0;
    for (int t = 1; t <= partCount(); ++t) {
        const SlotRule& r = rule(t);
        if (filled.contains(t) || r.out_no[0] <= 0) continue;
        // Expects filled to contain filledSlot already. A block that comes only from groups not
        // listing that slot goes unreported, so this answers for the latest placement and not for
        // the whole state.
        if (lists(listed(r.out_no), filledSlot) && groupRefuses(r.out_no[0], listed(r.out_no), filled))
            return t;
        if (lists(listed(r.out_no2), filledSlot) && groupRefuses(r.out_no2[0], listed(r.out_no2), filled)) {
            return t;
        }
    }
    return 0;
}

bool StageRules::hintQualifies(int slot, const SlotSet& filled) const {
    if (filled.contains(slot)) return false;
    const SlotRule& r = rule(slot);
    bool support = false;
    // The first listed slot is looked at before the flag, unlike in dropAdjacencyHolds: with it 0
    // the slot counts as supported whatever the flag, and with it set a flag other than kAll or
    // kAny gives no support.
    if (r.rule_no[1] == 0) {
        support = true;
    } else if (r.rule_no[0] == kAll) {
        support = adjacencyAll(r, filled);
    } else if (r.rule_no[0] == kAny) {
        support = adjacencyAny(r, filled);
    }
    if (!support) return false;
    if (r.out_no[0] > 0 && groupRefuses(r.out_no[0], listed(r.out_no), filled)) return false;
    if (r.out_no2[0] > 0 && groupRefuses(r.out_no2[0], listed(r.out_no2), filled)) return false;
    return true;
}

int StageRules::nextParts(const SlotSet& filled) const {
    int best = 0;
    for (int s = 1; s <= partCount(); ++s) {
        if (!hintQualifies(s, filled)) continue;
        // The strict comparison keeps the lower slot on a tie: priorities 5, 2, 2 for slots 1 to 3
        // choose slot 2.
        if (best == 0 || rule(s).yusendo < rule(best).yusendo) best = s;
    }
    return best;
}

bool StageRules::progressValid(std::span<const int> hame_no_arr, std::span<const int> back_arr) const {
    const int n = partCount();
    // Both lists are indexed up to n below, so shorter ones are turned down first; longer ones
    // pass and their extra elements are not looked at.
    if (hame_no_arr.size() < static_cast<std::size_t>(n) + 1 ||
        back_arr.size() < static_cast<std::size_t>(n) + 1) {
        return false;
    }
    if (hame_no_arr[0] != 0) return false;
    SlotSet slotsTaken;
    int placed = 0;
    for (int p = 1; p <= n; ++p) {
        const int s = hame_no_arr[static_cast<std::size_t>(p)];
        if (s == 0) continue;
        if (s < 0 || s > n || slotsTaken.contains(s) || !mayTry(p, s)) return false;
        slotsTaken.insert(s);
        ++placed;
    }
    const int count = back_arr[0];
    // Equal counts, together with the loop below accepting only distinct placed parts, prove that
    // the stack names each placed part once. For three parts, placements {0, 1, 0, 3} go with a
    // stack of {2, 3, 1, 0}.
    if (count != placed) return false;
    SlotSet partsListed;  // a set of part numbers here
    for (int i = 1; i <= n; ++i) {
        const int p = back_arr[static_cast<std::size_t>(i)];
        if (i > count) {
            if (p != 0) return false;
            continue;
        }
        if (p < 1 || p > n || partsListed.contains(p) || hame_no_arr[static_cast<std::size_t>(p)] == 0)
            return false;
        partsListed.insert(p);
    }
    return true;
}
