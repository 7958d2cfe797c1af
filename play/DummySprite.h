#pragma once
// An invisible filled rectangle that stands in as a container's hit area. It is a child of its
// owner (so it moves with it) and hidden (so it is never drawn); the input dispatcher still
// hit-tests it by its shape because it is the owner's hitArea.
#include <memory>

#include "platform/display/Sprite.h"

namespace platform {
class DisplayObjectContainer;
}

class DummySprite : public platform::Sprite {
  public:
    std::string className() const override { return "DummySprite"; }

    // Joins the owner at childIndex (clamped into the owner's child range), fills the rectangle
    // (x, y, width, height) in white, hides itself and becomes the owner's hit area. Must be held
    // by a shared_ptr. Nothing without an owner.
    void _start(const std::shared_ptr<platform::DisplayObjectContainer>& owner, double x = -100,
                double y = -100, double width = 840, double height = 1160, int childIndex = 0);
    // Leaves its parent, clears its drawing and, when it is still the parent's hit area, clears
    // that too. Nothing else happens without a parent.
    void _remove();
};
