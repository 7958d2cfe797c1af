/*
 * Static helpers for money, date and text formatting, pixel filters, clip trees, curve points, the
 * login-day check and picture capture. The money texts all go through money(), which splits a
 * number into digits and a unit index, and differ in rounding and markup. Date helpers read the
 * time through today(), so they follow the runtime's clock when there is one. Trimming and case
 * changes work on code points, which keeps multi-byte characters whole. toru_camera draws a clip
 * into a bitmap, has encodePng compress it in memory and then writes the encoded bytes to the
 * game's files.
 */
#include "app/Sutility.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <regex>

#include "app/Main.h"
#include "platform/app/Clock.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/ValueCodec.h"
#include "save/MyFileObject.h"

namespace {

using platform::Value;

// Prefers the running runtime's clock and falls back to the system clock, so the date helpers also
// work without a runtime.
platform::LocalDate today() {
    if (auto* runtime = platform::Runtime::current()) return runtime->clock().localDate();
    return platform::SystemClock().localDate();
}

std::string str(double v) {
    return Value::numberToString(v);
}

std::string fontTag(const std::string& unit) {
    return " <font color='" + Sutility::_color + "'>" + unit + "</font>";
}

// The parts of a large-number text: the number text, the fraction suffix of a number below 1000
// and the unit index.
struct Money {
    std::string whole;     // the integer part (u == 0), else the whole part before "."
    std::string fraction;  // three digits when u != 0
    std::string suffix;    // "." and up to three fraction characters of a number below 1000
    int u = 0;
};

// Plain lifts a number only when its fraction is 999; Marume lifts any fraction ending in 99 by
// one thousandth.
enum class Rounding { Plain, Marume };

// Splits x into the parts that the money texts join. The unit index is the whole part of log10(x)
// times syousu, and each unit stands for three more decimal digits.
Money money(double x, Rounding rounding) {
    Money m;
    if (x < 1000) {
        std::string text = str(x);
        // Cut, not rounded: 12.3456 gives the suffix ".345". This has to happen before x is scaled
        // below.
        if (auto dot = text.find('.'); dot != std::string::npos) m.suffix = "." + text.substr(dot + 1, 3);
    }
    // A number between 0 and 0.001 would give a negative unit index: it counts as unit 0.
    m.u = std::max(0, Value::doubleToInt(std::log10(x) * Sutility::syousu));
    // Unit u divides by 10^(3u), which sits at index u - 1: with u = 2, 1234567 is divided by 1e6
    // and becomes 1.234567. The min keeps the index inside the 30 entries.
    if (m.u > 0) x /= Sutility::myKeta[static_cast<std::size_t>(std::min(m.u, 30) - 1)];
    if (m.u == 0) {
        m.whole = str(std::trunc(x));
        return m;
    }
    // Drops everything past three decimals: 1.234567 becomes 1234, then 1.234. The text may hold
    // fewer digits, so 1.5 gives "5" and is padded to "500" below.
    std::string text = str(Value::doubleToInt(x * 1000) / 1000.0);
    auto dot = text.find('.');
    m.whole = text.substr(0, dot);
    m.fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    while (m.fraction.size() < 3) m.fraction += "0";
    // Carries into the whole part. 1.999 becomes 2.000, and 999.999 would become 1000, so it turns
    // into 1.000 of the next unit.
    auto raiseWhole = [&m] {
        m.fraction = "000";
        m.whole = str(Value::parseNumber(m.whole) + 1);
        if (m.whole == "1000") {
            m.whole = "1";
            ++m.u;
        }
    };
    if (rounding == Rounding::Plain) {
        if (m.fraction == "999") raiseWhole();
    } else if (m.fraction.substr(1) == "99") {
        int raised = std::atoi(m.fraction.c_str()) + 1;
        if (raised >= 1000) {
            // Unit 25 is "Z"; from there on the carry is skipped and the fraction stays 999, so
            // the text does not move on to a doubled letter.
            if (m.u < 25) raiseWhole();
        } else {
            std::string digits = std::to_string(raised);
            m.fraction = std::string(3 - digits.size(), '0') + digits;
        }
    }
    return m;
}

// Clamps the index, so a unit beyond the table shows its last entry instead of reading outside it.
std::string unitLetter(int u) {
    return Sutility::myTani[static_cast<std::size_t>(
        std::clamp(u, 0, static_cast<int>(Sutility::myTani.size()) - 1))];
}

std::string moneyString(double x, Rounding rounding) {
    // Unit 25 divides by 1e75, so this limit is exactly 999.999Z. Larger numbers all show that
    // same text.
    if (x >= 9.99999e+77) return "999.999" + fontTag("Z");
    Money m = money(x, rounding);
    // A number has either a fraction (u above 0) or possibly a suffix (x below 1000). 12.3456 at
    // unit 0 reads "12" plus ".345", followed by the coloured unit "A".
    std::string number = m.u == 0 ? m.whole : m.whole + "." + m.fraction;
    return number + m.suffix + fontTag(unitLetter(m.u));
}

// Covers ASCII, the Latin-1 letters and the full-width letters, whose two cases all lie 0x20
// apart. 0xD7 is the multiplication sign in the middle of the Latin-1 capitals and must stay
// unchanged.
char32_t toLower(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
    return c;
}

// Mirror of toLower; 0xF7 is the division sign. 0xDF and 0xFF lie outside the range, as their
// capitals are not 0x20 below them.
char32_t toUpper(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
    return c;
}

// Visits the movie clips below container, parents before their children, but not container itself.
// A child that is not a MovieClip is skipped with everything under it, even if it is a container.
template <class Visit>
void walkClips(platform::DisplayObjectContainer& container, Visit&& visit) {
    // The child count is read again on every pass, because a visit may move a clip to another
    // frame and change the tree.
    for (int i = 0; i < container.numChildren(); ++i) {
        auto clip = std::dynamic_pointer_cast<platform::MovieClip>(container.getChildAt(i));
        if (!clip) continue;
        visit(*clip);
        walkClips(*clip, visit);
    }
}

// Cairo calls this once per chunk of PNG output; closure is the byte vector that encodePng passed
// in.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Entry k holds 10^(3(k+1)), from 1e3 up to 1e90.
const std::array<double, 30> Sutility::myKeta = [] {
    std::array<double, 30> keta{};
    for (std::size_t k = 0; k < keta.size(); ++k) keta[k] = std::pow(10.0, 3.0 * double(k + 1));
    return keta;
}();

// Indexes 0 to 25 are "A" to "Z" and 26 to 51 are "AA", "BB" up to "ZZ": the letter is doubled,
// not counted on as AA, AB.
const std::array<std::string, 52> Sutility::myTani = [] {
    std::array<std::string, 52> tani;
    for (int i = 0; i < 26; ++i) {
        tani[std::size_t(i)] = std::string(1, char('A' + i));
        tani[std::size_t(26 + i)] = std::string(2, char('A' + i));
    }
    return tani;
}();

bool Sutility::getLoginBounus(Main* main) {
    if (!main || !main->so) {
        platform::log("getLoginBounus: no save record");
        return false;
    }
    return getLoginBounus(main->so->data);
}

// Returns true once per calendar day. last_login holds [login days, year, month, day], and the
// count goes up per day with a login, so skipped days do not reset it.
bool Sutility::getLoginBounus(Value& record) {
    const auto started = std::chrono::steady_clock::now();
    const platform::LocalDate now = today();
    auto elapsed = [&started] {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                .count());
    };
    const Value& last = record["last_login"];
    if (last.isNullish()) {
        record.set("last_login", Value::array({1, now.year, now.month, now.day}));
        platform::log("getLoginBounus: first login day (" + elapsed() + " us)");
        return true;
    }
    // Copied into plain integers before record.set replaces the entry that last refers to.
    const int n = last[0].toInt(), y = last[1].toInt(), m = last[2].toInt(), d = last[3].toInt();
    // Compares year, then month, then day, so 31 December to 1 January counts as later. If the
    // clock has gone back, the stored date is not earlier and the record stays untouched.
    const bool later =
        y < now.year || (y == now.year && m < now.month) || (y == now.year && m == now.month && d < now.day);
    if (!later) {
        platform::log("getLoginBounus: same login day (" + elapsed() + " us)");
        return false;
    }
    record.set("last_login", Value::array({n + 1, now.year, now.month, now.day}));
    platform::log("getLoginBounus: login day " + std::to_string(n + 1) + " (" + elapsed() + " us)");
    return true;
}

