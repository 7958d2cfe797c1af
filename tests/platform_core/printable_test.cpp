// Text from outside shown in one-line messages: escapes and cuts.
#include "platform/core/Printable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Printable, EscapesControlBytesAndBytesThatAreNotUtf8) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"plain text/with:marks", "plain text/with:marks"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[31mred\x07\x7f", "\\x1b[31mred\\x07\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xa7",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xa7"},  // UTF-8 kept
        {"\xc2\x9b"
         "1m",
         "\\xc2\\x9b1m"},                              // a C1 control (CSI)
        {"\xff\xfe", "\\xff\\xfe"},                    // never UTF-8
        {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
        {"cut \xe2\x82", "cut \\xe2\\x82"},            // a sequence cut short
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeControls(c.in), c.out) << c.in;
        EXPECT_EQ(printableToken(c.in), c.out) << c.in;
    }
}

TEST(Printable, CutsATokenAfterEightyCharacters) {
    const std::string eighty(80, 'a');
    EXPECT_EQ(printableToken(eighty), eighty);
    EXPECT_EQ(printableToken(eighty + "b"), eighty + "...");
    EXPECT_EQ(printableToken(std::string(1 << 20, 'x')), std::string(80, 'x') + "...");
    // An escape or a UTF-8 sequence is one character.
    std::string euros;
    for (int i = 0; i < 81; ++i) euros += "\xe2\x82\xac";
    EXPECT_EQ(printableToken(euros), euros.substr(0, 240) + "...");
    EXPECT_EQ(printableToken(std::string(81, '\n')), [] {
        std::string s;
        for (int i = 0; i < 80; ++i) s += "\\n";
        return s + "...";
    }());
    // In a whole message, every word is a token of its own.
    EXPECT_EQ(printableMessage("cannot write '" + std::string(100, 'p') + "' now\n"),
              "cannot write '" + std::string(79, 'p') + "... now\\n");
    EXPECT_EQ(escapeControls(std::string(1000, 'q')), std::string(1000, 'q'));
}

}  // namespace
}  // namespace platform
