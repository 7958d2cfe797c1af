#pragma once
// The full-screen ad's page view: the maker server's full-screen page in a web view, 480 × 400 at
// its place, made when first started and dropped when stopped; it goes on the stage only to be
// shown. It reports page on show and failure to its Zengamen.
#include <memory>
#include <string>

#include "ads/WebViewSlot.h"

class Main;
class Zengamen;

class AdZengamen : public WebViewSlot {
  public:
    AdZengamen(Zengamen* owner, Main* parent, std::shared_ptr<platform::Stage> stage, const std::string& host,
               int appId, const std::string& vNo, int displayHeight, int displayWidth);
    ~AdZengamen() override;

    // Places the page area (480 × 400 at x, y) and makes the view out of sight.
    void _set(double x, double y) { place(x, y, 480, 400); }

    Zengamen* oya2;
    Main* oya;

  private:
    void pageShown() override;
    void pageFailed() override;
};
