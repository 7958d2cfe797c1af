#pragma once
// The build order of a stage for scripted runs: its parts by the hint priority of its part-rule
// table (column 31), lower part numbers first on equal priority.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

inline std::vector<int> buildOrder(int w, int s) {
    std::ifstream in(std::string(TH_SOURCE_DIR) + "/textfile/rinsetu_" + std::to_string(w) + ".txt");
    std::string line;
    std::vector<std::pair<int, int>> rows;
    const std::string key = std::to_string(w) + "_" + std::to_string(s) + "_";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream cs(line);
        for (std::string c; std::getline(cs, c, '\t');) cells.push_back(c);
        rows.push_back({std::stoi(cells.at(31)), std::stoi(line.substr(key.size()))});
    }
    std::sort(rows.begin(), rows.end());
    std::vector<int> order;
    for (const auto& r : rows) order.push_back(r.second);
    return order;
}
