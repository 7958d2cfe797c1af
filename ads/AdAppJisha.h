#pragma once
// The app wall's page view: the maker server's wall page in a web view that stays on the stage and
// is moved out of sight (y −2000) when not shown. Reports page on show and failure to its Appjisha.
#include <memory>
#include <string>

#include "ads/WebViewSlot.h"

class Main;
class Appjisha;

class AdAppJisha : public WebViewSlot {
  public:
    AdAppJisha(Appjisha* owner, Main* parent, std::shared_ptr<platform::Stage> stage, const std::string& host,
               int appId, const std::string& vNo, int displayWidth, int displayHeight, std::string address);
    ~AdAppJisha() override;

    // The page area's place and size.
    void _set(double x, double y, double w, double h) { place(x, y, w, h); }
    bool complete() const { return compFlg == 1; }

    int displayWidth = 640;
    int displaynHeight = 1120;
    Appjisha* oya2;
    Main* oya;

  private:
    void pageShown() override;
    void pageFailed() override;
};
