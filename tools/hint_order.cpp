// hint_order: the build order a generator writes into a room's part-rule table as the hint
// priorities (column 31), read through the game's own slot rules:
//
//     hint_order FILE W S N      prints the N slots of stage W_S in build order, one line
//
// The order takes, again and again, the lowest-numbered slot that can be filled now (its adjacency
// holds and neither refusal group refuses) and that no empty slot's refusal group lists (that slot
// has to come first, or it would be closed off). The priorities already in the table play no part.
// Exit status 0 when every slot found its place, 1 when the rules leave no order (the slots placed
// so far are printed), 2 on a usage error or an unreadable table.
#include <array>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "play/SlotSet.h"
#include "play/StageRules.h"
#include "play/TextTable.h"

namespace {

bool listed(const std::array<int, 6>& group, int slot) {
    for (std::size_t i = 1; i < group.size(); ++i)
        if (group[i] == slot) return true;
    return false;
}

bool fillable(const StageRules& rules, int k, const SlotSet& filled) {
    return !filled.contains(k) && rules.dropAdjacencyHolds(k, filled) && !rules.dropRefuses(k, filled);
}

// Whether an empty slot's refusal group lists k.
bool heldBack(const StageRules& rules, int k, const SlotSet& filled) {
    for (int j = 1; j <= rules.partCount(); ++j) {
        if (filled.contains(j)) continue;
        const SlotRule& r = rules.rule(j);
        if ((r.out_no[0] > 0 && listed(r.out_no, k)) || (r.out_no2[0] > 0 && listed(r.out_no2, k)))
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: hint_order FILE W S N\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "hint_order: cannot read " << argv[1] << "\n";
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const int w = TextTable::toInt(argv[2]), s = TextTable::toInt(argv[3]), n = TextTable::toInt(argv[4]);
    if (n < 1) {
        std::cerr << "usage: hint_order FILE W S N\n";
        return 2;
    }
    const StageRules rules = StageRules::fromTable(TextTable::parse(text.str()), w, s, n);
    SlotSet filled;
    std::vector<int> order;
    while (static_cast<int>(order.size()) < n) {
        int next = 0;
        for (int k = 1; k <= n && next == 0; ++k)
            if (fillable(rules, k, filled) && !heldBack(rules, k, filled)) next = k;
        if (next == 0) break;
        order.push_back(next);
        filled.insert(next);
    }
    for (std::size_t i = 0; i < order.size(); ++i) std::cout << (i ? " " : "") << order[i];
    std::cout << "\n";
    return static_cast<int>(order.size()) == n ? 0 : 1;
}
