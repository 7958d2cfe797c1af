#pragma once
// The snap-in effect, played at the slot when a part lands in it; the play scene keeps a pool of
// ten (see EffectClip).
#include <memory>
#include <string>

#include "play/EffectClip.h"

namespace platform {
class Library;
}

class PartsHamari : public EffectClip {
  public:
    static constexpr const char* kClassName = "PartsHamari";
    static constexpr int kLastFrame = 18;

    static void bindSymbols(platform::Library& library);
    // An instance from the document object's library (made without artwork when there is none).
    static std::shared_ptr<PartsHamari> create();

    std::string className() const override { return kClassName; }
};
