#pragma once
// The pick-up effect, played at the touch-down point when a part is taken from the tray; the play
// scene keeps a pool of ten (see EffectClip).
#include <memory>
#include <string>

#include "play/EffectClip.h"

namespace platform {
class Library;
}

class RunnerTori : public EffectClip {
  public:
    static constexpr const char* kClassName = "RunnerTori";
    static constexpr int kLastFrame = 14;

    static void bindSymbols(platform::Library& library);
    // An instance from the document object's library (made without artwork when there is none).
    static std::shared_ptr<RunnerTori> create();

    std::string className() const override { return kClassName; }
};
