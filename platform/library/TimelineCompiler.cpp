/*
 * Compiles a clip definition layer by layer into a timeline whose tweens are already worked out:
 * bake() computes the placements, and a closure chosen by the layer's source builds the child
 * whenever an instance is wanted. The closures hold copies of what they need, so they do not
 * depend on the definition or the context once compile() has returned. Drawings and shapes are
 * prepared once, while nested symbols are looked up at instantiation. Labels enter the timeline
 * first, because the closing checks resolve goto targets through it. Problems are collected as
 * text and do not stop the compilation.
 */
#include "platform/library/TimelineCompiler.h"

#include <cmath>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/DrawingView.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"
#include "platform/library/SymbolParser.h"

namespace platform {
namespace {

// A layer's complete state at one key. The defaults stand for properties that no key has set so
// far.
struct Resolved {
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
};

// Overlays only the properties the key sets, so the rest carry over from the state passed in.
Resolved apply(Resolved r, const KeyDefinition& k) {
    if (k.x) r.x = *k.x;
    if (k.y) r.y = *k.y;
    if (k.scaleX) r.scaleX = *k.scaleX;
    if (k.scaleY) r.scaleY = *k.scaleY;
    if (k.rotation) r.rotation = *k.rotation;
    if (k.alpha) r.alpha = *k.alpha;
    if (k.visible) r.visible = *k.visible;
    return r;
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

std::string where(const std::string& file, int line) {
    return file + ":" + std::to_string(line) + ": ";
}

// Follows a dotted path of child names down from root: "menu.title" finds "menu" in root, then
// "title" inside it. The result is null as soon as a name is missing or a step is not a container.
std::shared_ptr<DisplayObject> findPath(const std::shared_ptr<DisplayObject>& root, const std::string& path) {
    std::shared_ptr<DisplayObject> cur = root;
    std::size_t start = 0;
    while (cur && start <= path.size()) {
        auto dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        auto container = std::dynamic_pointer_cast<DisplayObjectContainer>(cur);
        cur = container ? container->getChildByName(part) : nullptr;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return cur;
}

// Writes `out` only when the parameter is exactly one number. Otherwise the caller's initial value
// stands, which is how the defaults in compile() work.
bool paramNumber(const LayerDefinition& l, const char* key, double& out) {
    auto it = l.params.find(key);
    if (it == l.params.end()) return false;
    std::vector<double> v;
    if (!SymbolParser::parseNumbers(it->second, v) || v.size() != 1) return false;
    out = v[0];
    return true;
}

// The match is exact and case-sensitive: "TRUE" or "on" counts as false, just like a missing
// parameter.
bool paramFlag(const LayerDefinition& l, const char* key) {
    auto it = l.params.find(key);
    return it != l.params.end() && (it->second == "1" || it->second == "true" || it->second == "yes");
}

}  // namespace

// Each curve maps 0 to 0 and 1 to 1. At t = 0.5, "in" gives 0.25, "out" 0.75 and "inout" 0.5; any
// other name is linear.
double TimelineCompiler::ease(const std::string& kind, double t) {
    if (kind == "in") return t * t;
    if (kind == "out") return 1 - (1 - t) * (1 - t);
    if (kind == "inout") return t * t * (3 - 2 * t);
    return t;
}

// All callers share this one immutable instance, created on the first call.
std::shared_ptr<const Timeline> TimelineCompiler::emptyTimeline() {
    static const auto empty = std::make_shared<const Timeline>();
    return empty;
}

// Frames are numbered from 1 and stored at index f - 1. Example: with keys at frame 1 (x = 0, ease
// "in") and frame 5 (x = 100), frame 3 has t = 2/4, eased to 0.25, so x = 25.
std::vector<std::optional<Timeline::Placement>> TimelineCompiler::bake(const LayerDefinition& layer,
                                                                       int totalFrames) {
    // At least one slot is made even for a zero or negative frame count; the loops below then
    // leave it empty.
    std::vector<std::optional<Timeline::Placement>> frames(std::size_t(std::max(totalFrames, 1)));
    // A layer without spans exists on every frame; otherwise only the frames its spans cover are
    // switched on.
    std::vector<bool> exists(frames.size(), layer.spans.empty());
    for (const auto& s : layer.spans)
        for (int f = s.first; f <= s.last && f <= totalFrames; ++f) exists[std::size_t(f - 1)] = true;

    // Keys are cumulative: if the first sets x = 10 and the second only alpha = 0.5, the second
    // resolves to both. Tweens can therefore read complete states at either end.
    std::vector<Resolved> resolved;
    Resolved cur;
    for (const auto& k : layer.keys) resolved.push_back(cur = apply(cur, k));

    for (int f = 1; f <= totalFrames; ++f) {
        if (!exists[std::size_t(f - 1)]) continue;
        Resolved r;
        if (!layer.keys.empty()) {
            // Finds the last key at or before f, which requires the keys to be in ascending frame
            // order. Frames before the first key stay at i = 0 and take that key's state.
            std::size_t i = 0;
            while (i + 1 < layer.keys.size() && layer.keys[i + 1].frame <= f) ++i;
            r = resolved[i];
            const auto& k = layer.keys[i];
            // A tween needs a key already reached and another one after it. Without an ease, the
            // state is held until the next key.
            if (k.frame <= f && !k.ease.empty() && i + 1 < layer.keys.size()) {
                const Resolved& n = resolved[i + 1];
                // The search stopped because the next key lies beyond f, so the divisor is
                // positive and the fraction stays below 1.
                double t = ease(k.ease, double(f - k.frame) / double(layer.keys[i + 1].frame - k.frame));
                r.x = lerp(r.x, n.x, t);
                r.y = lerp(r.y, n.y, t);
                r.scaleX = lerp(r.scaleX, n.scaleX, t);
                r.scaleY = lerp(r.scaleY, n.scaleY, t);
                // Angles are blended as plain numbers, not by the shortest turn: 350 to 10 passes
                // through 180. Visibility is not blended and switches at the key.
                r.rotation = lerp(r.rotation, n.rotation, t);
                r.alpha = lerp(r.alpha, n.alpha, t);
            }
        }
        frames[std::size_t(f - 1)] =
            Timeline::Placement{r.x, r.y, r.scaleX, r.scaleY, r.rotation, r.alpha, r.visible};
    }
    return frames;
}

std::shared_ptr<ClipSymbol> TimelineCompiler::compile(const ClipDefinition& def, const Context& ctx,
                                                      std::vector<std::string>& errors) {
    auto symbol = std::make_shared<ClipSymbol>();
    symbol->name = def.name;
    symbol->className = def.className;
    symbol->actions = def.actions;
    auto timeline = std::make_shared<Timeline>();
    timeline->totalFrames = def.frames;
    for (const auto& [label, frame] : def.labels) timeline->labels.push_back({label, frame});

    // A missing parameter quietly yields the fallback, whereas a colour the palette does not know
    // is also reported. Without a palette, every colour that is given counts as unknown.
    auto color = [&](const LayerDefinition& l, const char* key, std::uint32_t fallback) {
        auto it = l.params.find(key);
        if (it == l.params.end()) return fallback;
        std::uint32_t rgb = fallback;
        if (!ctx.palette || !ctx.palette->color(it->second, rgb))
            errors.push_back(where(def.file, l.line) + "unknown colour '" + it->second + "'");
        return rgb;
    };

    for (const auto& layer : def.layers) {
        Timeline::Track track;
        track.name = layer.name;
        track.frames = bake(layer, def.frames);
        ClipSymbol::TrackInfo info{layer.source, ""};
        const std::string name = layer.name;

        // set.<child>=<text> pairs for nested instances.
        std::vector<std::pair<std::string, std::string>> sets;
        // The part after "set." is a path for findPath(), so "set.menu.title" targets
        // "menu.title". A bare "set." is skipped.
        for (const auto& [k, v] : layer.params)
            if (k.starts_with("set.") && k.size() > 4) sets.emplace_back(k.substr(4), v);

        if (layer.source == "symbol") {
            info.symbol = layer.ref;
            // Copied out of the context because the factory may run long after compile() has
            // returned.
            auto instantiate = ctx.instantiate;
            std::string ref = layer.ref;
            track.make = [instantiate, ref, name, sets]() -> std::shared_ptr<DisplayObject> {
                auto obj = instantiate(ref);
                // A null result still becomes a named, empty clip, so the child keeps its place
                // and its name.
                if (!obj) obj = std::make_shared<MovieClip>(emptyTimeline());
                obj->name = name;
                for (const auto& [path, text] : sets)
                    if (auto tf = std::dynamic_pointer_cast<TextField>(findPath(obj, path)))
                        tf->setText(text);
                return obj;
            };
        } else if (layer.source == "svg") {
            std::string error;
            auto reg = layer.params.count("reg") ? layer.params.at("reg") : std::string();
            // Resolved once here and shared by every view the factory makes. After a failure the
            // factory still makes a view, holding a null drawing.
            std::shared_ptr<const Drawing> drawing =
                ctx.drawing ? ctx.drawing(layer.ref, reg, error) : nullptr;
            if (!drawing) errors.push_back(where(def.file, layer.line) + error);
            const bool backdrop = paramFlag(layer, "backdrop");
            track.make = [drawing, name, backdrop]() -> std::shared_ptr<DisplayObject> {
                auto view = std::make_shared<DrawingView>(drawing);
                view->name = name;
                view->backdrop = backdrop;
                return view;
            };
        } else if (layer.source == "rect" || layer.source == "ellipse") {
            Graphics g;
            // The negative line width means no outline; only a width above zero draws one.
            double fillAlpha = 1, round = 0, line = -1;
            paramNumber(layer, "fillAlpha", fillAlpha);
            paramNumber(layer, "round", round);
            paramNumber(layer, "line", line);
            if (line > 0) g.lineStyle(line, color(layer, "lineColor", 0x000000));
            // Leaving out the fill gives an outline-only shape if there is a line, but a black
            // filled one if there is none.
            if (!layer.params.count("fill") && line > 0) {
                // outline only
            } else {
                g.beginFill(color(layer, "fill", 0x000000), fillAlpha);
            }
            // The layer must carry at least four numbers. A positive `round` is doubled for both
            // corner arguments, so 5 is passed as 10.
            const auto& n = layer.numbers;
            if (layer.source == "ellipse")
                g.drawEllipse(n[0], n[1], n[2], n[3]);
            else if (round > 0)
                g.drawRoundRect(n[0], n[1], n[2], n[3], round * 2, round * 2);
            else
                g.drawRect(n[0], n[1], n[2], n[3]);
            g.endFill();
            track.make = [g, name]() -> std::shared_ptr<DisplayObject> {
                auto shape = std::make_shared<Shape>();
                shape->graphics = g;
                shape->name = name;
                return shape;
            };
        } else if (layer.source == "text" || layer.source == "field") {
            TextFormat fmt;
            double size = fmt.size, leading = 0;
            if (paramNumber(layer, "size", size)) fmt.size = size;
            if (paramNumber(layer, "leading", leading)) fmt.leading = leading;
            fmt.color = color(layer, "color", 0x000000);
            fmt.bold = paramFlag(layer, "bold");
            if (layer.params.count("font")) fmt.font = layer.params.at("font");
            if (layer.params.count("align")) {
                // "left" changes nothing and keeps the format's own default, as does an unknown
                // value after it is reported.
                const auto& a = layer.params.at("align");
                if (a == "center")
                    fmt.align = TextFormat::Align::Center;
                else if (a == "right")
                    fmt.align = TextFormat::Align::Right;
                else if (a != "left")
                    errors.push_back(where(def.file, layer.line) + "align=left|center|right");
            }
            // The default height follows the font size, so this must come after `size` is read:
            // size 20 gives a height of 30.
            std::vector<double> box{0, 0, 200, fmt.size * 1.5};
            if (layer.params.count("box") &&
                (!SymbolParser::parseNumbers(layer.params.at("box"), box) || box.size() != 4)) {
                errors.push_back(where(def.file, layer.line) + "box=x,y,w,h");
                // The failed parse may have left another count of values, and all four are indexed
                // below.
                box = {0, 0, 200, fmt.size * 1.5};
            }
            // The box's corner is part of the placement, so keyframes move the field as a whole.
            for (auto& p : track.frames)
                if (p) p->x += box[0], p->y += box[1];
            bool isStatic = layer.source == "text";
            // Wrapping implies multiline, even when only `wrap` is set.
            bool wrap = paramFlag(layer, "wrap"), multi = paramFlag(layer, "multiline") || wrap;
            // The layer's ref takes precedence; the `text` parameter is used only when ref is
            // empty.
            std::string text =
                layer.ref.empty() && layer.params.count("text") ? layer.params.at("text") : layer.ref;
            double w = box[2], h = box[3];
            track.make = [fmt, text, w, h, wrap, multi, isStatic, name]() -> std::shared_ptr<DisplayObject> {
                auto tf = std::make_shared<TextField>();
                tf->name = name;
                tf->defaultTextFormat = fmt;
                tf->boxWidth = w;
                tf->boxHeight = h;
                tf->wordWrap = wrap;
                tf->multiline = multi;
                tf->selectable = false;
                if (isStatic) tf->mouseEnabled = false;
                tf->setText(text);
                return tf;
            };
        } else {  // empty
            // Any source not matched above also ends up here as an empty named clip.
            track.make = [name]() -> std::shared_ptr<DisplayObject> {
                auto clip = std::make_shared<MovieClip>(emptyTimeline());
                clip->name = name;
                return clip;
            };
        }
        // Both lists grow together, so the same index describes the same layer in the timeline and
        // in the symbol.
        timeline->tracks.push_back(std::move(track));
        symbol->tracks.push_back(std::move(info));
    }

    for (const auto& [label, frame] : def.labels)
        if (frame > def.frames)
            errors.push_back(where(def.file, def.line) + "label '" + label + "' beyond the last frame");
    for (const auto& a : def.actions) {
        if (a.frame > def.frames) errors.push_back(where(def.file, a.line) + "action beyond the last frame");
        if (a.verb == "gotoAndStop" || a.verb == "gotoAndPlay") {
            // The nine-digit limit keeps std::stoi within int range, as 999999999 still fits.
            // Longer digit strings and empty arguments are looked up as labels instead.
            bool numeric = !a.arg.empty() && a.arg.size() <= 9 &&
                           a.arg.find_first_not_of("0123456789") == std::string::npos;
            int target = numeric ? std::stoi(a.arg) : timeline->frameOf(a.arg);
            if (target < 1 || target > def.frames)
                errors.push_back(where(def.file, a.line) + "action target '" + a.arg +
                                 "' is not a frame of the clip");
        } else if (a.verb == "hide" || a.verb == "show") {
            bool found = false;
            // Only the first name of the path is checked against the layers: for "menu.title" a
            // layer "menu" must exist. The rest belongs to the nested child.
            std::string first = a.arg.substr(0, a.arg.find('.'));
            for (const auto& l : def.layers) found = found || l.name == first;
            if (!found) errors.push_back(where(def.file, a.line) + "no child '" + a.arg + "' to " + a.verb);
        }
    }
    symbol->timeline = std::move(timeline);
    return symbol;
}

}  // namespace platform
