/*
 * Independent helpers for distances, number texts, stacking order, bitmap slicing and deep copies.
 * They keep no state between calls, so they need no order; the results depend on the arguments
 * alone, and sortY is the one that changes an object passed to it. mcSlicer builds on bitmapSlicer
 * by drawing the object into a picture first.
 */
#include "app/Utility.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/storage/Value.h"
#include "platform/storage/ValueCodec.h"

// Values less than 1 apart give 0; 2.5 and 6.2 give 3.
int Utility::_abs2pt(double a, double b) {
    return platform::Value::doubleToInt(std::fabs(a - b));
}

double Utility::_absXY(platform::Point p, platform::Point q) {
    double dx = p.x - q.x, dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

std::string Utility::numberFormat_precise(double n) {
    double whole = std::trunc(n);
    std::string out = whole == 0 ? "0" : MyUtil::numberFormat(whole);
    std::string text = platform::Value::numberToString(n);
    // The digits come from the text because subtracting whole from n would show binary rounding
    // residue.
    if (auto dot = text.find('.'); dot != std::string::npos) out += "." + text.substr(dot + 1);
    return out;
}

// Positions count characters of the text, so n should be a non-negative whole number whose text is
// plain digits.
std::string Utility::numberFormatJPVer2(double n) {
    static const char* const kMarks[] = {"万", "億", "兆"};
    std::string s = platform::Value::numberToString(n);
    int mark = 0;
    // Working from the right end leaves the positions still to come unshifted: 123456789 becomes
    // "12345万6789", then "1億2345万6789".
    for (auto at = static_cast<long>(s.size()) - 4; at > 0; at -= 4, ++mark)
        if (mark < 3) s.insert(static_cast<std::size_t>(at), kMarks[mark]);
    auto cutAfter = [&s](const std::string& m) {
        if (auto at = s.find(m); at != std::string::npos) s.erase(at + m.size());
    };
    // 兆 is tested first because such a text contains 億 as well, and the second branch would cut at
    // the wrong group.
    if (s.find("兆") != std::string::npos) {
        cutAfter("億");
    } else if (s.find("億") != std::string::npos) {
        cutAfter("万");
    }
    // The groups with a mark go before the bare "0000", which would otherwise leave a lone mark
    // behind: "1億0000万" must become "1億".
    for (const std::string& zero : {std::string("0000万"), std::string("0000億"), std::string("0000")})
        s = MyUtil::xReplace(s, zero, "");
    return s;
}

void Utility::sortY(const std::vector<std::shared_ptr<platform::DisplayObject>>& objects,
                    platform::DisplayObjectContainer& container) {
    std::vector<std::shared_ptr<platform::DisplayObject>> listed;
    std::vector<int> slots;
    for (const auto& object : objects) {
        if (!object) continue;
        int index = container.getChildIndex(object);
        // A repeated object would claim its slot twice, so only its first entry counts.
        if (index < 0 || std::find(listed.begin(), listed.end(), object) != listed.end()) continue;
        listed.push_back(object);
        slots.push_back(index);
    }
    std::sort(slots.begin(), slots.end());
    // Indexes can break ties here because no child is moved until the sorting is done.
    std::stable_sort(listed.begin(), listed.end(), [&container](const auto& a, const auto& b) {
        if (a->y != b->y) return a->y < b->y;
        return container.getChildIndex(a) < container.getChildIndex(b);
    });
    // The whole order wanted, then each child moved to its place from the bottom up.
    auto order = container.children();
    // With A (y 30) at 0, B unlisted at 1 and C (y 10) at 2, the slots are 0 and 2: C takes 0, A
    // takes 2 and B stays.
    for (std::size_t k = 0; k < slots.size(); ++k) order[static_cast<std::size_t>(slots[k])] = listed[k];
    // Each child comes from its place or above it, so the places already settled below do not
    // shift.
    for (std::size_t i = 0; i < order.size(); ++i) container.setChildIndex(order[i], static_cast<int>(i));
}

std::vector<std::shared_ptr<platform::Bitmap>> Utility::bitmapSlicer(const platform::BitmapData& bitmap,
                                                                     int columns, int rows) {
    std::vector<std::shared_ptr<platform::Bitmap>> out;
    if (columns <= 0 || rows <= 0) return out;
    const double cellW = static_cast<double>(bitmap.width()) / columns;
    const double cellH = static_cast<double>(bitmap.height()) / rows;
    // Sizes are whole pixels while positions keep the fraction: 100 pixels in 3 columns give cells
    // 33 wide at 0, 33.33 and 66.67. A bitmap with fewer pixels than cells along a side gives an
    // empty list.
    const int w = platform::Value::doubleToInt(cellW), h = platform::Value::doubleToInt(cellH);
    if (w <= 0 || h <= 0) return out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto cell = std::make_shared<platform::BitmapData>(w, h, true, 0x00000000);
            cell->copyPixels(bitmap, {c * cellW, r * cellH, double(w), double(h)}, {0, 0});
            auto view = std::make_shared<platform::Bitmap>(cell, true);
            view->x = c * cellW;
            view->y = r * cellH;
            out.push_back(std::move(view));
        }
    }
    return out;
}

std::vector<std::shared_ptr<platform::Bitmap>> Utility::mcSlicer(const platform::DisplayObject& object,
                                                                 int width, int height, int columns,
                                                                 int rows) {
    if (width <= 0 || height <= 0) return {};
    platform::BitmapData picture(width, height, true, 0x00000000);
    // The cells receive copies of the pixels, so this local picture may go when the method
    // returns.
    picture.draw(object);
    return bitmapSlicer(picture, columns, rows);
}

// When encoding or decoding fails, the result is a plain copy of the Value instead of a decoded
// one.
platform::Value Utility::clone(const platform::Value& value) {
    auto bytes = platform::ValueCodec::encode(value);
    if (!bytes) return value;
    auto decoded = platform::ValueCodec::decodeWhole(bytes.value());
    return decoded ? std::move(decoded).value() : value;
}

// 999 has a logarithm just under 3, so it gives 2 + 1 = 3; 0.05 gives -1 + 1 = 0. For 0 the
// logarithm is minus infinity, which doubleToInt turns into 0.
int Utility::getDigit(double n) {
    return platform::Value::doubleToInt(std::log10(std::fabs(n))) + 1;
}
