#pragma once
// The settings of one build: the maker server's host and the keys, tokens, ids and secrets of the
// outside services. Read from a configuration file (config/tinkerhaus.conf holds placeholders of the
// right forms; real values are supplied outside the source tree with --config), then overridden from
// the command line. Values are never logged: messages name the key only.
//
// File format: one "KEY = value" per line; blank lines and lines whose first non-blank character is
// '#' are ignored; blanks around the key and the value are dropped. A key given twice in one file
// is an error naming both lines; a later file or set() replaces the value of a key that is already
// there.
#include <map>
#include <string>
#include <string_view>
#include <vector>

class GameConfig {
  public:
    // config/tinkerhaus.conf of the source tree when it exists, else beside the executable.
    static std::string defaultPath();

    // Adds the settings of a file; false with a message (file and line, never a value) when the file
    // cannot be read (a folder included), a line is malformed or repeats a key. Lines before the
    // refused one are kept.
    bool readFile(const std::string& path, std::string& error);
    bool parse(std::string_view text, const std::string& sourceName, std::string& error);

    void set(const std::string& key, std::string value);
    bool has(const std::string& key) const;
    // The value, or `fallback` when the key is not set.
    std::string get(const std::string& key, const std::string& fallback = "") const;
    std::vector<std::string> keys() const;

  private:
    std::map<std::string, std::string, std::less<>> values_;
};
