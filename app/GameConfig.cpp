#include "app/GameConfig.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string_view trim(std::string_view s) {
    const char* blanks = " \t\r";
    auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

bool validKey(std::string_view key) {
    if (key.empty()) return false;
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
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return (exe.parent_path() / "config" / "tinkerhaus.conf").string();
    return "config/tinkerhaus.conf";
}

bool GameConfig::readFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the configuration file '" + path + "'";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

bool GameConfig::parse(std::string_view text, const std::string& sourceName, std::string& error) {
    int lineNo = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNo;
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        auto eq = line.find('=');
        std::string_view key = eq == std::string_view::npos ? line : trim(line.substr(0, eq));
        if (eq == std::string_view::npos || !validKey(key)) {
            error = sourceName + ":" + std::to_string(lineNo) + ": expected KEY = value";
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
    return it == values_.end() ? fallback : it->second;
}

std::vector<std::string> GameConfig::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}
