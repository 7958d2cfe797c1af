/*
 * Parses tab-separated text into rows and an index from first cell to row number. Lines are read
 * in order until the first empty one, which ends the table; later lines with content are only
 * counted. Odd spots such as blank lines and empty cells are recorded in the table and do not stop
 * the parse. Lookups then go through find, either directly or by way of cell, which adds a
 * fallback row.
 */
#include "play/TextTable.h"

#include "app/TextLoader.h"
#include "platform/storage/Value.h"

namespace {

bool isTrimmed(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// Tabs are left in place, so empty cells at either end of a line survive until the split.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isTrimmed(s.front())) s.remove_prefix(1);
    while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
    return s;
}

// Text with n separators gives n + 1 pieces, and empty text gives one empty piece. The pieces are
// views, so the source text must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

TextTable TextTable::parse(std::string_view text) {
    TextTable table;
    // The game's loader form: line ends made CR, the whole text trimmed.
    const std::string normal = TextLoader::normalise(std::string(text));
    const std::vector<std::string_view> lines = split(normal, '\r');
    bool ended = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        if (ended) {
            if (!trim(lines[i]).empty()) ++table.ignoredLines_;
            continue;
        }
        if (lines[i].empty()) {
            // An empty text yields a single empty line; that is an empty table, not a blank line.
            if (lines.size() > 1) table.blankLine_ = lineNo;
            ended = true;
            continue;
        }
        Row row;
        row.line = lineNo;
        const std::vector<std::string_view> pieces = split(trim(lines[i]), '\t');
        // Trailing empty pieces are dropped, then cells are copied up to the first gap. The pieces
        // a, b, empty, c, empty give a piece count of 4, firstEmptyCell 2 and the cells a and b.
        std::size_t last = pieces.size();
        while (last > 0 && pieces[last - 1].empty()) --last;
        row.pieces = static_cast<int>(last);
        for (std::size_t c = 0; c < last; ++c) {
            if (pieces[c].empty()) {
                row.firstEmptyCell = static_cast<int>(c);
                break;
            }
            row.cells.emplace_back(pieces[c]);
        }
        // The first row is kept out of the index, so its key is not found. try_emplace keeps the
        // earliest row of a repeated key, and the size before the push is the new row's position.
        if (!table.rows_.empty() && !row.cells.empty()) {
            table.index_.try_emplace(row.cells[0], table.rows_.size());
        }
        table.rows_.push_back(std::move(row));
    }
    return table;
}

const TextTable::Row* TextTable::find(std::string_view key) const {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &rows_[it->second];
}

std::string TextTable::cell(std::string_view key, int column) const {
    const Row* row = find(key);
    if (row == nullptr) {
        if (rows_.empty()) return {};
        // An unknown key reads from the first row, not as empty; callers that must notice a
        // missing row use find, as StageRules::fromTable does.
        row = &rows_[0];
    }
    if (column < 0 || static_cast<std::size_t>(column) >= row->cells.size()) return {};
    return row->cells[static_cast<std::size_t>(column)];
}

std::string TextTable::ruleKey(int world, int stage, int part) {
    return std::to_string(world) + "_" + std::to_string(stage) + "_" + std::to_string(part);
}

int TextTable::toInt(std::string_view cell) {
    return platform::Value(cell).toInt();
}