std::string Sutility::secHenkan(double seconds) {
    // Written as a negated test so that NaN also ends here, along with zero and negative times.
    if (!(seconds > 0)) return "00:00";
    // Whole hours are dropped: 3725 leaves 125, shown as "02:05", and 3600 shows "00:00".
    const int s = Value::doubleToInt(std::fmod(seconds, 3600));
    const int minutes = s / 60, secs = s % 60;
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return two(minutes) + ":" + two(secs);
}

// Works on a clone, so the source keeps its colours. Alpha is kept and each channel becomes the
// plain mean: 0xFF1E3C5A has 30, 60 and 90, which gives 0xFF3C3C3C.
std::shared_ptr<platform::BitmapData> Sutility::grayscale_filter(const platform::BitmapData& bitmap) {
    auto copy = bitmap.clone();
    for (std::uint32_t& p : copy->mutablePixels()) {
        const std::uint32_t a = p >> 24;
        if (a == 0) continue;
        const std::uint32_t v = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
        p = (a << 24) | (v << 16) | (v << 8) | v;
    }
    return copy;
}

// Stops the movie clips below clip; clip itself keeps playing.
void Sutility::childStop(platform::DisplayObjectContainer& clip) {
    walkClips(clip, [](platform::MovieClip& c) { c.stop(); });
}

