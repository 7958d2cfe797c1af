#pragma once

#include <bitset>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

// The set of filled outline slots of one stage. Slot numbers outside 1..kMaxSlot are never members:
// inserting one does nothing and asking for one answers false, so a rule cell naming a slot that no
// stage has can never be satisfied.
class SlotSet {
  public:
    static constexpr int kMaxSlot = 127;

    SlotSet() = default;

    // The slots filled by the placement list of the play scene: element p (p >= 1) is the slot part p
    // fills, 0 while it lies in the tray; element 0 is ignored.
    static SlotSet fromHameNoArr(std::span<const int> hame_no_arr);

    bool contains(int slot) const { return inRange(slot) && bits_.test(static_cast<std::size_t>(slot)); }
    void insert(int slot);
    void erase(int slot);
    bool empty() const { return bits_.none(); }
    int size() const { return static_cast<int>(bits_.count()); }
    std::vector<int> slots() const;

    bool operator==(const SlotSet& other) const = default;
    std::size_t hash() const { return std::hash<std::bitset<kMaxSlot + 1>>{}(bits_); }

  private:
    static bool inRange(int slot) { return slot >= 1 && slot <= kMaxSlot; }
    std::bitset<kMaxSlot + 1> bits_;
};

template <>
struct std::hash<SlotSet> {
    std::size_t operator()(const SlotSet& s) const noexcept { return s.hash(); }
};
