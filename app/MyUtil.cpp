/*
 * Provides static helpers that parse text tables, format numbers and times, convert between UTF-8
 * and code points, open web pages and adjust display objects. Table and list parsing share
 * trimView and split, which work on views of the caller's text, so only the pieces that are kept
 * get copied. The openers for the maker server build their address with serverAddress and
 * urlEscape, take host and application data from Main, and end in webOpen, where failures are
 * contained. The only changing state held here is a fallback random source, used when no runtime
 * is current.
 */
#include "app/MyUtil.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/Main.h"
#include "app/StaticStringKey.h"
#include "platform/app/Random.h"
#include "platform/app/Runtime.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/net/UrlOpener.h"
#include "platform/storage/Utf8.h"
#include "platform/storage/Value.h"

namespace {

// A tab does not count, so in a tab-separated text an empty first cell survives the trimming and
// is still seen by split.
bool isTrimmed(char c) {
    return c == ' ' || c == '\n' || c == '\r';
}

// The result points into the caller's text and must not outlive it. A text made only of trimmed
// characters gives an empty view.
std::string_view trimView(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isTrimmed(text[begin])) ++begin;
    while (end > begin && isTrimmed(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Length of the UTF-8 sequence starting at text[i] (1 for a stray byte).
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    auto c = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the length: 0xE3 is 1110 0011, so shifting by 4 leaves
    // 0xE and the length is 3. A continuation byte in lead position matches no pattern and counts
    // as 1.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text counts as one byte, which also keeps the loop
    // below from reading past the end.
    if (i + n > text.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// Splits as the original platform does: an empty separator splits between characters (and gives
// nothing for an empty text); otherwise an empty text gives one empty piece.
template <class Visit>
void split(std::string_view text, std::string_view separator, Visit&& visit) {
    if (separator.empty()) {
        for (std::size_t i = 0; i < text.size();) {
            std::size_t n = sequenceLength(text, i);
            // A visitor that returns false ends the split early; the table parser uses this to
            // stop at an empty piece.
            if (!visit(text.substr(i, n))) return;
            i += n;
        }
        return;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        // The rest after the last separator is a piece too, so "a,b," split on "," gives "a", "b"
        // and an empty piece.
        if (at == std::string_view::npos) {
            visit(text.substr(start));
            return;
        }
        if (!visit(text.substr(start, at - start))) return;
        start = at + separator.size();
    }
}

// 5 becomes "05", while 12 and 100 are written as they are; a negative value gets no padding.
std::string twoDigits(int v) {
    return (v < 10 && v >= 0 ? "0" : "") + std::to_string(v);
}

// Without a current runtime, calls share one static generator, so successive calls continue its
// sequence instead of starting it again.
platform::Random& randomSource() {
    if (auto* runtime = platform::Runtime::current()) return runtime->random();
    static platform::Random fallback;
    return fallback;
}

}  // namespace

MyUtil::Rows MyUtil::textFieldToArrayArray(std::string_view text, std::string_view separator, int rowStart,
                                           int colStart) {
    // The entries before rowStart and colStart are real but empty. With both starts 1, "a,b" CR
    // "c" split on "," gives rows[1] = {"", "a", "b"} and rows[2] = {"", "c"}, so indices in the
    // table count from 1.
    Rows rows(static_cast<std::size_t>(std::max(rowStart, 0)));
    const auto firstCell = static_cast<std::size_t>(std::max(colStart, 0));
    std::string_view all = trimView(text);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find('\r', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        // Tested before the line is trimmed. In a text with CR LF breaks a blank line still holds
        // its LF here, so it yields a row without cells and does not end the table.
        if (line.empty()) break;
        std::vector<std::string> row(firstCell);
        split(trimView(line), separator, [&](std::string_view piece) {
            if (piece.empty()) return false;
            row.emplace_back(piece);
            return true;
        });
        rows.push_back(std::move(row));
        // After the last line start becomes all.size() + 1, which ends the loop; substr would
        // throw for such a position.
        start = end + 1;
    }
    return rows;
}

std::string MyUtil::trim(std::string_view text) {
    return std::string(trimView(text));
}

int MyUtil::xGetRandom(int min, int max) {
    double r = randomSource().next();
    // With r from 0 up to but not including 1, min 1 and max 6, an r of 0.5 gives trunc(3.0) + 1 =
    // 4. The range is computed in double so that max - min cannot overflow an int. Truncating
    // before min is added matters for a negative min: truncating the sum would round towards zero
    // and make 0 come up too often.
    return platform::Value::doubleToInt(std::trunc(r * (static_cast<double>(max) - min + 1)) + min);
}

void MyUtil::webOpen(const std::string& address) {
    platform::guarded("MyUtil.webOpen", [&] { platform::UrlOpener::open(address); });
}

void MyUtil::_review() {
    webOpen("market://details?id=" + StaticStringKey::BUNDLE_ID);
}

platform::Point MyUtil::getGlobalPoint(const platform::DisplayObject& object) {
    return object.localToGlobal({0, 0});
}

std::string MyUtil::Han2Zen(std::string_view text) {
    std::string out;
    // Each digit grows from one byte to three, so this is the largest size the result can have.
    out.reserve(text.size() * 3);
    for (char c : text) {
        // Bytes of multi-byte UTF-8 characters are all 0x80 or above, so they never match a digit
        // and are copied unchanged.
        if (c >= '0' && c <= '9') {
            // U+FF10 + digit, encoded as EF BC 90..99.
            out += "\xEF\xBC";
            out.push_back(static_cast<char>(0x90 + (c - '0')));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool MyUtil::checkJP() {
    auto* runtime = platform::Runtime::current();
    // Without a current runtime the language is unknown and the answer is false.
    return runtime && runtime->device().language == "ja";
}

std::string MyUtil::numberFormat(double n) {
    return numberFormat(platform::Value::numberToString(n));
}

std::string MyUtil::numberFormat(std::string_view text) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::string out;
    out.reserve(text.size() + text.size() / 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (!isDigit(text[i])) continue;
        std::size_t run = 0;
        while (i + 1 + run < text.size() && isDigit(text[i + 1 + run])) ++run;
        // run is the number of digits still to come. In "1234567" it is 6 after the 1 and 3 after
        // the 4, which gives "1,234,567". The test for more than 0 prevents a comma after the last
        // digit, since 0 is a multiple of 3 as well.
        if (run > 0 && run % 3 == 0) out.push_back(',');
    }
    return out;
}

std::shared_ptr<platform::BitmapData> MyUtil::createReSizeBitmapData(const platform::BitmapData& bitmap,
                                                                     double scale) {
    int w = platform::Value::doubleToInt(bitmap.width() * scale);
    int h = platform::Value::doubleToInt(bitmap.height() * scale);
    // A small scale can bring a side down to 0: a 5 x 5 bitmap at 0.1 gives no bitmap, so callers
    // have to handle null.
    if (w <= 0 || h <= 0) return nullptr;
    auto out = std::make_shared<platform::BitmapData>(w, h, true, 0x00000000);
    out->draw(bitmap, platform::Matrix{scale, 0, 0, scale, 0, 0}, nullptr, true);
    return out;
}

std::vector<std::string> MyUtil::textFieldToArray(std::string_view text, std::string_view separator,
                                                  int start) {
    std::string_view all = trimView(text);
    std::vector<std::string> out;
    // The two modes treat empty pieces differently: "a,,b" gives "a", "", "b" with start 0, but
    // with start 1 it gives an empty entry and "a", and the b is dropped.
    if (start == 0) {
        split(all, separator, [&](std::string_view piece) {
            out.emplace_back(piece);
            return true;
        });
        return out;
    }
    out.resize(static_cast<std::size_t>(std::max(start, 0)));
    split(all, separator, [&](std::string_view piece) {
        if (piece.empty()) return false;
        out.emplace_back(piece);
        return true;
    });
    return out;
}

std::string MyUtil::xReplace(std::string_view text, std::string_view find, std::string_view replacement) {
    // An empty find would match at start every time without moving it forward, and the loop below
    // would never end.
    if (find.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(find, start);
        if (at == std::string_view::npos) break;
        out.append(text.substr(start, at - start));
        out.append(replacement);
        // The search goes on behind the match in the source text, so inserted text is not searched
        // again: replacing "aa" by "b" in "aaa" gives "ba".
        start = at + find.size();
    }
    out.append(text.substr(start));
    return out;
}

std::string MyUtil::formatZero(double n, int width) {
    std::string digits = platform::Value::numberToString(std::fabs(n));
    std::string fraction;
    if (auto dot = digits.find('.'); dot != std::string::npos) {
        // The fraction has to be copied before erase cuts the dot and everything after it from
        // digits.
        fraction = digits.substr(dot + 1);
        digits.erase(dot);
    }
    // The 25 zeros are the supply for the padding: 7 with width 3 becomes "007" and 3.5 with width
    // 2 becomes "03.5". A longer integer part loses its leading digits, so 12345 with width 3
    // gives "345".
    std::string padded = std::string(25, '0') + digits;
    std::string cut;
    if (width > 0)
        cut = padded.substr(padded.size() - std::min<std::size_t>(padded.size(), std::size_t(width)));
    return (n < 0 ? "-" : "") + cut + (fraction.empty() ? "" : "." + fraction);
}

std::string MyUtil::numberFormatJP(double n) {
    static const char* const kMarks[] = {"万", "億", "兆", "京", "垓"};
    std::string s = n == 10000000000000000.0 ? "9999999999999999" : platform::Value::numberToString(n);
    int mark = 0;
    // Works from right to left, so an insertion does not shift the positions still to come.
    // 123456789 has 9 characters: the first mark goes in at 5, the second at 1, giving
    // 1億2345万6789. The size is made signed because size() - 4 would wrap around for texts under
    // four characters.
    for (auto at = static_cast<long>(s.size()) - 4; at > 0; at -= 4, ++mark)
        if (mark < 5) s.insert(static_cast<std::size_t>(at), kMarks[mark]);
    return s;
}

void MyUtil::meidoChange(platform::DisplayObject& clip, double v) {
    // Starts from a new transform and takes over only the alpha part, so an earlier tint is
    // replaced and repeated calls do not add up.
    platform::ColorTransform ct;
    ct.alphaMultiplier = clip.colorTransform.alphaMultiplier;
    ct.alphaOffset = clip.colorTransform.alphaOffset;
    if (v < 0) {
        ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 + v;
    } else if (v > 0) {
        ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 - v;
        // The offset makes up for the lower multiplier at full brightness: with v = 0.2 a channel
        // of 255 gives 204 + 51 = 255, while 100 rises to 80 + 51 = 131.
        ct.redOffset = ct.greenOffset = ct.blueOffset = 255 * v;
    }
    clip.colorTransform = ct;
}

std::array<std::string, 3> MyUtil::secToArray(double seconds) {
    // Written as a negated comparison so that NaN also gives zeros.
    if (!(seconds > 0)) return {"00", "00", "00"};
    // Hours are not wrapped into days. 3725 seconds gives "01", "02", "05", and 360000 seconds
    // gives "100" for the hours.
    int h = platform::Value::doubleToInt(std::floor(seconds / 3600));
    int m = platform::Value::doubleToInt(std::floor(std::fmod(seconds, 3600) / 60));
    int s = platform::Value::doubleToInt(std::floor(std::fmod(seconds, 60)));
    return {twoDigits(h), twoDigits(m), twoDigits(s)};
}

std::string MyUtil::serverAddress(const std::string& path) {
    auto* main = Main::getInstance();
    return "http://" + (main ? main->domain : std::string()) + path;
}

void MyUtil::_line(const std::string& text) {
    auto* main = Main::getInstance();
    if (!main) return;
    std::string message =
        main->appName + "\n" + text + "\n" + "アプリ→" + serverAddress("/zw-" + main->appPrefix);
    // The whole message is escaped, with its line breaks and the address inside it, so that it
    // arrives as a single in_msg value.
    webOpen(serverAddress("/api_v1/line_ver2.php?in_msg=" + urlEscape(message)));
}

void MyUtil::_fb(const std::string& text) {
    auto* main = Main::getInstance();
    if (!main) return;
    webOpen(serverAddress("/api_v1/fb.php?app_id=" + std::to_string(main->appID) +
                          "&fb_ins=" + std::to_string(1) + "&in_msg=" + urlEscape(text)));
}

platform::Point MyUtil::localToStage(const platform::DisplayObject& object) {
    platform::Point p{object.x, object.y};
    for (const platform::DisplayObject* up = object.parentRaw();
         up && dynamic_cast<const platform::MovieClip*>(up); up = up->parentRaw()) {
        p.x += up->x;
        p.y += up->y;
    }
    return p;
}

std::u32string MyUtil::toCodePoints(std::string_view text) {
    // Ill-formed input is replaced first, so sequenceLength below meets whole characters and the
    // masks apply to real lead bytes.
    std::string valid = platform::toValidUtf8(text);
    std::u32string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        auto c = static_cast<unsigned char>(valid[i]);
        std::size_t n = sequenceLength(valid, i);
        // Keeps the payload bits of the lead byte; each continuation byte then adds six more. E3
        // 81 82 goes from 0x3 to 0xC1 to 0x3042.
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::string MyUtil::fromCodePoints(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints) {
        // Surrogates and values above 0x10FFFF have no valid UTF-8 form, so they become the
        // replacement character.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string MyUtil::urlEscape(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Where char is signed, a byte from 0x80 up would be negative, and the shift below would
        // index kHex out of range.
        auto c = static_cast<unsigned char>(ch);
        // The kept set is that of JavaScript's encodeURIComponent, so "&", "=" and "/" are escaped
        // and cannot split a query value. A space becomes %20, not "+".
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    std::string_view("-_.!~*'()").find(ch) != std::string_view::npos;
        if (keep) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}
