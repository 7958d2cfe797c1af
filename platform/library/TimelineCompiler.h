#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Drawing.h"
#include "platform/display/Timeline.h"
#include "platform/library/ClipSymbol.h"
#include "platform/library/Palette.h"
#include "platform/library/SymbolDefinitions.h"

namespace platform {

class DisplayObject;

// Turns a parsed clip definition into a ClipSymbol: one Timeline track per layer, with the
// keyframes baked into one placement per frame and a factory for the child's instances.
class TimelineCompiler {
  public:
    struct Context {
        // Makes an instance of a nested symbol (never null: a placeholder when it is missing).
        std::function<std::shared_ptr<DisplayObject>(const std::string& symbol)> instantiate;
        // Resolves "file.svg[#id]" with a registration point ("", "center" or "x,y"); null plus
        // `error` when it cannot.
        std::function<std::shared_ptr<const Drawing>(const std::string& ref, const std::string& reg,
                                                     std::string& error)>
            drawing;
        const Palette* palette = nullptr;
    };

    // Problems (unknown colours, unresolved drawings...) are appended to `errors` as
    // "file:line: message"; the affected child is left empty rather than dropped.
    static std::shared_ptr<ClipSymbol> compile(const ClipDefinition& def, const Context& context,
                                               std::vector<std::string>& errors);

    // Placement of a layer on every frame of a clip of `totalFrames` frames (nullopt where the
    // layer does not exist).
    static std::vector<std::optional<Timeline::Placement>> bake(const LayerDefinition& layer,
                                                                int totalFrames);

    // Eased fraction for the tween kinds of the format.
    static double ease(const std::string& kind, double t);

    // A one-frame timeline with nothing on it (holders, class-only symbols).
    static std::shared_ptr<const Timeline> emptyTimeline();
};

}  // namespace platform
