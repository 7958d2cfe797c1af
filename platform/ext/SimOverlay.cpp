/*
 * Draws the simulated ads as sprites in the OverlayLayer and reports presses on them through the
 * callbacks in actions_. Each show function builds a panel, collects the press subscriptions and
 * passes both to put(), which replaces the previous piece of that kind. The parts of the video
 * panel are also kept in members, because updateVideo() redraws them as playback advances. While
 * an interstitial or a video is up, updateKeyCapture() holds a key listener on the stage, so
 * whatever fills or empties a slot has to call it afterwards.
 */
#include "platform/ext/SimOverlay.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/app/Runtime.h"
#include "platform/display/EventType.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/ext/OverlayLayer.h"
#include "platform/input/Keyboard.h"

namespace platform::ext {
namespace {

constexpr std::uint32_t kPanel = 0xDADADA;
constexpr std::uint32_t kBorder = 0x7A7A7A;
constexpr std::uint32_t kText = 0x404040;
constexpr std::uint32_t kButton = 0xB8B8B8;

// A grey border band of diagonal strokes inside r.
void hatchedBorder(Graphics& g, const Rectangle& r, double band) {
    g.lineStyle(2, kBorder, 1);
    g.drawRect(r.x, r.y, r.width, r.height);
    g.lineStyle(1.5, kBorder, 0.8);
    // Taken from the band before it is capped. A rectangle of zero height caps the band to 0, and
    // a step of 0 would keep the loop below from ending.
    const double step = band * 1.25;
    // At most half of each side, so that opposite bands do not overlap: a band of 8 in a rectangle
    // 10 high becomes 5, with the strokes still 10 apart.
    band = std::min({band, r.width / 2, r.height / 2});
    for (double x = r.x; x < r.right(); x += step) {
        // The last stroke is shortened to end at the right edge; it keeps its slope because len is
        // used for both directions.
        double len = std::min(band, r.right() - x);
        g.moveTo(x, r.y + band);
        g.lineTo(x + len, r.y + band - len);
        g.moveTo(x, r.bottom());
        g.lineTo(x + len, r.bottom() - len);
    }
    // The side bands run only between the top and bottom bands, so the corners are not hatched
    // twice.
    for (double y = r.y + band; y < r.bottom() - band; y += step) {
        double len = std::min(band, r.bottom() - band - y);
        g.moveTo(r.x, y + len);
        g.lineTo(r.x + len, y);
        g.moveTo(r.right() - band, y + len);
        g.lineTo(r.right() - band + len, y);
    }
    g.lineStyle(-1);
}

std::shared_ptr<TextField> label(const std::string& text, double x, double y, double w, double h, double size,
                                 bool bold = false) {
    auto t = std::make_shared<TextField>();
    TextFormat f;
    f.font = "DejaVu Sans";
    f.size = size;
    f.color = kText;
    f.bold = bold;
    f.align = TextFormat::Align::Center;
    t->defaultTextFormat = f;
    t->boxWidth = w;
    t->boxHeight = h;
    t->wordWrap = true;
    t->x = x;
    t->y = y;
    // The text takes no pointer input itself, leaving a press to the button or panel it lies on.
    t->mouseEnabled = false;
    t->setText(text);
    return t;
}

// The rectangle is drawn at its own coordinates while the sprite stays at 0,0, so children are
// placed in the same coordinates as r. A button does the opposite: it draws from 0,0 and is moved
// into place.
std::shared_ptr<Sprite> panel(const Rectangle& r, double alpha, const std::string& text, double textSize) {
    auto s = std::make_shared<Sprite>();
    s->graphics.beginFill(kPanel, alpha);
    s->graphics.drawRect(r.x, r.y, r.width, r.height);
    s->graphics.endFill();
    hatchedBorder(s->graphics, r, std::max(4.0, std::min(r.width, r.height) * 0.08));
    double pad = std::max(6.0, textSize * 0.8);
    // Room for about three lines of text, limited by the padded height. A banner 90 high has text
    // size 23.4 and padding 18.72, which leaves 52.56 and gets a label. One 20 high has size 9 and
    // padding 7.2; the 5.6 left is less than the text size, so the label is omitted.
    double boxH = std::min(r.height - 2 * pad, textSize * 3.6);
    if (boxH > textSize) {
        auto t = label(text, r.x + pad, r.y + (r.height - boxH) / 2, r.width - 2 * pad, boxH, textSize);
        s->addChild(t);
    }
    return s;
}

std::shared_ptr<Sprite> button(const std::string& name, const std::string& text, const Rectangle& r,
                               double size) {
    auto b = std::make_shared<Sprite>();
    b->name = name;
    b->graphics.lineStyle(2, kBorder, 1);
    b->graphics.beginFill(kButton, 1);
    b->graphics.drawRoundRect(0, 0, r.width, r.height, 12, 12);
    b->graphics.endFill();
    b->x = r.x;
    b->y = r.y;
    b->addChild(label(text, 0, (r.height - size * 1.5) / 2, r.width, size * 1.6, size, true));
    return b;
}

// Pointer and touch events stop at the piece: the game beneath never sees them.
void swallowInput(const std::shared_ptr<Sprite>& s) {
    for (const char* type : {events::MOUSE_DOWN, events::MOUSE_UP, events::MOUSE_MOVE, events::TOUCH_BEGIN,
                             events::TOUCH_MOVE, events::TOUCH_END})
        s->addEventListener(type, [](Event& e) { e.stopPropagation(); });
}

// The subscription goes with the overlay's piece, so an action never runs after the overlay is gone.
[[nodiscard]] Subscription onPress(const std::shared_ptr<Sprite>& s, std::function<void()> fn) {
    return s->subscribe(events::MOUSE_DOWN, [fn = std::move(fn)](Event& e) {
        // Keeps a press on a button from also reaching the panel beneath, so closing the
        // interstitial does not count as a tap on it.
        e.stopPropagation();
        if (fn) fn();
    });
}

}  // namespace

SimOverlay::SimOverlay(Actions actions) : actions_(std::move(actions)) {}

// The layer holds the sprites as children too, so they must be removed from it or they would stay
// on screen after the overlay is gone.
SimOverlay::~SimOverlay() {
    hideAll();
}

// Maps a piece to the member that holds its sprite; an empty pointer means the piece is not drawn.
// Native leaves the switch so that the function ends in a return for any value.
std::shared_ptr<Sprite>& SimOverlay::slot(Piece piece) {
    switch (piece) {
        case Piece::Banner:
            return banner_;
        case Piece::Interstitial:
            return interstitial_;
        case Piece::Video:
            return video_;
        case Piece::Native:
            break;
    }
    return native_;
}

const std::shared_ptr<Sprite>& SimOverlay::slot(Piece piece) const {
    // The cast is harmless, since the other overload only picks a member and changes nothing.
    return const_cast<SimOverlay*>(this)->slot(piece);
}

void SimOverlay::put(Piece piece, std::shared_ptr<Sprite> sprite, std::vector<Subscription> presses) {
    // Only the old drawing goes: the parts of a new video panel are already in place.
    if (auto& old = slot(piece)) {
        old->removeFromParent();
        old.reset();
    }
    // Replacing the list drops the subscriptions of the previous sprite of this kind.
    presses_[static_cast<std::size_t>(piece)] = std::move(presses);
    auto layer = OverlayLayer::attach();
    // Without a layer nothing is drawn and the slot stays empty, so visible() reports false and
    // bounds() an empty rectangle.
    if (!layer) return;
    // Full-screen pieces above the banner and the native ad.
    if (piece == Piece::Interstitial || piece == Piece::Video)
        layer->addChild(sprite);
    else
        layer->addChildAt(sprite, 0);
    slot(piece) = std::move(sprite);
    // Must follow the assignment above, because it decides by looking at the filled slots.
    updateKeyCapture();
}

void SimOverlay::showBanner(const Rectangle& r, const std::string& unit) {
    auto s = panel(r, 0.97, "Banner (simulated) \u2013 " + unit, std::max(9.0, r.height * 0.26));
    s->name = "simBanner";
    std::vector<Subscription> presses;
    presses.push_back(onPress(s, actions_.bannerTap));
    put(Piece::Banner, std::move(s), std::move(presses));
}

void SimOverlay::showNative(const Rectangle& r, const std::string& unit) {
    // Text size follows the width within 9 to 22: a width of 280 gives 20, while 100 would give
    // 7.1 and is raised to 9.
    auto s = panel(r, 0.97, "Native ad (simulated) \u2013 " + unit, std::clamp(r.width / 14, 9.0, 22.0));
    s->name = "simNative";
    std::vector<Subscription> presses;
    presses.push_back(onPress(s, actions_.nativeTap));
    put(Piece::Native, std::move(s), std::move(presses));
}

void SimOverlay::showInterstitial(const std::string& unit) {
    // The card covers everything; its controls sit within what the device screen shows.
    Rectangle v = OverlayLayer::visibleArea();
    auto s = panel(OverlayLayer::coverArea(), 1.0, "Interstitial (simulated) \u2013 " + unit, 30);
    s->name = "simInterstitial";
    swallowInput(s);
    std::vector<Subscription> presses;
    presses.push_back(onPress(s, actions_.interstitialTap));
    double size = 72;
    // A square of 72 placed 24 in from the top right of the visible area: with a right edge at 800
    // it spans 704 to 776.
    auto close = button("close", "\u00d7", {v.right() - size - 24, v.y + 24, size, size}, 40);
    presses.push_back(onPress(close, actions_.interstitialClose));
    s->addChild(close);
    put(Piece::Interstitial, std::move(s), std::move(presses));
}

// Builds all parts once, including the reward text and close button that stay hidden until the
// video has ended. The bar rectangle is kept because the fill, the time text and the lower
// controls are all placed from it.
void SimOverlay::showVideo(const std::string& unit, const std::string& position) {
    Rectangle v = OverlayLayer::visibleArea();
    auto s = panel(OverlayLayer::coverArea(), 1.0,
                   "Rewarded video (simulated) \u2013 " + unit + " \u2013 " + position, 28);
    s->name = "simVideo";
    swallowInput(s);
    double cx = v.x + v.width / 2;
    double barW = std::min(480.0, v.width - 80);
    videoBarRect_ = {cx - barW / 2, v.y + v.height * 0.62, barW, 22};
    auto track = std::make_shared<Sprite>();
    track->graphics.lineStyle(2, kBorder, 1);
    track->graphics.beginFill(0xF2F2F2, 1);
    track->graphics.drawRect(videoBarRect_.x, videoBarRect_.y, videoBarRect_.width, videoBarRect_.height);
    track->graphics.endFill();
    track->mouseEnabled = false;
    s->addChild(track);
    videoBar_ = std::make_shared<Sprite>();
    videoBar_->mouseEnabled = false;
    s->addChild(videoBar_);
    videoTime_ = label("", videoBarRect_.x, videoBarRect_.bottom() + 10, barW, 36, 22);
    s->addChild(videoTime_);
    videoSkip_ = button("skip", "Skip", {v.right() - 160, v.y + 24, 136, 60}, 24);
    std::vector<Subscription> presses;
    presses.push_back(onPress(videoSkip_, actions_.videoSkip));
    s->addChild(videoSkip_);
    videoReward_ = label("Reward earned", v.x + 40, videoBarRect_.bottom() + 60, v.width - 80, 44, 30, true);
    videoReward_->visible = false;
    s->addChild(videoReward_);
    videoClose_ = button("videoClose", "Close", {cx - 90, videoBarRect_.bottom() + 130, 180, 64}, 26);
    videoClose_->visible = false;
    presses.push_back(onPress(videoClose_, actions_.videoClose));
    s->addChild(videoClose_);
    put(Piece::Video, std::move(s), std::move(presses));
    // Has to come after put(), as updateVideo() does nothing while the video slot is empty. It
    // sets the opening state: an empty bar, "1 s left" and the skip button, until the first real
    // progress arrives.
    updateVideo(0, 1, false);
}

void SimOverlay::updateVideo(double elapsedMs, double lengthMs, bool ended) {
    // Both are tested because the parts are created before put() fills the slot, and the slot
    // stays empty if there is no layer.
    if (!video_ || !videoBar_) return;
    // Share of the bar to fill: 1500 of 5000 ms gives 0.3, or 144 of a 480 wide bar. A length of
    // zero or less counts as full, which also avoids the division.
    double f = lengthMs > 0 ? std::clamp(elapsedMs / lengthMs, 0.0, 1.0) : 1.0;
    if (ended) f = 1.0;
    videoBar_->graphics.clear();
    videoBar_->graphics.beginFill(0x8C8C8C, 1);
    videoBar_->graphics.drawRect(videoBarRect_.x, videoBarRect_.y, videoBarRect_.width * f,
                                 videoBarRect_.height);
    videoBar_->graphics.endFill();
    // Rounded up to whole seconds, so 3500 ms left reads "4 s left" and 0 appears only when no
    // time remains.
    int left = ended ? 0 : static_cast<int>(std::ceil(std::max(0.0, lengthMs - elapsedMs) / 1000.0));
    videoTime_->setText(ended ? "Finished" : std::to_string(left) + " s left");
    // The controls follow ended, not the elapsed time: a full bar still offers Skip until the
    // caller reports the end.
    videoSkip_->visible = !ended;
    videoReward_->visible = ended;
    videoClose_->visible = ended;
}

// Harmless when the piece is not drawn. The presses are cleared even then, because put() stores
// them before it knows whether there is a layer.
void SimOverlay::hide(Piece piece) {
    auto& s = slot(piece);
    if (s) {
        s->removeFromParent();
        s.reset();
    }
    presses_[static_cast<std::size_t>(piece)].clear();
    // The members share ownership of the panel's parts and would keep them alive after the panel
    // is gone.
    if (piece == Piece::Video) {
        videoBar_.reset();
        videoTime_.reset();
        videoSkip_.reset();
        videoClose_.reset();
        videoReward_.reset();
    }
    updateKeyCapture();
}

void SimOverlay::hideAll() {
    for (Piece p : {Piece::Banner, Piece::Interstitial, Piece::Video, Piece::Native}) hide(p);
}

bool SimOverlay::visible(Piece piece) const {
    return slot(piece) != nullptr;
}

Rectangle SimOverlay::bounds(Piece piece) const {
    auto& s = slot(piece);
    if (!s) return {};
    return s->getBounds(nullptr);
}

std::shared_ptr<Sprite> SimOverlay::sprite(Piece piece) const {
    return slot(piece);
}

// Brings the key listener in line with what is shown: one while a full-screen piece is up, none
// otherwise. Repeated calls are cheap, as a listener already on the current stage is kept.
void SimOverlay::updateKeyCapture() {
    bool want = interstitial_ || video_;
    auto current = keyStage_.lock();
    if (!want) {
        keyCapture_.reset();
        keyStage_.reset();
        return;
    }
    Runtime* rt = Runtime::current();
    if (!rt) return;
    std::shared_ptr<DisplayObject> stage = rt->stagePtr();
    // keyStage_ is a weak reference, so it does not keep an old stage alive. If that stage is gone
    // or another one is current, the pointers differ and the listener is set up anew.
    if (current == stage) return;
    keyCapture_.reset();
    // Copied so that the listener holds the callback itself and needs no pointer to the overlay.
    auto back = actions_.back;
    keyCapture_ = stage->subscribe(
        events::KEY_DOWN,
        [back](Event& e) {
            // Each key is stopped, not just the two handled below, so typing does not travel
            // further while an ad covers the screen. The INT_MAX priority places this listener
            // ahead of those with a lower one on the stage.
            e.stopPropagation();
            if (e.keyCode == Keyboard::BACK || e.keyCode == Keyboard::ESCAPE) {
                e.preventDefault();
                if (back) back();
            }
        },
        INT_MAX);
    keyStage_ = stage;
}

}  // namespace platform::ext
