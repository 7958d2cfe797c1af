#include "play/TextTable.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool isTrimmed(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isTrimmed(s.front())) s.remove_prefix(1);
    while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
    return s;
}

// CR LF and LF become CR, so that the text splits on CR alone.
std::string normaliseLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out.push_back('\r');
            ++i;
        } else if (c == '\n') {
            out.push_back('\r');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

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
    const std::string normal = normaliseLineEnds(text);
    const std::vector<std::string_view> lines = split(trim(normal), '\r');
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
        row = &rows_[0];
    }
    if (column < 0 || static_cast<std::size_t>(column) >= row->cells.size()) return {};
    return row->cells[static_cast<std::size_t>(column)];
}

std::string TextTable::ruleKey(int world, int stage, int part) {
    return std::to_string(world) + "_" + std::to_string(stage) + "_" + std::to_string(part);
}

int TextTable::toInt(std::string_view cell) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!cell.empty() && isSpace(cell.front())) cell.remove_prefix(1);
    while (!cell.empty() && isSpace(cell.back())) cell.remove_suffix(1);
    if (cell.empty()) return 0;
    const std::string text(cell);
    double value = 0;
    char* end = nullptr;
    errno = 0;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) {
        value = static_cast<double>(std::strtoull(text.c_str() + 2, &end, 16));
    } else {
        value = std::strtod(text.c_str(), &end);
    }
    if (end != text.c_str() + text.size() || (hex && end == text.c_str() + 2)) return 0;
    if (!std::isfinite(value)) return 0;
    // Wrap to 32 bits as the platform's integer conversion does.
    const double truncated = std::trunc(value);
    const double wrapped = std::fmod(truncated, 4294967296.0);
    const auto bits =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped < 0 ? wrapped + 4294967296.0 : wrapped));
    return static_cast<std::int32_t>(bits);
}
