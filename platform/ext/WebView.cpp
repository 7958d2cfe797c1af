/*
 * Plays a web view by keeping its state and writing a numbered note to the record for its actions.
 * Views made by create() are also listed weakly in a process-wide registry, from which liveViews()
 * collects those still alive. The page-side methods change the state first and then dispatch, so
 * listeners see the new state, except that LOCATION_CHANGING goes out while the old address still
 * stands. After dispose() loadURL throws and the page-side events are no longer sent.
 */
#include "platform/ext/WebView.h"

#include <algorithm>
#include <stdexcept>

#include "platform/display/EventType.h"
#include "platform/display/Stage.h"
#include "platform/ext/SdkRecord.h"
#include "platform/storage/Value.h"

namespace platform::ext {
namespace {
std::vector<std::weak_ptr<WebView>>& registry() {
    static std::vector<std::weak_ptr<WebView>> views;
    return views;
}
std::uint64_t& counter() {
    static std::uint64_t n = 0;
    return n;
}
// Position, then size: x 10, y 20, width 300 and height 50 give "10,20 300x50".
std::string rect(const Rectangle& r) {
    return Value::numberToString(r.x) + "," + Value::numberToString(r.y) + " " +
           Value::numberToString(r.width) + "x" + Value::numberToString(r.height);
}
}  // namespace

std::shared_ptr<WebView> WebView::create(SdkRecord& record) {
    auto view = std::make_shared<WebView>();
    // Set before the first note, since note() drops its text while there is no record to lock.
    view->record_ = record.weak_from_this();
    auto& views = registry();
    // Expired entries are cleared on each creation, which keeps the list from growing with every
    // view ever made; the order of the rest is kept.
    std::erase_if(views, [](const std::weak_ptr<WebView>& w) { return w.expired(); });
    views.push_back(view);
    view->note("made");
    return view;
}

// Serials start at 1 and are not reused, so notes of different views stay apart in the record.
WebView::WebView() : serial_(++counter()) {}

WebView::~WebView() = default;

std::vector<std::shared_ptr<WebView>> WebView::liveViews() {
    std::vector<std::shared_ptr<WebView>> out;
    for (auto& w : registry())
        if (auto v = w.lock()) out.push_back(std::move(v));
    return out;
}

void WebView::note(const std::string& text) {
    if (auto record = record_.lock())
        record->addEvent("webview", "webview " + std::to_string(serial_) + ": " + text);
}

void WebView::setViewPort(const Rectangle& r) {
    viewPort_ = r;
    note("viewport " + rect(r));
}

void WebView::setStage(const std::shared_ptr<Stage>& stage) {
    stage_ = stage;
    note(stage ? "on stage" : "off stage");
}

void WebView::loadURL(const std::string& url) {
    if (disposed_) throw std::runtime_error("web view disposed");
    if (!failNext_.empty()) {
        std::string message;
        // The swap empties failNext_ before the throw, so one scripted failure spoils one load and
        // the next goes through. The failed address enters neither loads_ nor location_.
        message.swap(failNext_);
        note("load failed: " + url);
        throw std::runtime_error(message);
    }
    loads_.push_back(url);
    location_ = url;
    loading_ = true;
    note("load " + url);
}

void WebView::stop() {
    loading_ = false;
    note("stop");
}

// The stage is left before dispose(), so the notes read "stop", "off stage", "disposed".
void WebView::close() {
    stop();
    setStage(nullptr);
    dispose();
}

void WebView::dispose() {
    if (disposed_) return;
    disposed_ = true;
    loading_ = false;
    stage_.reset();
    note("disposed");
}

void WebView::completePage(const std::string& title) {
    if (disposed_) return;
    title_ = title;
    loading_ = false;
    note("complete \"" + title + "\"");
    Event e(events::COMPLETE);
    e.text = location_;
    dispatchEvent(e);
}

void WebView::failPage(const std::string& message) {
    if (disposed_) return;
    loading_ = false;
    note("error " + message);
    Event e(ERROR);
    e.text = message;
    dispatchEvent(e);
}

bool WebView::navigate(const std::string& target) {
    if (disposed_) return false;
    Event e(LOCATION_CHANGING);
    e.text = target;
    // False when a listener cancelled the event; the address then stays as it was and
    // LOCATION_CHANGE is not sent.
    bool allowed = dispatchEvent(e);
    note((allowed ? "navigated to " : "navigation cancelled: ") + target);
    if (!allowed) return false;
    location_ = target;
    Event changed(LOCATION_CHANGE);
    changed.text = target;
    dispatchEvent(changed);
    return true;
}

}  // namespace platform::ext
