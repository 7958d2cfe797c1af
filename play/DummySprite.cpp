/*
 * Attaches a hidden rectangle to a container as its touch shape and, on removal, takes back only
 * what is still its own.
 */
#include "play/DummySprite.h"

#include <algorithm>

#include "platform/display/DisplayObjectContainer.h"

void DummySprite::_start(const std::shared_ptr<platform::DisplayObjectContainer>& owner, double x, double y,
                         double width, double height, int childIndex) {
    if (!owner) return;
    auto self = sharedAs<DummySprite>();
    owner->addChildAt(self, std::clamp(childIndex, 0, owner->numChildren()));
    graphics.clear();
    graphics.beginFill(0xFFFFFF);
    graphics.drawRect(x, y, width, height);
    graphics.endFill();
    visible = false;
    owner->hitArea = self;
}

void DummySprite::_remove() {
    auto owner = parent();
    if (!owner) return;
    // Keeps this object alive through removeChild, which may drop the last other reference.
    auto self = shared_from_this();
    owner->removeChild(self);
    graphics.clear();
    if (owner->hitArea == self) owner->hitArea = nullptr;
}
