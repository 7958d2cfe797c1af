#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DisplayObject;

// What a clip shows on each of its frames: the frame count, the labels, and the timeline children
// with their placement on every frame they exist on (tweens already resolved to one placement per
// frame). Made by the artwork library, shared by every instance of a symbol, never changed.
struct Timeline {
    struct Label {
        std::string name;
        int frame;  // from 1
    };
    struct Placement {
        double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
        bool visible = true;
        bool operator==(const Placement&) const = default;
    };
    struct Track {
        // Instance name of the child ("" for an anonymous one).
        std::string name;
        // Makes a new instance (a bound class, a nested clip, a drawing, a text field...). The clip
        // calls it when the track begins to exist on a frame it enters.
        std::function<std::shared_ptr<DisplayObject>()> make;
        // Placement per frame (index frame - 1); nullopt where the child does not exist. Tracks are
        // listed bottom to top.
        std::vector<std::optional<Placement>> frames;
    };

    int totalFrames = 1;
    std::vector<Label> labels;
    std::vector<Track> tracks;

    // Frame of a label, or 0 when there is none.
    int frameOf(const std::string& label) const {
        for (const auto& l : labels)
            if (l.name == label) return l.frame;
        return 0;
    }
};

}  // namespace platform
