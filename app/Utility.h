#pragma once
// Static helpers: the integer distance between two values (the tray scroller and the flying stars),
// and a set of number, list, stacking and bitmap helpers that the game does not call.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/MyUtil.h"
#include "platform/display/Point.h"

namespace platform {
class Bitmap;
class BitmapData;
class DisplayObject;
class DisplayObjectContainer;
class Value;
}  // namespace platform

class Utility {
  public:
    // |a - b| with the fraction dropped, as a 32-bit integer (NaN and infinities give 0).
    static int _abs2pt(double a, double b);

    // Unused by the game.
    // The distance between two points.
    static double _absXY(platform::Point p, platform::Point q);
    // numberFormat of the integer part of n ("0" when it is 0), then "." and the fraction digits of
    // n's decimal text when it has any.
    static std::string numberFormat_precise(double n);
    // Four-digit grouping with 万, 億, 兆; from 億 upwards only the two highest groups remain; then
    // every "0000万", "0000億" and "0000" is removed: 123456789 gives "1億2345万".
    static std::string numberFormatJPVer2(double n);
    // Gives the listed children of the container (null entries and non-children skipped) the same
    // set of stacking positions they had, reassigned so that a smaller y is further back (equal y
    // keep their order).
    static void sortY(const std::vector<std::shared_ptr<platform::DisplayObject>>& objects,
                      platform::DisplayObjectContainer& container);
    // A copy turned a quarter turn clockwise: result[j] lists element j of the last row, then of
    // the row before it, up to the first row. Rows of different lengths: as many result rows as
    // the longest row has elements; a row without element j contributes a default value.
    template <class T>
    static std::vector<std::vector<T>> around2dArray(const std::vector<std::vector<T>>& rows);
    // A copy turned a quarter turn anticlockwise: result[k] lists, for each row from the first,
    // its element k counted from its end (a default value when the row is shorter).
    template <class T>
    static std::vector<std::vector<T>> around2dArrayReverse(const std::vector<std::vector<T>>& rows);
    // The bitmap cut into columns x rows equal cells, row by row; each cell a new bitmap shown by a
    // smoothed view placed at the cell's position. Empty for non-positive counts.
    static std::vector<std::shared_ptr<platform::Bitmap>> bitmapSlicer(const platform::BitmapData& bitmap,
                                                                       int columns = 4, int rows = 4);
    // The object drawn into a transparent bitmap of width x height, then bitmapSlicer.
    static std::vector<std::shared_ptr<platform::Bitmap>> mcSlicer(const platform::DisplayObject& object,
                                                                   int width, int height, int columns = 4,
                                                                   int rows = 4);
    template <class T>
    static std::vector<T> toArray(const std::vector<T>& list) {
        return list;
    }
    // A new list holding the elements in random order: each taken out of a copy at a uniformly
    // random place.
    template <class T>
    static std::vector<T> shuffle(const std::vector<T>& list);
    // A deep copy, made by encoding the value and decoding it again.
    static platform::Value clone(const platform::Value& value);
    // int(log10(|n|)) + 1: the digits of the integer part when |n| >= 1 (1 for 0).
    static int getDigit(double n);
};

template <class T>
std::vector<std::vector<T>> Utility::around2dArray(const std::vector<std::vector<T>>& rows) {
    std::size_t width = 0;
    for (const auto& r : rows) width = std::max(width, r.size());
    std::vector<std::vector<T>> out(width);
    for (std::size_t j = 0; j < width; ++j)
        for (auto r = rows.rbegin(); r != rows.rend(); ++r) out[j].push_back(j < r->size() ? (*r)[j] : T{});
    return out;
}

template <class T>
std::vector<std::vector<T>> Utility::around2dArrayReverse(const std::vector<std::vector<T>>& rows) {
    std::size_t width = 0;
    for (const auto& r : rows) width = std::max(width, r.size());
    std::vector<std::vector<T>> out(width);
    for (std::size_t k = 0; k < width; ++k)
        for (const auto& r : rows) out[k].push_back(k < r.size() ? r[r.size() - 1 - k] : T{});
    return out;
}

template <class T>
std::vector<T> Utility::shuffle(const std::vector<T>& list) {
    std::vector<T> rest = list;
    std::vector<T> out;
    out.reserve(rest.size());
    while (!rest.empty()) {
        int at = MyUtil::xGetRandom(0, static_cast<int>(rest.size()) - 1);
        out.push_back(rest[static_cast<std::size_t>(at)]);
        rest.erase(rest.begin() + at);
    }
    return out;
}
