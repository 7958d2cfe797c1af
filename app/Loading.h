#pragma once
// The curtain of a scene change (library symbol "Loading", 18 frames, child clip `_in`). It rests
// hidden off-screen on frame 1; played from frame 2 it shows itself at the centre of the design and
// covers the screen by frame 10 (the swap frame), is held on frame 11 until the new scene starts,
// uncovers it over frames 12 to 17 and leaves its parent on frame 18.
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

class Loading : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "Loading";
    static constexpr int kSwapFrame = 10;
    static constexpr int kHoldFrame = 11;
    static constexpr int kLastFrame = 18;

    Loading();
    std::string className() const override { return kClassName; }

    // The child clip `_in` (null when the artwork lacks it).
    std::shared_ptr<platform::MovieClip> _in() const;
};
