// CRC-32 against its published check values.
#include "platform/storage/Checksum.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

std::uint32_t crcOf(std::string_view text) {
    // The view's length decides what is copied, so a literal's closing zero byte is not summed,
    // and empty text becomes an empty vector.
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return platform::crc32(bytes);
}

TEST(Crc32, MatchesTheCheckValues) {
    EXPECT_EQ(crcOf(""), 0x00000000u);
    EXPECT_EQ(crcOf("123456789"), 0xCBF43926u);
    EXPECT_EQ(crcOf("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

}  // namespace
