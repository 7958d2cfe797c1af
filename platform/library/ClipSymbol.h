#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Timeline.h"
#include "platform/library/SymbolDefinitions.h"

namespace platform {

// A clip symbol ready to instantiate: its shared timeline, the timeline actions that every
// instance gets as frame scripts, and what each track is made of (for checks and tools).
struct ClipSymbol {
    struct TrackInfo {
        std::string kind;    // symbol, svg, rect, ellipse, text, field, empty, bitmap, sprite
        std::string symbol;  // nested symbol name (kind "symbol"), else ""
    };
    std::string name;
    std::string className;  // declared class ("" for none)
    std::shared_ptr<const Timeline> timeline;
    std::vector<FrameAction> actions;
    std::vector<TrackInfo> tracks;  // parallel to timeline->tracks
};

}  // namespace platform
