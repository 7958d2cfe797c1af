/*
 * Collects settings from files and direct calls into one sorted map. readFile loads a whole file
 * and hands it to parse, which stores each accepted line through set straight away, so the order
 * of the calls decides which value wins.
 */
#include "app/GameConfig.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Printable.h"

namespace {

// Returns a view into the argument, not a copy. Dropping '\r' lets files with Windows line ends
// parse the same.
std::string_view trim(std::string_view s) {
    const char* blanks = " \t\r";
    auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

bool validKey(std::string_view key) {
    if (key.empty()) return false;
    // The cast matters: isalnum is undefined for negative char values.
    for (char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-')) return false;
    return true;
}

}  // namespace

std::string GameConfig::defaultPath() {
    namespace fs = std::filesystem;
    std::error_code ec;
#ifdef TH_SOURCE_DIR
    std::string source = std::string(TH_SOURCE_DIR) + "/config/tinkerhaus.conf";
    if (fs::is_regular_file(source, ec)) return source;
#endif
    // The error_code overloads report failure without throwing. The paths returned from here on
    // are not checked for existence, so a missing file shows up in readFile.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return (exe.parent_path() / "config" / "tinkerhaus.conf").string();
    return "config/tinkerhaus.conf";
}

bool GameConfig::readFile(const std::string& path, std::string& error) {
    std::error_code ec;
    // Tested first because opening a folder as a stream can succeed on Linux and fail only on
    // reading.
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read the configuration file '" + platform::printableToken(path) + "': it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // An empty file passes: inserting nothing sets the fail bit on text, not on in, and parse
    // accepts empty text.
    if (!in || in.bad()) {
        error = "cannot read the configuration file '" + platform::printableToken(path) + "'";
        return false;
    }
    return parse(text.str(), path, error);
}

bool GameConfig::parse(std::string_view text, const std::string& sourceName, std::string& error) {
    const std::string where = platform::escapeControls(sourceName) + ":";
    std::map<std::string, int, std::less<>> firstLine;  // keys of this text and where they were set
    int lineNo = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNo;
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        // Only the first '=' splits, so "A = b=c" gives A the value "b=c". A '#' after the value
        // is part of it, and "A =" stores an empty value.
        auto eq = line.find('=');
        std::string_view key = eq == std::string_view::npos ? line : trim(line.substr(0, eq));
        if (eq == std::string_view::npos || !validKey(key)) {
            error = where + std::to_string(lineNo) + ": expected KEY = value";
            return false;
        }
        // For a repeated key emplace leaves the old entry and returns it, which supplies the first
        // line's number. The map is local to the call, so keys from earlier sources do not count
        // as repeats.
        auto [seen, fresh] = firstLine.emplace(std::string(key), lineNo);
        if (!fresh) {
            error = where + std::to_string(lineNo) + ": '" + platform::printableToken(key) +
                    "' is set again (first on line " + std::to_string(seen->second) + ")";
            return false;
        }
        set(std::string(key), std::string(trim(line.substr(eq + 1))));
    }
    return true;
}

void GameConfig::set(const std::string& key, std::string value) {
    values_[key] = std::move(value);
}

bool GameConfig::has(const std::string& key) const {
    return values_.find(key) != values_.end();
}

std::string GameConfig::get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    // A key set to an empty value returns that empty value, not the fallback.
    return it == values_.end() ? fallback : it->second;
}

std::vector<std::string> GameConfig::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}
