#pragma once
// The header line of a room's part-rule table (32 tab-separated cells), for tests that write tables.
#include <string>

namespace tests {

inline std::string ruleTableHeader() {
    std::string h = "番号\tパーツ名\t拒否andor";
    for (int i = 0; i < 10; ++i) h += "\t隣接番号";
    for (int i = 0; i < 5; ++i) h += "\t例外";
    h += "\t使いまわし\t拒否andor";
    for (int i = 0; i < 5; ++i) h += "\t拒否";
    h += "\t拒否andor";
    for (int i = 0; i < 5; ++i) h += "\t拒否";
    return h + "\t優先度";
}

}  // namespace tests
