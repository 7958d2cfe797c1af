#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/display/EventDispatcher.h"
#include "platform/display/Rectangle.h"

namespace platform {
class Sprite;
class TextField;
}  // namespace platform

namespace platform::ext {

// The drawings of the simulated ad SDK in the OverlayLayer: neutral grey panels with a hatched
// border and a "(simulated)" label in DejaVu Sans, so that no screenshot can be taken for game
// artwork. Banner and native ad take only presses that begin on them; the interstitial and the video
// cover the whole visible area and take every pointer and touch event while they are up (nothing
// reaches the game beneath), and the back key goes to `onBack` first.
class SimOverlay {
  public:
    enum class Piece { Banner, Interstitial, Video, Native };
    struct Actions {
        std::function<void()> bannerTap, interstitialTap, interstitialClose, nativeTap, videoSkip, videoClose;
        // The back key while a full-screen piece is up.
        std::function<void()> back;
    };

    explicit SimOverlay(Actions actions);
    ~SimOverlay();
    SimOverlay(const SimOverlay&) = delete;
    SimOverlay& operator=(const SimOverlay&) = delete;

    void showBanner(const Rectangle& stageRect, const std::string& unit);
    void showInterstitial(const std::string& unit);
    void showVideo(const std::string& unit, const std::string& position);
    // Progress of the video: elapsed and total ms; once ended, "Reward earned" and a Close button.
    void updateVideo(double elapsedMs, double lengthMs, bool ended);
    void showNative(const Rectangle& stageRect, const std::string& unit);
    void hide(Piece piece);
    void hideAll();

    bool visible(Piece piece) const;
    // Stage rectangle of a visible piece (empty when hidden).
    Rectangle bounds(Piece piece) const;
    // The piece's display object (tests find its buttons by name: "close", "skip", "videoClose").
    std::shared_ptr<Sprite> sprite(Piece piece) const;

  private:
    std::shared_ptr<Sprite>& slot(Piece piece);
    const std::shared_ptr<Sprite>& slot(Piece piece) const;
    void put(Piece piece, std::shared_ptr<Sprite> sprite, std::vector<Subscription> presses);
    void updateKeyCapture();

    Actions actions_;
    std::shared_ptr<Sprite> banner_, interstitial_, video_, native_;
    std::shared_ptr<TextField> videoTime_;
    std::shared_ptr<Sprite> videoBar_, videoSkip_, videoClose_;
    std::shared_ptr<TextField> videoReward_;
    Rectangle videoBarRect_;
    // The key listener on the stage while a full-screen piece is up.
    std::weak_ptr<DisplayObject> keyStage_;
    Subscription keyCapture_;
    // The press handlers of each piece's drawing and buttons, by Piece: they go with the piece.
    std::array<std::vector<Subscription>, 4> presses_;
};

}  // namespace platform::ext
