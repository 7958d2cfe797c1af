#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/library/SymbolDefinitions.h"

namespace platform {

// Reads the line-based symbol format of assets/symbols/*.sym.
//
// One statement per line; indentation is only for the reader. A line whose first non-blank
// character is '#' is a comment. Words are separated by blanks; a word may be "quoted" (with the
// escapes \" \\ \n) so that names and texts can hold blanks; key=value pairs may quote the value
// (text="Tap to start"). Names are any UTF-8 text.
//
//   clip <name> [class=<Class>] [frames=<n>]      starts a clip symbol (default 1 frame)
//     label <label> <frame>
//     action <frame> <verb> [arg]                 stop | play | gotoAndStop <n|label> |
//                                                 gotoAndPlay <n|label> | hide <child> | show <child>
//     layer <instance|_> <source> [frames=<spans>] [more key=value]   a timeline child, bottom first
//       key <frame> [x= y= sx= sy= scale= r= a= visible=0|1] [tween[=linear|in|out|inout]]
//   bitmap <name> svg=<file>[#<id>] [scale=<s>] [pad=<px>]
//   sound <name> file=<file.wav>
//
// Layer sources (the first key=value after the instance name):
//   symbol=<name>                  nested library symbol
//   svg=<file>[#<id>] [reg=center|<x>,<y>]   vector drawing; reg moves that point to the origin
//                                  backdrop=1: still, opaque and of flat colours (a scene's
//                                  backdrop), kept as runs of pixels rather than as a raster
//   rect=<x>,<y>,<w>,<h> [fill=<colour>] [fillAlpha=<a>] [round=<r>] [line=<w>] [lineColor=<c>]
//   ellipse=<x>,<y>,<w>,<h> (same paint keys)
//   text=<text> | field[=<text>]   static text / dynamic text field; keys box=<x>,<y>,<w>,<h>
//                                  size= color= bold=1 align=left|center|right font= wrap=1
//                                  multiline=1 leading=
//   empty                          holder clip
// Any layer may carry set.<child>=<text>: sets the text of that named text field of the instance
// (a button's label). frames= takes spans such as 1-18 or 1-5,9-12 (default: every frame).
// Colours are #rrggbb or palette names (assets/kit/palette.txt).
//
// Keyframes hold their values until the next keyframe, or tween to it with `tween`; frames of the
// span before the first keyframe take the first keyframe's values.
class SymbolParser {
  public:
    // Parses one file's text into `out`, appending; problems go to out.errors.
    static void parse(std::string_view text, const std::string& fileName, SymbolFile& out);

    // Splits a line into words (quotes removed, escapes resolved). Returns false on an unclosed quote.
    static bool splitWords(std::string_view line, std::vector<std::string>& words);
    // Parses "1-18" / "3" / "1-5,9-12"; false when malformed.
    static bool parseSpans(const std::string& text, std::vector<FrameSpan>& spans);
    // Parses comma-separated numbers.
    static bool parseNumbers(const std::string& text, std::vector<double>& numbers);
};

}  // namespace platform