void Sutility::childStop(const std::shared_ptr<platform::DisplayObject>& clip) {
    // A null pointer or an object that is not a container fails the cast and is ignored.
    if (auto container = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(clip))
        childStop(*container);
}

// Sends each nested clip to frame 2 and plays it from there; clip itself is not moved.
void Sutility::childStart(platform::DisplayObjectContainer& clip) {
    walkClips(clip, [](platform::MovieClip& c) { c.gotoAndPlay(2); });
}

void Sutility::time_keisoku() {
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::time_point from) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - from).count();
    };
    // volatile makes every store count, so the compiler cannot drop the timed loops.
    volatile double sink = 0;
    auto t0 = clock::now();
    for (int i = 0; i < 1000000; ++i) sink = _test(-1000000);
    const auto first = ms(t0);
    const double r1 = sink;
    t0 = clock::now();
    for (int i = 0; i < 1000000; ++i) sink = _test2(-1000000);
    const auto second = ms(t0);
    const double r2 = sink;
    platform::log("time_keisoku: _test " + std::to_string(first) + " ms, result " + str(r1));
    platform::log("time_keisoku: _test2 " + std::to_string(second) + " ms, result " + str(r2));
}

// Values up to 1000 come back unchanged; above that, 3000 gives 3000 * 20 / 3 = 20000.
double Sutility::_test(double x) {
    return x > 1000 ? x * 20 / 3 : x;
}

double Sutility::_test2(double x) {
    return x > 1000 ? x * 20 / 3 : x;
}

// Absolute value without a branch, after conversion to a 32-bit integer, so fractions are lost.
double Sutility::single_abs(double x) {
    const std::int32_t v = Value::doubleToInt(x);
    // The mask is 0 for v >= 0 and -1 for negatives. For -5, the xor gives 4 and subtracting -1
    // gives 5. The 64-bit width lets the smallest 32-bit integer become 2147483648 without
    // overflow.
    const std::int64_t mask = v >> 31;
    return static_cast<double>((static_cast<std::int64_t>(v) ^ mask) - mask);
}

// Blends the clip toward a named colour: ratio 0 shows its own colours and 1 the flat colour. An
// unknown name returns false and leaves the clip alone.
bool Sutility::changeColor(platform::DisplayObject& clip, const std::string& name, double ratio) {
    auto it = std::find(color_str.begin(), color_str.end(), name);
    if (it == color_str.end()) return false;
    // color_str and color_code are parallel lists, so their order must match. The + 2 skips a
    // two-character prefix before the hex digits, which every code must have.
    const auto code = static_cast<std::uint32_t>(
        std::strtoul(color_code[static_cast<std::size_t>(it - color_str.begin())].c_str() + 2, nullptr, 16));
    platform::ColorTransform ct;
    // Alpha is carried over from the old transform, so tinting does not undo a fade; any earlier
    // colour change is replaced.
    ct.alphaMultiplier = clip.colorTransform.alphaMultiplier;
    ct.alphaOffset = clip.colorTransform.alphaOffset;
    ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 - ratio;
    // At ratio 0.25 the clip keeps 0.75 of its red, and a colour with red 255 adds 63.75.
    ct.redOffset = ((code >> 16) & 0xFF) * ratio;
    ct.greenOffset = ((code >> 8) & 0xFF) * ratio;
    ct.blueOffset = (code & 0xFF) * ratio;
    clip.colorTransform = ct;
    return true;
}

