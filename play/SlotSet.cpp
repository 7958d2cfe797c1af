/*
 * Builds, edits and lists the set, keeping to 1..kMaxSlot before touching a bit, because
 * std::bitset throws beyond its size.
 */
#include "play/SlotSet.h"

SlotSet SlotSet::fromHameNoArr(std::span<const int> hame_no_arr) {
    SlotSet set;
    // A list of {0, 3, 0, 5} gives slots 3 and 5.
    for (std::size_t p = 1; p < hame_no_arr.size(); ++p) {
        if (hame_no_arr[p] > 0) set.insert(hame_no_arr[p]);
    }
    return set;
}

void SlotSet::insert(int slot) {
    if (inRange(slot)) bits_.set(static_cast<std::size_t>(slot));
}

void SlotSet::erase(int slot) {
    if (inRange(slot)) bits_.reset(static_cast<std::size_t>(slot));
}

std::vector<int> SlotSet::slots() const {
    std::vector<int> out;
    for (int k = 1; k <= kMaxSlot; ++k) {
        if (bits_.test(static_cast<std::size_t>(k))) out.push_back(k);
    }
    return out;
}
