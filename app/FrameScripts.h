#pragma once
// The frame scripts of the editor clips that have no class of their own, registered with the
// artwork library by symbol name: the title animation, the play scene's menu band, the house-opening
// animation, the stage pop-up's caution text and the layout guides. Each script runs every time its
// clip shows its frame.
#include <string>

namespace platform {
class Library;
}

class FrameScripts {
  public:
    FrameScripts() = delete;

    static inline const std::string TITLE_ANIM = "タイトル画面_34";
    static inline const std::string MENU_BAND = "メニューボタン_88";
    static inline const std::string HOUSE_ANIM = "部屋_家が開くアニメ_完成_104";
    static inline const std::string CAUTION_TEXT = "セレクトシーン_セレクトポップ_注意文_2381";
    static inline const std::string GUIDE_600x500 = "_600x500位置合わせ用_25";
    static inline const std::string GUIDE_300x250 = "シンボル2_11";
    static inline const std::string BACKGROUND_GUIDE_27 = "背景合わせ完成_27";
    static inline const std::string BACKGROUND_GUIDE_6 = "背景合わせ完成_6";

    // Frames the owners rely on.
    static constexpr int kTitleEventFrame = 67, kTitleLastFrame = 78;
    static constexpr int kBandOpenFrame = 11, kBandLastFrame = 16;
    static constexpr int kHouseOpenFrame = 27, kHouseLastFrame = 55;

    // Registers every script with `library`, for the instances it makes from now on. Call once per
    // library, before the first scene is built (a second call doubles the scripts, which all do
    // the same thing again harmlessly).
    static void registerAll(platform::Library& library);
};
