/*
 * Turns symbol text into definitions, one line at a time. SymbolParser::parse cuts the text into
 * numbered lines and feeds them to a FileParser, which splits each into words and hands them to
 * the handler for the first word. Clip statements build on the last clip in the output, and keys
 * on that clip's last layer, so statement order carries the nesting. Handlers check a whole
 * statement before appending its result; a bad one adds an error and parsing goes on with the next
 * line.
 */
#include "platform/library/SymbolParser.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace platform {
namespace {

// Accepts a string only when strtod consumes all of it, so "12px" fails. Overflow, infinity and
// NaN are refused too, and out keeps its old value on failure.
bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Takes plain digits without a sign. The limit of nine digits keeps the largest value, 999999999,
// inside a 32-bit int, so the sum needs no overflow check; leading zeros count towards the limit.
bool parseInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

bool parseBool(const std::string& s, bool& out) {
    if (s == "1" || s == "true" || s == "yes") return out = true, true;
    if (s == "0" || s == "false" || s == "no") return out = false, true;
    return false;
}

struct KeyValue {
    std::string key, value;
    bool hasValue = false;
};

// Splits at the first '=', so a value may itself contain '='. hasValue separates a bare word from
// one with an empty value: "field" and "field=" differ in nothing else.
KeyValue splitKeyValue(const std::string& word) {
    KeyValue kv;
    auto eq = word.find('=');
    if (eq == std::string::npos) {
        kv.key = word;
    } else {
        kv.key = word.substr(0, eq);
        kv.value = word.substr(eq + 1);
        kv.hasValue = true;
    }
    return kv;
}

class FileParser {
  public:
    FileParser(const std::string& file, SymbolFile& out) : file_(file), out_(out) {}

    void line(std::string_view text, int number) {
        // Set before anything can fail, because error() and the definitions' line members read it.
        line_ = number;
        std::vector<std::string> w;
        if (!SymbolParser::splitWords(text, w)) return error("unclosed quote");
        // Blank lines and comments leave the current clip open, so they may stand between its
        // statements.
        if (w.empty() || w[0].starts_with("#")) return;
        const std::string& verb = w[0];
        if (verb == "clip") return clip(w);
        if (verb == "bitmap") return bitmap(w);
        if (verb == "sound") return sound(w);
        if (verb == "frames") return frames(w);
        if (verb == "label") return label(w);
        if (verb == "action") return action(w);
        if (verb == "layer") return layer(w);
        if (verb == "key") return key(w);
        error("unknown statement '" + verb + "'");
    }

  private:
    void error(const std::string& message) {
        out_.errors.push_back(file_ + ":" + std::to_string(line_) + ": " + message);
    }

    // Gives the clip that statements belong to, or reports an error and returns null, so callers
    // just return. The pointer lasts until clips next grows, which does not happen within the
    // handlers that use it.
    ClipDefinition* currentClip() {
        if (!inClip_ || out_.clips.empty()) {
            error("statement outside a clip");
            return nullptr;
        }
        return &out_.clips.back();
    }

    void clip(const std::vector<std::string>& w) {
        // Closed first and reopened only on success. After a bad clip header, the statements below
        // it are reported as outside a clip instead of being added to the previous clip.
        inClip_ = false;
        if (w.size() < 2 || w[1].empty()) return error("clip needs a name");
        ClipDefinition c;
        c.name = w[1];
        c.file = file_;
        c.line = line_;
        for (std::size_t i = 2; i < w.size(); ++i) {
            auto kv = splitKeyValue(w[i]);
            if (kv.key == "class" && kv.hasValue) {
                c.className = kv.value;
            } else if (kv.key == "frames" && kv.hasValue) {
                if (!parseInt(kv.value, c.frames) || c.frames < 1) return error("bad frame count");
            } else {
                return error("unknown clip option '" + w[i] + "'");
            }
        }
        // Appended after all options pass, so a failed header leaves no half-filled clip in the
        // output.
        out_.clips.push_back(std::move(c));
        inClip_ = true;
    }

    void frames(const std::vector<std::string>& w) {
        auto* c = currentClip();
        if (!c) return;
        int n = 0;
        if (w.size() != 2 || !parseInt(w[1], n) || n < 1) return error("frames needs a count >= 1");
        c->frames = n;
    }

    void label(const std::vector<std::string>& w) {
        auto* c = currentClip();
        if (!c) return;
        int f = 0;
        if (w.size() != 3 || w[1].empty() || !parseInt(w[2], f) || f < 1)
            return error("label <name> <frame>");
        c->labels.emplace_back(w[1], f);
    }

