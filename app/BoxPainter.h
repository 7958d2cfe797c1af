#pragma once
#include <memory>

#include "platform/display/BitmapData.h"

// Draws the cardboard boxes that stand for a stage before it is finished, with a picture of the
// object on the label (in colour once unlocked, a silhouette before). Every box of one kind has
// the same outline, so marks and padlocks placed by code fit every stage.
class BoxPainter {
  public:
    // Selection-screen box: locked (silhouette label) or unlocked (colour label).
    static std::shared_ptr<platform::BitmapData> box(const platform::BitmapData& object, bool unlocked,
                                                     int width, int height);
    // House-view box: closed (silhouette label) or open (flaps up, colour label).
    static std::shared_ptr<platform::BitmapData> view(const platform::BitmapData& object, bool open,
                                                      int width, int height);
};
