#pragma once
// The clear banner: 31 frames of "complete" with sparkles and fireworks, and two party poppers k1
// and k2. Frame 1 hides and stops the poppers, frame 30 shows them and plays them from their
// frame 11, frame 31 stops the banner. The owner plays the sounds by the banner's frame.
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

class ClearMC : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "ClearMC";
    static constexpr int kLastFrame = 31;
    static constexpr int kPoppersFrame = 30;
    static constexpr int kPopperStartFrame = 11;

    // The banner made from the document object's library (binding the class when needed); made
    // without artwork when the symbol is missing.
    static std::shared_ptr<ClearMC> create();

    ClearMC();
    std::string className() const override { return kClassName; }

  private:
    void poppers(bool shown, int playFrom);
};
