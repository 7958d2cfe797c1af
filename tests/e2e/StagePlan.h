#pragma once
// What a player knows of the shipped content, read from the tables themselves (not through the
// game): the sixty stages with their part counts and key kinds, and each stage's slot rules. And
// the planning of an assembly order with those rules: which part can go into which slot now, whether
// a state can still be completed, the hint's order, a seeded random order among those that can still
// be completed, and a placement that walks into a dead end.
#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "play/SlotSet.h"
#include "play/StageRules.h"
#include "play/TextTable.h"

namespace e2e {

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One row of the stage table.
struct StageInfo {
    int world = 0, stage = 0;
    int number = 0;  // (world - 1) * 5 + stage
    std::string name;
    int difficulty = 0;
    int parts = 0;
    int unlockKind = 0;  // the key kind spent to unlock it
    int earnKind = 0;    // the key kind its first clear earns
};

// The sixty stages in table order (room by room), read from the English stage table.
inline std::vector<StageInfo> stageTable() {
    const TextTable table = TextTable::parse(readText(TH_SOURCE_DIR "/textfile/stage_en.txt"));
    std::vector<StageInfo> out;
    for (std::size_t i = 1; i < table.rows().size(); ++i) {
        const auto& c = table.rows()[i].cells;
        if (c.size() < 9) continue;
        StageInfo s;
        if (std::sscanf(c[0].c_str(), "%d_%d", &s.world, &s.stage) != 2) continue;
        s.number = (s.world - 1) * 5 + s.stage;
        s.name = c[1];
        s.difficulty = std::stoi(c[3]);
        s.parts = std::stoi(c[6]);
        s.unlockKind = std::stoi(c[7]);
        s.earnKind = std::stoi(c[8]);
        out.push_back(s);
    }
    return out;
}

inline const StageInfo& stageInfo(int world, int stage) {
    static const std::vector<StageInfo> table = stageTable();
    for (const auto& s : table)
        if (s.world == world && s.stage == stage) return s;
    static const StageInfo none;
    return none;
}

// The keys held when stages are unlocked and cleared in table order: one of each kind at the start;
// an unlock spends one of the stage's unlock kind when one is held (else a key-free video unlocks
// it); a first clear adds one of the earned kind.
struct KeyBook {
    std::array<int, 4> keys{0, 1, 1, 1};
    int videos = 0;
    // True when a key was spent.
    bool unlock(const StageInfo& s) {
        if (keys[std::size_t(s.unlockKind)] > 0) {
            --keys[std::size_t(s.unlockKind)];
            return true;
        }
        ++videos;
        return false;
    }
    void clear(const StageInfo& s) { ++keys[std::size_t(s.earnKind)]; }
};

// The slot rules of a stage, from its room's part-rule table.
inline StageRules stageRules(int world, int stage) {
    const TextTable table =
        TextTable::parse(readText(TH_SOURCE_DIR "/textfile/rinsetu_" + std::to_string(world) + ".txt"));
    return StageRules::fromTable(table, world, stage, stageInfo(world, stage).parts);
}

// One placement: part `part` into slot `slot`.
struct Move {
    int part = 0;
    int slot = 0;
    bool operator==(const Move&) const = default;
};

class StagePlan {
  public:
    explicit StagePlan(StageRules rules)
        : rules_(std::move(rules)), hame_(std::size_t(rules_.partCount()) + 1, 0) {}

    const StageRules& rules() const { return rules_; }
    int parts() const { return rules_.partCount(); }
    // Part p: the slot it fills, 0 while in the tray.
    const std::vector<int>& hame() const { return hame_; }
    // The parts in the order they were placed (the undo order).
    const std::vector<int>& order() const { return order_; }
    SlotSet filled() const { return SlotSet::fromHameNoArr(hame_); }
    bool complete() const { return int(order_.size()) == parts(); }

    // Part P can go into slot S now and stay there: P lies in the tray, S is empty and P may fill it,
    // S rests on what it needs and no refusal group of S refuses.
    bool fits(Move m) const { return fits(m, hame_, filled()); }
    std::vector<Move> moves() const { return moves(hame_, filled()); }

    // Whether every remaining part can still be placed from here (a bounded search; false when the
    // bound runs out, which the shipped stages never reach).
    bool completable() const {
        failed_.clear();
        long budget = kSearchBudget;
        auto hame = hame_;
        return search(hame, budget);
    }

    // The slot the hint marks now and the part a player drags there (the slot's own part when it is
    // in the tray, else the lowest one that may fill it); no slot: {0, 0}.
    Move hintMove() const { return hintMove(hame_, filled()); }

    // A placement chosen at random among those after which the stage can still be completed.
    std::optional<Move> randomMove(std::mt19937& random) const {
        std::vector<Move> good;
        for (const Move& m : moves()) {
            StagePlan next = *this;
            next.apply(m);
            if (next.completable()) good.push_back(m);
        }
        if (good.empty()) return std::nullopt;
        return good[std::uniform_int_distribution<std::size_t>(0, good.size() - 1)(random)];
    }

