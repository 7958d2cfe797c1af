/*
 * Builds the address of the full-screen ad page from the app, its version and the display size,
 * and passes the base slot's shown and failed hooks on to the owning Zengamen as _complete and
 * _error.
 */
#include "ads/AdZengamen.h"

#include "ads/AdManager.h"
#include "ads/Zengamen.h"
#include "app/Main.h"

namespace {

const WebViewSlot::Policy kFullScreenView{"AdZengamen", -1000, /*keepsStage=*/false, /*dropsOnStop=*/true,
                                          /*failureStands=*/true};

}  // namespace

AdZengamen::AdZengamen(Zengamen* owner, Main* parent, std::shared_ptr<platform::Stage> stage,
                       const std::string& host, int appId, const std::string& vNo, int displayHeight,
                       int displayWidth)
    : WebViewSlot(kFullScreenView, std::move(stage)), oya2(owner), oya(parent) {
    // Read once, at construction: without a parent or its ad manager the address carries airVer=0.
    const int airVer = parent && parent->adManager ? parent->adManager->airVer : 0;
    adUrl = "http://" + host + "/app_cm/300x250_disp_ver2.php?app_id=" + std::to_string(appId) +
            "&d_h=" + std::to_string(displayHeight) + "&d_w=" + std::to_string(displayWidth) +
            "&v_no=" + vNo + "&airVer=" + std::to_string(airVer);
}

AdZengamen::~AdZengamen() = default;

void AdZengamen::pageShown() {
    if (oya2) oya2->_complete();
}

void AdZengamen::pageFailed() {
    if (oya2) oya2->_error();
}
