#pragma once
// One difficulty star beside a stage box: the empty (star_1) or filled (star_2) star, centred on
// the clip. Takes no touches.
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

namespace platform {
class Bitmap;
}

class SelectStar : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "SelectStar";
    static constexpr int EMPTY = 1, FILLED = 2;

    // Replaces the editor content with the empty star.
    SelectStar();
    std::string className() const override { return kClassName; }

    // Shows star_<n>, centred.
    void _change_star(int n);
    // The star now shown (1 empty, 2 filled).
    int shown() const { return shown_; }
    void _remove();

  private:
    std::shared_ptr<platform::Bitmap> star_;
    int shown_ = 0;
};