    // The rest of the stage placed at random, each placement chosen among those after which the
    // stage can still be completed; empty when nothing can be placed.
    std::vector<Move> randomCompletion(std::mt19937& random) const {
        StagePlan next = *this;
        std::vector<Move> out;
        while (!next.complete()) {
            auto m = next.randomMove(random);
            if (!m) return {};
            next.apply(*m);
            out.push_back(*m);
        }
        return out;
    }
    // The hint's placements from here to the end.
    std::vector<Move> hintCompletion() const {
        StagePlan next = *this;
        std::vector<Move> out;
        while (!next.complete()) {
            const Move m = next.hintMove();
            if (m.part == 0) return {};
            next.apply(m);
            out.push_back(m);
        }
        return out;
    }
    // Whether more than one placement order leads from here to the end.
    bool severalOrders() const {
        StagePlan next = *this;
        while (!next.complete()) {
            int good = 0;
            for (const Move& m : next.moves()) {
                StagePlan after = next;
                after.apply(m);
                if (after.completable() && ++good > 1) return true;
            }
            if (good == 0) return false;
            next.apply(next.hintMove());
        }
        return false;
    }

    // A placement that fits now but leaves some empty slot refused for good: the play scene's
    // warning shows on its arrival. The lowest such part and slot.
    std::optional<Move> deadEndMove() const {
        for (const Move& m : moves()) {
            StagePlan next = *this;
            next.apply(m);
            if (rules_.blockedSlotAfter(m.slot, next.filled()) != 0) return m;
        }
        return std::nullopt;
    }
    // The empty slot the warning is about (0 for none).
    int blockedSlot() const { return rules_.blockedSlot(filled()); }

    void apply(Move m) {
        hame_[std::size_t(m.part)] = m.slot;
        order_.push_back(m.part);
    }
    void undo() {
        if (order_.empty()) return;
        hame_[std::size_t(order_.back())] = 0;
        order_.pop_back();
    }

  private:
    static constexpr long kSearchBudget = 200000;

    bool fits(Move m, const std::vector<int>& hame, const SlotSet& filled) const {
        if (m.part < 1 || m.part > parts() || hame[std::size_t(m.part)] != 0) return false;
        if (filled.contains(m.slot) || !rules_.mayTry(m.part, m.slot)) return false;
        return rules_.dropAdjacencyHolds(m.slot, filled) && !rules_.dropRefuses(m.slot, filled);
    }
    std::vector<Move> moves(const std::vector<int>& hame, const SlotSet& filled) const {
        std::vector<Move> out;
        for (int p = 1; p <= parts(); ++p)
            for (int s = 1; s <= parts(); ++s)
                if (fits({p, s}, hame, filled)) out.push_back({p, s});
        return out;
    }
    Move hintMove(const std::vector<int>& hame, const SlotSet& filled) const {
        const int slot = rules_.nextParts(filled);
        if (slot == 0) return {};
        if (hame[std::size_t(slot)] == 0) return {slot, slot};
        for (int p = 1; p <= parts(); ++p)
            if (hame[std::size_t(p)] == 0 && rules_.mayTry(p, slot)) return {p, slot};
        return {0, slot};
    }

    // A state is dead when some empty slot is refused (refusals only grow) or no part in the tray
    // may fill it.
    bool dead(const std::vector<int>& hame, const SlotSet& filled) const {
        for (int s = 1; s <= parts(); ++s) {
            if (filled.contains(s)) continue;
            if (rules_.dropRefuses(s, filled)) return true;
            bool anyPart = false;
            for (int p = 1; p <= parts() && !anyPart; ++p)
                anyPart = hame[std::size_t(p)] == 0 && rules_.mayTry(p, s);
            if (!anyPart) return true;
        }
        return false;
    }
    bool search(std::vector<int>& hame, long& budget) const {
        const SlotSet filled = SlotSet::fromHameNoArr(hame);
        if (filled.size() == parts()) return true;
        if (--budget < 0 || dead(hame, filled)) return false;
        const std::string key(hame.begin(), hame.end());
        if (failed_.count(key)) return false;
        std::vector<Move> next = moves(hame, filled);
        // The hint's choice first: the shipped rules are made so that it leads through.
        const Move hint = hintMove(hame, filled);
        std::stable_partition(next.begin(), next.end(), [&](const Move& m) { return m == hint; });
        for (const Move& m : next) {
            hame[std::size_t(m.part)] = m.slot;
            const bool ok = search(hame, budget);
            hame[std::size_t(m.part)] = 0;
            if (ok) return true;
            if (budget < 0) return false;
        }
        failed_.insert(key);
        return false;
    }
    StageRules rules_;
    std::vector<int> hame_;
    std::vector<int> order_;
    mutable std::unordered_set<std::string> failed_;  // states known to be dead (one char a part)
};

}  // namespace e2e