// Gives an opaque black and white picture: a channel mean of 128 or more is white, 127 is black.
// Source alpha plays no part, so a transparent pixel is judged by its stored colour.
std::shared_ptr<platform::BitmapData> Sutility::threshold_filter(const platform::BitmapData& bitmap) {
    auto out = std::make_shared<platform::BitmapData>(bitmap.width(), bitmap.height(), true, 0xFF000000);
    const auto& source = bitmap.pixels();
    auto& target = out->mutablePixels();
    for (std::size_t i = 0; i < source.size() && i < target.size(); ++i) {
        const std::uint32_t p = source[i];
        const std::uint32_t mean = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
        target[i] = mean >= 128 ? 0xFFFFFFFF : 0xFF000000;
    }
    return out;
}

std::vector<Value> Sutility::getDayData(int mode) {
    const platform::LocalDate d = today();
    // Any mode but 0 gives the Heisei year for dates from 2000 on: 2019 % 1000 + 12 = 31.
    const int year = mode == 0 ? d.year : d.year % 1000 + 12;
    // The fourth entry is a text from ary while the others are numbers. The clamp keeps the
    // weekday inside its seven names.
    return {year,    d.month,   d.day,     ary[static_cast<std::size_t>(std::clamp(d.weekday, 0, 6))],
            d.hours, d.minutes, d.seconds, d.milliseconds};
}

// Same order and year rule as getDayData, but every entry is a text with its Japanese unit.
// Numbers are not padded, so five minutes is "5分".
std::vector<std::string> Sutility::getDayDataTXT(int mode) {
    const platform::LocalDate d = today();
    const std::string year = mode == 0 ? "西暦" + std::to_string(d.year) + "年"
                                       : "平成" + std::to_string(d.year % 1000 + 12) + "年";
    return {year,
            std::to_string(d.month) + "月",
            std::to_string(d.day) + "日",
            ary[static_cast<std::size_t>(std::clamp(d.weekday, 0, 6))] + "曜日",
            std::to_string(d.hours) + "時",
            std::to_string(d.minutes) + "分",
            std::to_string(d.seconds) + "秒",
            std::to_string(d.milliseconds) + "ミリ秒"};
}

std::string Sutility::changeMoziSize(std::string_view text, int mode) {
    std::u32string cps = MyUtil::toCodePoints(text);
    // Mode 1 gives lower case; any other mode gives upper case.
    for (char32_t& c : cps) c = mode == 1 ? toLower(c) : toUpper(c);
    return MyUtil::fromCodePoints(cps);
}

// Rounds halves away from zero, which needs a branch per sign: with one digit, 1.25 goes 12.5, 13,
// 1.3 and -1.25 goes to -1.3. NaN passes through as NaN.
double Sutility::ketaMarume(double x, int digits) {
    const double p = std::pow(10.0, digits);
    return x > 0 ? std::floor(x * p + 0.5) / p : std::ceil(x * p - 0.5) / p;
}

double Sutility::ketaMarume_str(std::string_view text, int digits) {
    return ketaMarume(parseFloat(text), digits);
}

// Reads the longest number at the start of the text and ignores the rest: "12.5px" gives 12.5.
// With no digits the result is NaN.
double Sutility::parseFloat(std::string_view text) {
    std::size_t i = 0;
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (i < text.size() && space(text[i])) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (text.substr(i).starts_with("Infinity")) {
        double inf = std::numeric_limits<double>::infinity();
        return text[start] == '-' ? -inf : inf;
    }
    auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    std::size_t mantissa = 0;
    while (digit(i)) ++i, ++mantissa;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (digit(i)) ++i, ++mantissa;
    }
    if (mantissa == 0) return std::numeric_limits<double>::quiet_NaN();
    // The exponent is taken only if a digit follows, so "1e" and "1e+" both read as 1.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        if (digit(k)) {
            while (digit(k)) ++k;
            i = k;
        }
    }
    // Only the scanned range reaches strtod, which would otherwise accept more, such as hex:
    // "0x10" reads as 0 here. The copy supplies the ending null that a string_view lacks.
    return std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
}

