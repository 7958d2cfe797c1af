#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/EventDispatcher.h"
#include "platform/display/Rectangle.h"

namespace platform {
class Stage;
}

namespace platform::ext {

class SdkRecord;

// A web view over the stage, as a stand-in: it has no engine, fetches nothing and draws nothing. It
// keeps its viewport, its stage, the present address and the page title, and records every action
// (SdkRecord, extension "webview"). A test (or script) plays the page: completePage() sets the title
// and dispatches COMPLETE; failPage() dispatches ERROR; navigate() dispatches the cancellable
// LOCATION_CHANGING with the target in event.text, then LOCATION_CHANGE when it was not cancelled.
// These dispatch at once, in the caller (the test stands for the engine's own event loop).
class WebView : public EventDispatcher, public std::enable_shared_from_this<WebView> {
  public:
    static constexpr const char* LOCATION_CHANGING = "locationChanging";
    static constexpr const char* LOCATION_CHANGE = "locationChange";
    static constexpr const char* ERROR = "error";

    // Records into `record` (the runtime's; held weakly).
    static std::shared_ptr<WebView> create(SdkRecord& record);
    WebView();
    ~WebView() override;

    // Stage coordinates; placing it far off screen hides it.
    Rectangle viewPort() const { return viewPort_; }
    void setViewPort(const Rectangle& r);
    // Attached to a stage (shown over it) or detached (null).
    void setStage(const std::shared_ptr<Stage>& stage);
    std::shared_ptr<Stage> stage() const { return stage_.lock(); }

    // Starts loading url: recorded, and the location becomes url. Throws std::runtime_error when a
    // load failure was scripted (failNextLoad) or after dispose().
    void loadURL(const std::string& url);
    void stop();
    void dispose();
    // Done with the view: stops loading, takes it off the stage and disposes of it.
    void close();
    bool disposed() const { return disposed_; }
    bool loading() const { return loading_; }

    const std::string& location() const { return location_; }
    const std::string& title() const { return title_; }

    // The page side.
    void completePage(const std::string& title);
    void failPage(const std::string& message = "page failed");
    // A navigation to target: true when no listener cancelled it (the location is then target).
    bool navigate(const std::string& target);
    void setLocation(const std::string& url) { location_ = url; }
    void setTitle(const std::string& title) { title_ = title; }
    // The next loadURL throws with this message.
    void failNextLoad(const std::string& message) { failNext_ = message; }

    // Every view not yet destroyed, oldest first.
    static std::vector<std::shared_ptr<WebView>> liveViews();
    // Addresses given to loadURL on this view, in order.
    const std::vector<std::string>& loads() const { return loads_; }

  private:
    std::weak_ptr<SdkRecord> record_;
    void note(const std::string& text);

    Rectangle viewPort_;
    std::weak_ptr<Stage> stage_;
    std::string location_, title_;
    std::string failNext_;
    std::vector<std::string> loads_;
    bool loading_ = false;
    bool disposed_ = false;
    std::uint64_t serial_;
};

}  // namespace platform::ext
