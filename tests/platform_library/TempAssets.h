#pragma once
// A throw-away assets folder for library tests: files are written relative to it and the folder
// is removed with the object.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tests {

class TempAssets {
  public:
    TempAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "th-library-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        dir_ = made ? made : pattern;
    }
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::string& dir() const { return dir_; }
    std::string path(const std::string& relative) const { return dir_ + "/" + relative; }

    void write(const std::string& relative, const std::string& text) const {
        auto p = std::filesystem::path(path(relative));
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

  private:
    std::string dir_;
};

}  // namespace tests