std::string Sutility::kyoriHenkan(double metres) {
    const int m = Value::doubleToInt(metres);
    // Negative distances also take this branch and stay in metres.
    if (m < 1000) return std::to_string(m) + "m";
    std::string rest = std::to_string(m % 1000);
    // The remainder is padded to three digits, so 1050 becomes "1.050km" and not "1.50km".
    return std::to_string(m / 1000) + "." + std::string(3 - rest.size(), '0') + rest + "km";
}

std::string Sutility::getMoneyString(double x) {
    return moneyString(x, Rounding::Plain);
}

std::string Sutility::getMoneyStringMarume(double x) {
    return moneyString(x, Rounding::Marume);
}

std::string Sutility::getMoneyStringText(double x) {
    if (x >= 9.99999e+77) return "999.999Z";
    Money m = money(x, Rounding::Plain);
    // Unlike the marked-up texts, a zero fraction is left out: 2.000 at unit 1 reads "2B".
    std::string number = m.u == 0 || m.fraction == "000" ? m.whole : m.whole + "." + m.fraction;
    return number + m.suffix + unitLetter(m.u);
}

int Sutility::getKeta(double x) {
    // Counts the digits before the decimal point, ignoring the sign: 999 gives 2 + 1 = 3 and 1000
    // gives 4.
    return Value::doubleToInt(std::log10(std::fabs(x))) + 1;
}

std::vector<std::optional<platform::Point>> Sutility::QuadraticBezPoint(platform::Point p0,
                                                                        platform::Point p1,
                                                                        platform::Point p2, double seconds) {
    // The frame rate comes from Main, else from the runtime's stage, else stays 30.
    double fps = 30;
    if (auto* main = Main::getInstance()) {
        fps = main->fps;
    } else if (auto* runtime = platform::Runtime::current()) {
        fps = runtime->stage().frameRate();
    }
    return QuadraticBezPoint(p0, p1, p2, seconds, fps);
}

// One point per frame along the curve from p0 to p2, with p1 as control point. Slot 0 is left
// empty, so the index is the frame number: 30 fps for 0.5 seconds gives points 1 to 15.
std::vector<std::optional<platform::Point>> Sutility::QuadraticBezPoint(platform::Point p0,
                                                                        platform::Point p1,
                                                                        platform::Point p2, double seconds,
                                                                        double fps) {
    const int n = Value::doubleToInt(fps * seconds);
    std::vector<std::optional<platform::Point>> out(1);
    // The last step has t = 1 and lands exactly on p2. With n at 0 or below the loop is skipped,
    // so nothing is divided by zero.
    for (int k = 1; k <= n; ++k) {
        const double t = double(k) / n, s = 1 - t;
        out.push_back(platform::Point{s * s * p0.x + 2 * t * s * p1.x + t * t * p2.x,
                                      s * s * p0.y + 2 * t * s * p1.y + t * t * p2.y});
    }
    return out;
}

// Like QuadraticBezPoint, with an empty slot 0, but the steps shrink toward p2 and the distance
// sets their number.
std::vector<std::optional<platform::Point>> Sutility::QuadraticBezPoint_Accel(platform::Point p0,
                                                                              platform::Point p1,
                                                                              platform::Point p2) {
    const double d = platform::Point::distance(p0, p2);
    double r = d;
    std::vector<std::optional<platform::Point>> out(1);
    // r loses 15 percent per step until it is below 1. A distance of 10 gives 15 points, the last
    // with r about 0.87, so the path ends close to p2 but not on it. Points less than 1 apart give
    // no steps, which also avoids dividing by zero.
    while (Value::doubleToInt(r) > 0) {
        r *= 0.85;
        // t is the share of the distance still left, so here it weights p0, the reverse of
        // QuadraticBezPoint.
        const double t = r / d, s = 1 - t;
        out.push_back(platform::Point{t * t * p0.x + 2 * t * s * p1.x + s * s * p2.x,
                                      t * t * p0.y + 2 * t * s * p1.y + s * s * p2.y});
    }
    return out;
}

