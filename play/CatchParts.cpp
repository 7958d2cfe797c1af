/*
 * Shows a part as two bitmaps sharing one image, a tinted shadow beneath the part itself, and
 * tracks its state in stat. _start puts it in hand, _union or _return prepares a flight from its
 * current position, flightStep moves it along, and park hides it. flightStep leaves stat alone, so
 * its caller must act when it reports arrival.
 */
#include "play/CatchParts.h"

#include "app/BitmapDataMaster.h"
#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "platform/display/Bitmap.h"
#include "platform/library/Library.h"
#include "platform/storage/Value.h"

namespace {
// The drop shadow: the image in dark brown at low opacity, a little below and to the right.
constexpr double kShadowX = 7, kShadowY = 14, kShadowAlpha = 0.28;
}  // namespace

void CatchParts::bindSymbols(platform::Library& library) {
    if (!library.isBound(kClassName))
        library.bindClass(kClassName, [] { return std::make_shared<CatchParts>(); });
}

std::shared_ptr<CatchParts> CatchParts::create() {
    if (Main* m = Main::getInstance(); m && m->library) bindSymbols(*m->library);
    return createLibraryInstance<CatchParts>(kClassName);
}

CatchParts::CatchParts() {
    name = "catch";
    shadow_ = std::make_shared<platform::Bitmap>(nullptr, true);
    // Zero multipliers wipe out the image's own colours and the offsets then supply one flat
    // colour, leaving the image's transparency to shape the shadow.
    shadow_->colorTransform.redMultiplier = shadow_->colorTransform.greenMultiplier =
        shadow_->colorTransform.blueMultiplier = 0;
    shadow_->colorTransform.redOffset = 0x4A;
    shadow_->colorTransform.greenOffset = 0x34;
    shadow_->colorTransform.blueOffset = 0x24;
    shadow_->alpha = kShadowAlpha;
    shadow_->visible = false;
    // Added before partsBmp so that it is drawn underneath.
    addChild(shadow_);
    partsBmp = std::make_shared<platform::Bitmap>(nullptr, true);
    addChild(partsBmp);
    setImage(1, 1, 1);
}

// Without a bitmap master or image both bitmaps are emptied. An 80 by 60 image puts the part at
// (-40, -30) and its shadow at (-33, -16).
void CatchParts::setImage(int world, int stage, int part) {
    Main* m = Main::getInstance();
    auto data = m && m->bitmapDataMaster ? m->bitmapDataMaster->getParts(world, stage, part) : nullptr;
    partsBmp->bitmapData = data;
    shadow_->bitmapData = data;
    const double w = data ? data->width() : 0, h = data ? data->height() : 0;
    partsBmp->x = -w / 2;
    partsBmp->y = -h / 2;
    shadow_->x = partsBmp->x + kShadowX;
    shadow_->y = partsBmp->y + kShadowY;
}

void CatchParts::showShadow() {
    // Depends on stat alone, so it has to be called after each change of state. A uniting or idle
    // part has no shadow.
    shadow_->visible = stat == kHeld || stat == kReturning;
}

void CatchParts::_start(int world, int stage, int part, int reuse) {
    stat = kHeld;
    my_no = part;
    name = "catch_" + std::to_string(part);  // what dump-tree shows of the part in hand
    visible = true;
    out_flg = 0;
    // A positive reuse selects another part's image, while my_no keeps the part's own number.
    parts_no = reuse > 0 ? reuse : part;
    setImage(world, stage, parts_no);
    showShadow();
}

void CatchParts::startFlight(platform::Point point) {
    startPoint = {x, y};
    endPoint = point;
    dis = disMax = platform::Point::distance(startPoint, endPoint);
    // With the control point halfway, the curve in flightStep becomes a straight line.
    chukeiPoint = {(startPoint.x + endPoint.x) / 2, (startPoint.y + endPoint.y) / 2};
}

void CatchParts::_union(platform::Point point, int slot) {
    stat = kUniting;
    union_no = slot;
    startFlight(point);
    showShadow();
}

void CatchParts::_return(platform::Point point) {
    stat = kReturning;
    startFlight(point);
    showShadow();
}

// share is the fraction of the distance kept per call: from 100 with 0.8, dis becomes 80 and the
// part has covered a fifth of the way.
bool CatchParts::flightStep(double share) {
    dis *= share;
    // A flight that starts on its end point would otherwise divide zero by zero.
    if (disMax > 0) {
        const double t = dis / disMax, u = 1 - t;
        x = t * t * startPoint.x + 2 * t * u * chukeiPoint.x + u * u * endPoint.x;
        y = t * t * startPoint.y + 2 * t * u * chukeiPoint.y + u * u * endPoint.y;
    } else {
        x = endPoint.x;
        y = endPoint.y;
    }
    // Repeated scaling only approaches zero, so arrival is judged on the integer form of dis; x
    // and y may then still be slightly short of endPoint.
    return platform::Value::doubleToInt(dis) <= 0;
}

void CatchParts::park(double px, double py) {
    stat = kIdle;
    visible = false;
    x = px;
    y = py;
    name = "catch";
    // stat is already kIdle, so this hides the shadow.
    showShadow();
}

double CatchParts::imageHeight() const {
    return partsBmp && partsBmp->bitmapData ? partsBmp->bitmapData->height() : 0;
}

// Lets go of the image but keeps both bitmap objects, so setImage can fill them again.
void CatchParts::_remove() {
    partsBmp->bitmapData.reset();
    shadow_->bitmapData.reset();
}