    void action(const std::vector<std::string>& w) {
        auto* c = currentClip();
        if (!c) return;
        FrameAction a;
        a.line = line_;
        if (w.size() < 3 || !parseInt(w[1], a.frame) || a.frame < 1)
            return error("action <frame> <verb> [arg]");
        a.verb = w[2];
        // The verbs fall into two groups by argument count: four words in all for those with a
        // target, three for stop and play. The argument stays text here, since a goto may name a
        // label or a frame number.
        bool needsArg =
            a.verb == "gotoAndStop" || a.verb == "gotoAndPlay" || a.verb == "hide" || a.verb == "show";
        bool noArg = a.verb == "stop" || a.verb == "play";
        if (!needsArg && !noArg) return error("unknown action '" + a.verb + "'");
        if (needsArg) {
            if (w.size() != 4 || w[3].empty()) return error("action " + a.verb + " needs one argument");
            a.arg = w[3];
        } else if (w.size() != 3) {
            return error("action " + a.verb + " takes no argument");
        }
        c->actions.push_back(std::move(a));
    }

    void layer(const std::vector<std::string>& w) {
        auto* c = currentClip();
        if (!c) return;
        if (w.size() < 3) return error("layer <instance|_> <source> ...");
        LayerDefinition l;
        l.line = line_;
        // An underscore stands for an anonymous child, stored as an empty name.
        l.name = w[1] == "_" ? "" : w[1];
        // The third word carries both the kind of source and its main value: "rect=0,0,40,20"
        // gives source "rect" and ref "0,0,40,20", which is then read into four numbers.
        auto src = splitKeyValue(w[2]);
        l.source = src.key;
        l.ref = src.value;
        if (l.source == "symbol" || l.source == "svg") {
            if (l.ref.empty()) return error(l.source + " needs a reference");
        } else if (l.source == "rect" || l.source == "ellipse") {
            if (!SymbolParser::parseNumbers(l.ref, l.numbers) || l.numbers.size() != 4)
                return error(l.source + " needs x,y,w,h");
        } else if (l.source == "text" || l.source == "field") {
            // "text=" is accepted as an empty text but a bare "text" is not; "field" may come
            // either way.
            if (l.source == "text" && !src.hasValue) return error("text needs text=<text>");
        } else if (l.source == "empty") {
            if (src.hasValue) return error("empty takes no value");
        } else {
            return error("unknown layer source '" + l.source + "'");
        }
        for (std::size_t i = 3; i < w.size(); ++i) {
            auto kv = splitKeyValue(w[i]);
            if (!kv.hasValue) return error("expected key=value, got '" + w[i] + "'");
            if (kv.key == "frames") {
                if (!SymbolParser::parseSpans(kv.value, l.spans))
                    return error("bad frame spans '" + kv.value + "'");
            } else {
                // Keys are not checked against the source here, so an unfamiliar one is stored
                // without an error. A repeated key keeps the last value.
                l.params[kv.key] = kv.value;
            }
        }
        // Checked against the frame count known at this line, so a frames statement that raises
        // the count has to come before the layers that need it.
        for (const auto& s : l.spans)
            if (s.last > c->frames)
                return error("layer span beyond the clip's " + std::to_string(c->frames) + " frames");
        c->layers.push_back(std::move(l));
    }

    void key(const std::vector<std::string>& w) {
        auto* c = currentClip();
        if (!c) return;
        if (c->layers.empty()) return error("key before any layer");
        KeyDefinition k;
        k.line = line_;
        // The frame must lie within the clip's count as it stands now: a clip left at the default
        // of 1 accepts keys at frame 1 alone.
        if (w.size() < 2 || !parseInt(w[1], k.frame) || k.frame < 1 || k.frame > c->frames)
            return error("key needs a frame within the clip");
        for (std::size_t i = 2; i < w.size(); ++i) {
            auto kv = splitKeyValue(w[i]);
            if (kv.key == "tween") {
                // A bare "tween" means linear. "tween=" gives an empty ease, which the next test
                // refuses, so the empty string in a stored key means that no tween was written.
                k.ease = kv.hasValue ? kv.value : "linear";
                if (k.ease != "linear" && k.ease != "in" && k.ease != "out" && k.ease != "inout")
                    return error("unknown ease '" + k.ease + "'");
                continue;
            }
            if (!kv.hasValue) return error("expected key=value, got '" + w[i] + "'");
            double v = 0;
            // Handled before the number is parsed, since values such as "true" or "no" would fail
            // there.
            if (kv.key == "visible") {
                bool b = true;
                if (!parseBool(kv.value, b)) return error("visible=0|1");
                k.visible = b;
                continue;
            }
            if (!parseDouble(kv.value, v)) return error("bad number '" + kv.value + "'");
            // Properties are assigned in word order, so "scale=2 sx=3" leaves scaleX at 3 and
            // scaleY at 2, while "sx=3 scale=2" sets both to 2. Those not named stay unset, which
            // is how they carry over from the previous keyframe.
            if (kv.key == "x")
                k.x = v;
            else if (kv.key == "y")
                k.y = v;
            else if (kv.key == "sx")
                k.scaleX = v;
            else if (kv.key == "sy")
                k.scaleY = v;
            else if (kv.key == "scale")
                k.scaleX = k.scaleY = v;
            else if (kv.key == "r")
                k.rotation = v;
            else if (kv.key == "a")
                k.alpha = v;
            else
                return error("unknown key property '" + kv.key + "'");
        }
        // Keys attach to the latest layer and must strictly increase: after frame 10 the next may
        // be 11, but a second 10 is refused.
        auto& keys = c->layers.back().keys;
        if (!keys.empty() && keys.back().frame >= k.frame)
            return error("keyframes must be in increasing order");
        keys.push_back(std::move(k));
    }