// f = 1 gives a and f = 0 gives b; with a.x = 0, b.x = 8 and f = 0.25, x is 6.
platform::Point Sutility::point_center(platform::Point a, platform::Point b, double f) {
    return {b.x + f * (a.x - b.x), b.y + f * (a.y - b.y)};
}

void Sutility::getNokoriObj(const platform::DisplayObjectContainer* clip) {
    if (!clip) {
        platform::log("getNokoriObj: no clip");
        return;
    }
    // This is the highest child index, so an empty clip logs -1. The names follow from the top
    // child down.
    platform::log("getNokoriObj: " + std::to_string(clip->numChildren() - 1));
    for (int i = clip->numChildren() - 1; i >= 0; --i) {
        auto child = clip->getChildAt(i);
        platform::log("getNokoriObj: " + (child ? child->name : std::string("null")));
    }
}

// Both the ASCII and the full-width at sign become a carriage return.
std::string Sutility::kaigyo_henkan(std::string_view text) {
    return MyUtil::xReplace(MyUtil::xReplace(text, "@", "\r"), "＠", "\r");
}

// Shortens the text until it fits the box with "..." added; a text that already fits is not
// changed. charWidth is an estimated character width and must be above zero, as it is a divisor.
void Sutility::trimmingText(platform::TextField& field, double charWidth) {
    // With wrapping on, a long text would break into lines and its width would not show the
    // overflow.
    field.wordWrap = false;
    auto overflow = [&field] { return field.textWidth() + 4 - field.boxWidth; };
    if (overflow() <= 0) return;
    std::u32string body = MyUtil::toCodePoints(field.text());
    auto show = [&] { field.setText(MyUtil::fromCodePoints(body) + "..."); };
    show();
    const double over = overflow();
    if (over > 1.5 * charWidth) {
        // Removes a block first to save measuring after each character: 100 too wide at 20 per
        // character cuts 1 + 5 = 6. The min below guards short texts.
        const auto cut = static_cast<std::size_t>(1 + std::ceil(over / charWidth));
        body.erase(body.size() - std::min(cut, body.size()));
        show();
    }
    // Corrects the estimate one character at a time. If even the dots do not fit, the loop ends
    // with only "..." left.
    while (overflow() > 0 && !body.empty()) {
        body.pop_back();
        show();
    }
}

// max counts code points without the added mark: "abcdef" with 3 gives "abc…". A negative max
// means no limit.
std::string Sutility::trimingText_mozisu(std::string_view text, int max) {
    std::u32string cps = MyUtil::toCodePoints(text);
    if (max < 0 || cps.size() <= static_cast<std::size_t>(max)) return std::string(text);
    return MyUtil::fromCodePoints(cps.substr(0, static_cast<std::size_t>(max))) + "…";
}

int Sutility::VectorSortString(std::string_view a, std::string_view b) {
    const std::u32string x = MyUtil::toCodePoints(a), y = MyUtil::toCodePoints(b);
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        // A missing character counts as 0, so a prefix sorts first: "ab" against "abc" gives 0 -
        // 99 = -99.
        const long cx = i < x.size() ? long(x[i]) : 0, cy = i < y.size() ? long(y[i]) : 0;
        if (cx != cy) return static_cast<int>(cx - cy);
    }
    return 0;
}

