#pragma once
// Static helpers: the login-day counter, minutes-and-seconds texts, the greyscale filter and the
// recursive clip stop that the game calls, and a library of date, number-text, bitmap, clip, text,
// sorting, shuffling and capture helpers that it does not.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/MyUtil.h"
#include "platform/display/Point.h"
#include "platform/storage/Value.h"

class Main;

namespace platform {
class Bitmap;
class BitmapData;
class DisplayObject;
class DisplayObjectContainer;
class TextField;
}  // namespace platform

class Sutility {
  public:
    static inline const std::array<std::string, 7> color_str = {"黒", "赤", "青", "黄", "緑", "紫", "茶"};
    static inline const std::array<std::string, 7> color_code = {
        "0x000000", "0xFF0000", "0x0000FF", "0xFFFF00", "0x008000", "0x800080", "0xA52A2A"};
    static inline const std::array<std::string, 7> ary = {"日", "月", "火", "水", "木", "金", "土"};
    // Entry k is 1000 to the power k + 1.
    static const std::array<double, 30> myKeta;
    // "A" to "Z", then "AA", "BB", ... "ZZ".
    static const std::array<std::string, 52> myTani;
    static inline const std::string _color = "#E27C4E";
    static constexpr double syousu = 0.33333333333334;

    // --- used by the game ----------------------------------------------------------------------
    // Counts a new login day in the save record's "last_login" ([days, year, month, day], local
    // time of the runtime's clock): true when today is later than the stored day (or none is
    // stored). Does not flush.
    static bool getLoginBounus(Main* main);
    static bool getLoginBounus(platform::Value& record);
    // Minutes and seconds, two digits each: 125 gives "02:05"; whole hours are dropped; 0 or less
    // gives "00:00".
    static std::string secHenkan(double seconds);
    // A greyscale copy: every pixel with alpha above 0 gets r = g = b = int((r + g + b) / 3), its
    // alpha kept; fully transparent pixels stay as they are.
    static std::shared_ptr<platform::BitmapData> grayscale_filter(const platform::BitmapData& bitmap);
    // Stops every clip nested in the container (not the container itself), depth first in child
    // order; children that are not clips are skipped.
    static void childStop(platform::DisplayObjectContainer& clip);
    static void childStop(const std::shared_ptr<platform::DisplayObject>& clip);

