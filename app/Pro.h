#pragma once
// A rock-paper-scissors learner. The document object makes one at start-up; nothing calls it.
//
// Hands: 0 rock, 1 scissors, 2 paper. The learner counts, for each hand of the player, which hand
// the player showed next, and from its sixth turn answers the follow-up it has seen most often
// with the hand that beats it. Its table is kept in the save record under "janken_gakusyu".
#include <array>
#include <functional>
#include <optional>

#include "platform/storage/Value.h"

class Main;

class Pro {
  public:
    using Table = std::array<std::array<double, 3>, 3>;
    // The save record it reads and writes: null when there is none.
    using RecordSource = std::function<platform::Value*()>;

    // Keeps the document object and reads its save record; displayDifferHeight is how much
    // taller the display is than the design.
    explicit Pro(Main* main);
    Pro(RecordSource record, double displayDifferHeight);

    // Loads twoDMemory from the save record; a missing table or a cell that is not a number reads 0.
    void data_reload();
    // The learner's hand for this turn, or -1 for a player hand outside 0..2.
    int getJanken(int hand);
    // The outcome of a turn: [1] the text, [2] 2 the player wins, 1 a draw, 0 the learner wins;
    // an invalid player hand gives the error text and -1; a valid player hand against an invalid
    // learner hand gives neither entry. The table is then copied into the save record (no flush).
    platform::Value jankenShohai(int player, int cpu);

    Main* main;  // non-owning
    double displayDifferHeight = 0;
    int myJanken = 0;
    int previous = 0;
    int prediction = 0;
    int counter = 0;
    int janken_ai = 0;
    std::optional<Table> twoDMemory;  // absent until data_reload (or the first turn)

    static constexpr const char* kHands[3] = {"グー", "チョキ", "パー"};

  private:
    RecordSource record_;
};