double Sutility::VectorSortSerialNumberString(const std::string& a, const std::string& b) {
    // The lazy first group leaves all trailing digits to the second: "item10" splits into "item"
    // and "10". With equal prefixes the numbers decide, so "item2" against "item10" gives -8.
    static const std::regex serial("^(.*?)([0-9]+)$");
    std::smatch ma, mb;
    if (std::regex_match(a, ma, serial) && std::regex_match(b, mb, serial) && ma[1].str() == mb[1].str())
        return Value::parseNumber(ma[2].str()) - Value::parseNumber(mb[2].str());
    // Other pairs are ordered by the current C locale, reduced to -1, 0 or 1.
    const int c = std::strcoll(a.c_str(), b.c_str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Values are compared by their text, so the number 1 and the text "1" count as duplicates. The
// first of each is kept, in list order.
std::vector<std::string> Sutility::getUniqueArray(const std::vector<Value>& list) {
    std::vector<std::string> out;
    for (const Value& v : list) {
        std::string text = v.toString();
        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
    }
    return out;
}

// Returns the PNG bytes, or an empty vector for an empty bitmap or any cairo failure.
std::vector<std::uint8_t> Sutility::encodePng(const platform::BitmapData& bitmap) {
    std::vector<std::uint8_t> png;
    if (bitmap.width() <= 0 || bitmap.height() <= 0) return png;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return png;
    }
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto& pixels = bitmap.pixels();
    for (int y = 0; y < bitmap.height(); ++y) {
        // Rows are found by cairo's stride, which may be wider than the pixels need.
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < bitmap.width(); ++x) {
            const std::uint32_t p = pixels[std::size_t(y) * std::size_t(bitmap.width()) + std::size_t(x)];
            const std::uint32_t a = p >> 24;
            // Cairo's ARGB32 holds colours already multiplied by alpha. Adding 127 rounds to
            // nearest: 200 at alpha 128 is 25727 / 255, giving 100.
            auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
        }
    }
    cairo_surface_mark_dirty(surface);
    if (cairo_surface_write_to_png_stream(surface, appendPng, &png) != CAIRO_STATUS_SUCCESS) png.clear();
    cairo_surface_destroy(surface);
    return png;
}

// Captures the w by h area centred on (cx, cy) over opaque black.
bool Sutility::toru_camera(const platform::DisplayObject& clip, double cx, double cy, double w, double h,
                           const std::string& path) {
    const int width = Value::doubleToInt(w), height = Value::doubleToInt(h);
    if (width <= 0 || height <= 0) return false;
    platform::BitmapData picture(width, height, false, 0xFF000000);
    // Moves the area's top left corner to the origin: cx = 100 and w = 40 shift the clip by -80.
    picture.draw(clip, platform::Matrix::translation(Value::doubleToInt(-(cx - w / 2)),
                                                     Value::doubleToInt(-(cy - h / 2))));
    auto png = encodePng(picture);
    if (png.empty()) return false;
    auto files = MyFileObject::files();
    if (!files) return false;
    // The file holds the PNG wrapped by ValueCodec, so readers must decode it first.
    auto encoded = platform::ValueCodec::encode(Value::bytes(std::move(png)));
    if (!encoded) return false;
    if (!files->writeFile(path, encoded.value())) platform::log("toru_camera: cannot write " + path);
    return files->exists(path);
}

std::vector<std::shared_ptr<platform::Bitmap>> Sutility::getSliceBmpList(const platform::BitmapData& bitmap,
                                                                         int cols, int rows) {
    std::vector<std::shared_ptr<platform::Bitmap>> out;
    if (cols <= 0 || rows <= 0) return out;
    // Whole-number division: 100 pixels in 3 columns gives tiles of 33, and the last pixel column
    // belongs to no tile.
    const int w = bitmap.width() / cols, h = bitmap.height() / rows;
    if (w <= 0 || h <= 0) return out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            auto tile = std::make_shared<platform::BitmapData>(w, h, true, 0x00000000);
            tile->copyPixels(bitmap, {double(c * w), double(r * h), double(w), double(h)}, {0, 0});
            auto view = std::make_shared<platform::Bitmap>(tile, true);
            // Each tile sits at its source position, so adding them all to one container rebuilds
            // the picture. The list runs row by row.
            view->x = c * w;
            view->y = r * h;
            out.push_back(std::move(view));
        }
    }
    return out;
}

void Sutility::tw_photo(const platform::DisplayObject& clip, const std::string& text, double w, double h) {
    const int width = Value::doubleToInt(w), height = Value::doubleToInt(h);
    if (width <= 0 || height <= 0) return;
    auto picture = std::make_shared<platform::BitmapData>(width, height, true, 0xFFFFFFFF);
    const platform::Rectangle clipRect{0, 0, double(width), double(height)};
    // Puts the clip's own origin at the picture's centre: 640 x 480 shifts it by (320, 240).
    picture->draw(clip, platform::Matrix::translation(w / 2, h / 2), &clipRect, true);
    auto* main = Main::getInstance();
    const std::string message = text + " \r#" + (main ? main->appName : std::string());
    // The share bridge of this build offers no image share: the picture and its text go nowhere.
    platform::log("tw_photo: no image share (" + std::to_string(message.size()) + " bytes of text, " +
                  std::to_string(picture->width()) + " x " + std::to_string(picture->height()) + ")");
}