    // --- unused by the game --------------------------------------------------------------------
    // Times _test and _test2 a million times each and logs both times and results.
    static void time_keisoku();
    static double _test(double x);
    static double _test2(double x);
    // |int(x)| computed with the sign mask.
    static double single_abs(double x);
    // Tints the object toward a named colour of color_str (multipliers 1 - ratio, offsets the
    // colour's components times ratio); false for a name not in the table.
    static bool changeColor(platform::DisplayObject& clip, const std::string& name, double ratio);
    // Opaque white where a pixel is light (mean of red, green and blue at least 128), opaque black
    // where it is not.
    static std::shared_ptr<platform::BitmapData> threshold_filter(const platform::BitmapData& bitmap);
    // The present local time: [year (mode other than 0: year mod 1000 + 12), month 1-12, day,
    // weekday name, hours, minutes, seconds, milliseconds].
    static std::vector<platform::Value> getDayData(int mode = 0);
    static std::vector<std::string> getDayDataTXT(int mode = 0);
    // Lower case when mode is 1, upper case otherwise (ASCII, Latin-1 and full-width letters).
    static std::string changeMoziSize(std::string_view text, int mode);
    // Rounds to that many decimals, halves away from zero.
    static double ketaMarume(double x, int digits);
    // Reads a decimal number from the start of the text (NaN when there is none), then ketaMarume.
    static double ketaMarume_str(std::string_view text, int digits);
    // "999m" below 1000 metres, else "1.005km".
    static std::string kyoriHenkan(double metres);
    // Large-number texts with a unit letter: below 1000 "A", thousands "B", millions "C", ...
    static std::string getMoneyString(double x);
    static std::string getMoneyStringMarume(double x);
    static std::string getMoneyStringText(double x);
    // int(log10(|x|)) + 1.
    static int getKeta(double x);
    // int(fps * seconds) + 1 entries: entry 0 empty, entry k the quadratic Bezier point at k / n.
    // The frame rate is the document object's (the stage's without one).
    static std::vector<std::optional<platform::Point>> QuadraticBezPoint(platform::Point p0,
                                                                         platform::Point p1,
                                                                         platform::Point p2, double seconds);
    static std::vector<std::optional<platform::Point>> QuadraticBezPoint(platform::Point p0,
                                                                         platform::Point p1,
                                                                         platform::Point p2, double seconds,
                                                                         double fps);
    // Entry 0 empty, then points from near p0 towards p2, each step removing 15 % of the distance
    // left, until less than one pixel is left.
    static std::vector<std::optional<platform::Point>> QuadraticBezPoint_Accel(platform::Point p0,
                                                                               platform::Point p1,
                                                                               platform::Point p2);
    // b + f (a - b).
    static platform::Point point_center(platform::Point a, platform::Point b, double f = 0.5);
    // Logs the container's child count minus one and each child's name, topmost first.
    static void getNokoriObj(const platform::DisplayObjectContainer* clip);
    // Every "@" and full-width "＠" becomes a carriage return.
    static std::string kaigyo_henkan(std::string_view text);
    // Makes a one-line field fit its box, ending it with "..." when it overflows.
    static void trimmingText(platform::TextField& field, double charWidth = 12);
    // A text longer than max characters becomes its first max characters and "…".
    static std::string trimingText_mozisu(std::string_view text, int max = 13);
    static double VectorSortNumber(double a, double b) { return a - b; }
    // Character codes compared position by position (a missing character counts as 0).
    static int VectorSortString(std::string_view a, std::string_view b);
    // Texts with the same stem and trailing numbers compare by those numbers; others by the
    // locale's collation.
    static double VectorSortSerialNumberString(const std::string& a, const std::string& b);
    // The text form of each element, first occurrences only, in order.
    static std::vector<std::string> getUniqueArray(const std::vector<platform::Value>& list);
    // A shuffled copy: from the last position down to 1, each swaps with a random position up to it.
    template <class T>
    static std::vector<T> shuffle_return_array(const std::vector<T>& list);
    // The element at a random position from 1 to length - 1 of a shuffled copy; none for a list of
    // fewer than two elements.
    template <class T>
    static std::optional<T> shuffle_return_int(const std::vector<T>& list);
    // Draws the object centred on (cx, cy) into an opaque w x h picture on black and writes it as
    // PNG, one encoded byte block, to `path` in the storage folder; true when the file exists.
    static bool toru_camera(const platform::DisplayObject& clip, double cx, double cy, double w, double h,
                            const std::string& path);
    // The bitmap cut into cols x rows equal tiles, row by row; each a smoothed view at its place.
    static std::vector<std::shared_ptr<platform::Bitmap>> getSliceBmpList(const platform::BitmapData& bitmap,
                                                                          int cols, int rows);
    // Draws the object shifted by (w/2, h/2) into a w x h picture on white and hands it with the
    // text to the share bridge.
    static void tw_photo(const platform::DisplayObject& clip, const std::string& text, double w, double h);
    // Every clip nested in the container goes to frame 2 and plays, depth first in child order.
    static void childStart(platform::DisplayObjectContainer& clip);

    // The PNG bytes of a bitmap (empty when it cannot be encoded).
    static std::vector<std::uint8_t> encodePng(const platform::BitmapData& bitmap);
    // A decimal number read from the start of the text, as parseFloat does (NaN when none).
    static double parseFloat(std::string_view text);
};

template <class T>
std::vector<T> Sutility::shuffle_return_array(const std::vector<T>& list) {
    std::vector<T> out = list;
    for (std::size_t i = out.size(); i-- > 1;) {
        auto j = static_cast<std::size_t>(MyUtil::xGetRandom(0, static_cast<int>(i)));
        std::swap(out[i], out[j]);
    }
    return out;
}

template <class T>
std::optional<T> Sutility::shuffle_return_int(const std::vector<T>& list) {
    if (list.size() < 2) return std::nullopt;
    auto shuffled = shuffle_return_array(list);
    return shuffled[static_cast<std::size_t>(MyUtil::xGetRandom(1, static_cast<int>(shuffled.size()) - 1))];
}
