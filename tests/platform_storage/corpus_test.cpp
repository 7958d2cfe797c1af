// Replays the seed corpus of the fuzz targets (tests/platform_storage/corpus) through the value
// decoder and the JSON reader. Files named "bad-*" must be refused by the reader of their folder,
// the others must be read completely; every file goes through both readers without crashing, and
// whatever either accepts must survive being written and read again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/storage/Json.h"
#include "platform/storage/ValueCodec.h"

namespace platform {
namespace {

namespace stdfs = std::filesystem;
using Bytes = ValueCodec::Bytes;

Bytes readAll(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decodes values one after another; true when the whole input was read without an error.
bool replayCodec(const Bytes& input) {
    std::size_t offset = 0;
    while (offset < input.size()) {
        auto v = ValueCodec::decode(input, offset);
        if (!v) {
            EXPECT_TRUE(v.error() == StorageError::EndOfFile || v.error() == StorageError::Format);
            return false;
        }
        auto again = ValueCodec::encode(v.value());
        EXPECT_TRUE(again);
        if (!again) return false;
        EXPECT_EQ(ValueCodec::decodeWhole(again.value()).value(), v.value());
    }
    return true;
}

bool replayJson(const Bytes& input) {
    std::string error;
    auto v = parseJson(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), &error);
    if (!v) {
        EXPECT_FALSE(error.empty());
        return false;
    }
    const std::string text = toJson(*v);
    auto again = parseJson(text);
    EXPECT_TRUE(again) << text;
    if (again) {
        EXPECT_EQ(toJson(*again), text);
    }
    EXPECT_TRUE(ValueCodec::encode(*v));  // whatever JSON gives, the codec can store
    return true;
}

TEST(Corpus, ReplaysThroughDecoderAndJsonReader) {
    const stdfs::path root = stdfs::path(TH_SOURCE_DIR) / "tests" / "platform_storage" / "corpus";
    int files = 0;
    for (const char* folder : {"codec", "json"}) {
        for (const auto& entry : stdfs::directory_iterator(root / folder)) {
            SCOPED_TRACE(entry.path().string());
            const Bytes input = readAll(entry.path());
            const bool bad = entry.path().filename().string().rfind("bad-", 0) == 0;
            const bool codecOk = replayCodec(input);
            const bool jsonOk = replayJson(input);
            EXPECT_NE(std::string(folder) == "codec" ? codecOk : jsonOk, bad);
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace platform