    void bitmap(const std::vector<std::string>& w) {
        // A bitmap ends the open clip even when the statement turns out to be bad, so a later
        // layer needs a new clip line.
        inClip_ = false;
        if (w.size() < 3 || w[1].empty()) return error("bitmap <name> svg=<file>[#id]");
        BitmapDefinition b;
        b.name = w[1];
        b.file = file_;
        b.line = line_;
        for (std::size_t i = 2; i < w.size(); ++i) {
            auto kv = splitKeyValue(w[i]);
            // An empty "svg=" does not match here and ends up reported as an unknown option.
            if (kv.key == "svg" && !kv.value.empty()) {
                b.svg = kv.value;
            } else if (kv.key == "scale") {
                // Zero is excluded and 16 is allowed. An option without a value fails too, because
                // parseDouble refuses an empty string.
                if (!parseDouble(kv.value, b.scale) || b.scale <= 0 || b.scale > 16)
                    return error("bad scale");
            } else if (kv.key == "pad") {
                if (!parseInt(kv.value, b.pad) || b.pad > 256) return error("bad pad");
            } else {
                return error("unknown bitmap option '" + w[i] + "'");
            }
        }
        if (b.svg.empty()) return error("bitmap needs svg=");
        out_.bitmaps.push_back(std::move(b));
    }

    void sound(const std::vector<std::string>& w) {
        // As with bitmap, the open clip ends here whether or not the sound is valid.
        inClip_ = false;
        if (w.size() != 3 || w[1].empty()) return error("sound <name> file=<file.wav>");
        auto kv = splitKeyValue(w[2]);
        if (kv.key != "file" || kv.value.empty()) return error("sound needs file=");
        out_.sounds.push_back({w[1], kv.value, line_});
    }

    // Held by reference, so the file name and the output must outlive the parser; parse() keeps it
    // as a local for that one call.
    const std::string& file_;
    SymbolFile& out_;
    int line_ = 0;
    bool inClip_ = false;
};

}  // namespace

// Quotes may open and close anywhere in a word, and blanks inside them do not split it: text="Tap
// to start" is one word, text=Tap to start. A pair of quotes with nothing inside still yields an
// empty word, which is why handlers test names for emptiness.
bool SymbolParser::splitWords(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    std::size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) break;
        std::string word;
        while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] == '"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    char c = line[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c == '\\' && i < n) {
                        char e = line[i++];
                        // Apart from n and r, an escaped character stands for itself, which covers
                        // the quote and the backslash.
                        word += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
                    } else {
                        word += c;
                    }
                }
                if (!closed) return false;
            } else {
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

// Reads "1-5,9-12" as the spans 1 to 5 and 9 to 12, and a lone "3" as 3 to 3. Spans are added to
// what the vector already holds, so a second frames= on a layer extends the first; on failure,
// those read before the bad part remain.
bool SymbolParser::parseSpans(const std::string& text, std::vector<FrameSpan>& spans) {
    std::size_t start = 0;
    // The comparison includes the end of the text so that a trailing comma is caught: "1-5,"
    // leaves an empty last part, which parseInt refuses.
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        FrameSpan s;
        auto dash = part.find('-');
        if (dash == std::string::npos) {
            if (!parseInt(part, s.first)) return false;
            s.last = s.first;
        } else if (!parseInt(part.substr(0, dash), s.first) || !parseInt(part.substr(dash + 1), s.last)) {
            return false;
        }
        if (s.first < 1 || s.last < s.first) return false;
        spans.push_back(s);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !spans.empty();
}

bool SymbolParser::parseNumbers(const std::string& text, std::vector<double>& numbers) {
    // Unlike parseSpans, this starts from an empty vector, so the caller can test its size for the
    // number of values given.
    numbers.clear();
    std::size_t start = 0;
    while (true) {
        auto comma = text.find(',', start);
        double v = 0;
        // An empty piece fails, so "", "1,,2" and "1,2," are all malformed.
        if (!parseDouble(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                         v))
            return false;
        numbers.push_back(v);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// Adds to out without clearing it, so several files can be gathered into one SymbolFile. Each call
// has its own FileParser, so an open clip does not reach into the next file.
void SymbolParser::parse(std::string_view text, const std::string& fileName, SymbolFile& out) {
    FileParser p(fileName, out);
    int number = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        auto nl = text.find('\n', pos);
        std::string_view ln =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Numbers start at 1 and count blank and comment lines too, so errors match the file. A
        // carriage return left before the newline is dropped by splitWords as a blank.
        p.line(ln, ++number);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
}

}  // namespace platform
