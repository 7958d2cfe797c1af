/*
 * Keeps a 3x3 table of which hand the player shows after which, and picks the answer to the next
 * one from it. data_reload fills the table from the save record, getJanken reads the row of the
 * previous hand and then counts the new one, and jankenShohai judges the turn and writes the table
 * back. The record is looked up through record_ at each use, so it may be absent.
 */
#include "app/Pro.h"

#include <cmath>
#include <string>
#include <utility>

#include "app/Main.h"
#include "app/MyUtil.h"
#include "save/MyFileObject.h"

Pro::Pro(Main* main_) : main(main_) {
    if (main) displayDifferHeight = main->displaynHeight - Main::stageHeight;
    record_ = [main_]() -> platform::Value* { return main_ && main_->so ? &main_->so->data : nullptr; };
}

Pro::Pro(RecordSource record, double differHeight)
    : main(nullptr), displayDifferHeight(differHeight), record_(std::move(record)) {}

void Pro::data_reload() {
    Table table{};
    const platform::Value* record = record_ ? record_() : nullptr;
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            double v = record ? (*record)["janken_gakusyu"][r][c].toNumber() : 0;
            if (std::isnan(v)) v = 0;
            table[r][c] = v;
            // A loaded table shortens the random phase: with five filled cells, the next turn is
            // already the sixth.
            if (v > 0) ++counter;
        }
    }
    twoDMemory = table;
}

int Pro::getJanken(int hand) {
    myJanken = hand;
    if (hand < 0 || hand > 2) return -1;
    ++counter;
    if (!twoDMemory) twoDMemory = Table{};
    auto& memory = *twoDMemory;
    if (counter < 6) {
        janken_ai = MyUtil::xGetRandom(0, 2);
    } else {
        const auto& row = memory[static_cast<std::size_t>(previous)];
        prediction = 0;
        // Strict comparisons let the lower hand win a tie, so an empty row predicts 0.
        if (row[1] > row[0]) prediction = 1;
        if (row[2] > row[static_cast<std::size_t>(prediction)]) prediction = 2;
        // The hand before the predicted one beats it: scissors, 1, gives (1 + 2) % 3 = 0, rock.
        janken_ai = (prediction + 2) % 3;
    }
    // Counted after the answer is chosen, so the current hand cannot influence it.
    memory[static_cast<std::size_t>(previous)][static_cast<std::size_t>(hand)] += 1;
    previous = hand;
    return janken_ai;
}

platform::Value Pro::jankenShohai(int player, int cpu) {
    platform::Value result = platform::Value::array();
    if (player < 0 || player > 2) {
        result.set(1, "ERROR:エラーが発生しました");
        result.set(2, -1);
    } else if (cpu >= 0 && cpu <= 2) {
        std::string text = std::string(kHands[player]) + " vs " + kHands[cpu] + " ";
        int outcome;
        if (player == cpu) {
            text += "あいこです";
            outcome = 1;
        } else if ((cpu - player + 3) % 3 == 1) {
            text += "プレイヤーの勝ちです";
            outcome = 2;
        } else {
            text += "CPUの勝ちです";
            outcome = 0;
        }
        result.set(1, text);
        result.set(2, outcome);
    }
    if (platform::Value* record = record_ ? record_() : nullptr) {
        const Table table = twoDMemory.value_or(Table{});
        platform::Value copy = platform::Value::array();
        for (const auto& row : table) {
            platform::Value r = platform::Value::array();
            for (double v : row) r.push(v);
            copy.push(std::move(r));
        }
        record->set("janken_gakusyu", std::move(copy));
    }
    return result;
}
