/*
 * Gives the shared web view slot its app wall settings and passes page shown and page failed on to
 * the owning Appjisha, if there is one.
 */
#include "ads/AdAppJisha.h"

#include "ads/Appjisha.h"

namespace {

const WebViewSlot::Policy kWallView{"AdAppJisha", -2000, /*keepsStage=*/true, /*dropsOnStop=*/false,
                                    /*failureStands=*/false};

}  // namespace

AdAppJisha::AdAppJisha(Appjisha* owner, Main* parent, std::shared_ptr<platform::Stage> stage,
                       const std::string&, int, const std::string&, int displayWidth_, int displayHeight,
                       std::string address)
    : WebViewSlot(kWallView, std::move(stage)),
      displayWidth(displayWidth_),
      displaynHeight(displayHeight),
      oya2(owner),
      oya(parent) {
    adUrl = std::move(address);
    // The passed width is overridden with 640, while displaynHeight keeps the height given.
    displayWidth = 640;
}

AdAppJisha::~AdAppJisha() = default;

void AdAppJisha::pageShown() {
    if (oya2) oya2->_complete();
}

void AdAppJisha::pageFailed() {
    if (oya2) oya2->_error();
}
