// Loading and parsing the fourteen text tables and reading every cell once: the stage table's
// fifteen columns of every stage, and the thirty-two columns of every part of every stage of the
// twelve rule tables. The files come from textfile/ in the source tree; a table that is not there
// yet is stood in for by one of the same shape (same part counts, 32 cells a row), so the figure
// always covers the whole content. Reports the median per load in milliseconds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/LanguageManager.h"
#include "app/MyUtil.h"
#include "app/Tables.h"
#include "app/TextLoader.h"
#include "app/TextManager.h"
#include "platform/app/Runtime.h"
#include "platform/storage/Value.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A rule table of the shipped shape for a world whose file is not there yet.
std::string standInRules(int world, const MyUtil::Rows& stages) {
    std::string text = "番号\tパーツ名";
    for (int c = 2; c < 32; ++c) text += "\tc" + std::to_string(c);
    text += "\r\n" + std::to_string(world) + "_0_1\troom";
    for (int c = 2; c < 32; ++c) text += "\t0";
    for (int s = 1; s <= 5; ++s) {
        int parts = 20;
        for (const auto& row : stages)
            if (!row.empty() && row[0] == std::to_string(world) + "_" + std::to_string(s) && row.size() > 6)
                parts = platform::Value(row[6]).toInt();
        for (int p = 1; p <= parts; ++p) {
            text +=
                "\r\n" + std::to_string(world) + "_" + std::to_string(s) + "_" + std::to_string(p) + "\tpart";
            for (int c = 2; c < 32; ++c) text += "\t" + std::to_string(c == 31 ? p : (c * p) % 7);
        }
    }
    return text + "\r\n";
}

// A temporary application folder holding all fourteen tables.
class Content {
  public:
    Content() {
        std::string pattern = (fs::temp_directory_path() / "th-tables-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        fs::create_directories(fs::path(dir_) / "textfile");
        const fs::path shipped = fs::path(TH_SOURCE_DIR) / "textfile";
        for (const char* name : {"stage.txt", "stage_en.txt"}) {
            std::string text = readFile(shipped / name);
            if (text.empty()) text = "ステージ番号\t名前\r\n";
            std::ofstream(fs::path(dir_) / "textfile" / name, std::ios::binary) << text;
        }
        const auto stages = MyUtil::textFieldToArrayArray(
            TextLoader::normalise(readFile(shipped / "stage_en.txt")), "\t", 0, 0);
        for (int w = 1; w <= 12; ++w) {
            const std::string name = "rinsetu_" + std::to_string(w) + ".txt";
            std::string text = readFile(shipped / name);
            if (text.empty()) {
                text = standInRules(w, stages);
                ++standIns;
            }
            std::ofstream(fs::path(dir_) / "textfile" / name, std::ios::binary) << text;
        }
    }
    ~Content() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& dir() const { return dir_; }
    int standIns = 0;

  private:
    std::string dir_;
};

void BM_LoadParseAndReadEveryCell(benchmark::State& state) {
    Content content;
    TextLoader::setApplicationFolder(content.dir());
    platform::Runtime runtime(std::make_unique<platform::VirtualClock>());
    auto language = std::make_shared<LanguageManager>("en");
    std::vector<double> times;
    std::size_t cells = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto texts = std::make_shared<TextManager>();
        texts->addFile("stage.txt");
        for (int w = 1; w <= 12; ++w) texts->addFile("rinsetu_" + std::to_string(w) + ".txt");
        texts->addFile("stage_en.txt");
        runtime.serviceOnly();  // the completions, delivered between frames
        Tables tables(texts, language);
        std::size_t bytes = 0;
        cells = 0;
        for (int w = 1; w <= 12; ++w) {
            for (int s = 1; s <= 5; ++s) {
                for (int c = 0; c < 15; ++c, ++cells) bytes += tables.getStageData(w, s, c).size();
                const int parts = platform::Value(tables.getStageData(w, s, 6)).toInt();
                for (int p = 1; p <= parts; ++p)
                    for (int c = 0; c < 32; ++c, ++cells) bytes += tables.getRuleData(w, s, p, c).size();
            }
        }
        benchmark::DoNotOptimize(bytes);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["stand_in_tables"] = content.standIns;
    TextLoader::setApplicationFolder("");
}

BENCHMARK(BM_LoadParseAndReadEveryCell)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
