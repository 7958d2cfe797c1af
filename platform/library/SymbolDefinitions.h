#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The parsed form of the symbol files in assets/symbols/*.sym (grammar in SymbolParser.h). Plain
// data: the library turns a ClipDefinition into a Timeline when the symbol is first instantiated.

// One keyframe of a layer. Unset properties carry over from the previous keyframe.
struct KeyDefinition {
    int frame = 1;
    std::optional<double> x, y, scaleX, scaleY, rotation, alpha;
    std::optional<bool> visible;
    // Tween from this keyframe to the next one; empty means hold.
    std::string ease;  // "", "linear", "in", "out", "inout"
    int line = 0;
};

// Inclusive frame span.
struct FrameSpan {
    int first = 1;
    int last = 1;
};

// A timeline child. `source` says what it is:
//   symbol  nested library symbol (clip, bound class or bitmap symbol); `ref` is its name
//   svg     vector drawing; `ref` is "file.svg" or "file.svg#element"
//   rect    rectangle shape: `numbers` x, y, w, h (round = corner radius)
//   ellipse ellipse shape: `numbers` x, y, w, h
//   text    static text (takes no touches); field: dynamic text field
//   empty   an empty holder clip
struct LayerDefinition {
    std::string name;  // "" for an anonymous child
    std::string source;
    std::string ref;
    std::vector<double> numbers;
    std::map<std::string, std::string> params;  // every other key=value of the line
    std::vector<FrameSpan> spans;               // empty: every frame
    std::vector<KeyDefinition> keys;
    int line = 0;
};

// A timeline action that becomes a frame script of every instance.
struct FrameAction {
    int frame = 1;
    std::string verb;  // stop, play, gotoAndStop, gotoAndPlay, hide, show
    std::string arg;   // frame number or label (gotos), child name (hide/show)
    int line = 0;
};

struct ClipDefinition {
    std::string name;
    std::string className;  // declared C++ class, "" for none
    int frames = 1;
    std::vector<std::pair<std::string, int>> labels;
    std::vector<FrameAction> actions;
    std::vector<LayerDefinition> layers;  // bottom to top
    std::string file;
    int line = 0;
};

struct BitmapDefinition {
    std::string name;
    std::string svg;  // "file.svg" (whole document) or "file.svg#element"
    double scale = 1;
    int pad = 0;
    std::string file;
    int line = 0;
};

struct SoundDefinition {
    std::string name;
    std::string file;  // relative to assets/sounds
    int line = 0;
};

struct SymbolFile {
    std::vector<ClipDefinition> clips;
    std::vector<BitmapDefinition> bitmaps;
    std::vector<SoundDefinition> sounds;
    std::vector<std::string> errors;  // "file:line: message"
};

}  // namespace platform
