#pragma once
// Reading the screen as dump-tree shows it: display objects found by name or symbol, whether they
// are shown (visible themselves and every container up to the stage), and their bounds on the stage.
#include <functional>
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace e2e {

using Obj = std::shared_ptr<platform::DisplayObject>;

// The first object under `root` (depth first, children in display order) that satisfies `match`.
inline Obj findIn(const Obj& root, const std::function<bool(const platform::DisplayObject&)>& match) {
    auto container = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(root);
    if (!container) return nullptr;
    for (const auto& child : container->children()) {
        if (!child) continue;
        if (match(*child)) return child;
        if (auto found = findIn(child, match)) return found;
    }
    return nullptr;
}
inline Obj findNamed(const Obj& root, const std::string& name) {
    return findIn(root, [&](const platform::DisplayObject& o) { return o.name == name; });
}
inline Obj findSymbol(const Obj& root, const std::string& symbol) {
    return findIn(root, [&](const platform::DisplayObject& o) { return o.symbolName == symbol; });
}
// A direct child by name.
inline Obj child(const Obj& parent, const std::string& name) {
    auto container = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(parent);
    return container ? container->getChildByName(name) : nullptr;
}
// A path of names, each a direct child of the one before ("s5/_btn").
inline Obj path(Obj at, const std::string& names) {
    std::size_t start = 0;
    while (at && start <= names.size()) {
        const std::size_t end = std::min(names.find('/', start), names.size());
        at = child(at, names.substr(start, end - start));
        start = end + 1;
    }
    return at;
}

// Shown: on the stage, and visible with every container above it.
inline bool shown(const Obj& o) {
    if (!o) return false;
    const platform::DisplayObject* at = o.get();
    for (; at != nullptr; at = at->parentRaw()) {
        if (!at->visible) return false;
        if (dynamic_cast<const platform::Stage*>(at)) return true;
    }
    return false;
}

inline const platform::DisplayObject* stageOf(const platform::DisplayObject& o) {
    const platform::DisplayObject* at = &o;
    while (at->parentRaw() != nullptr) at = at->parentRaw();
    return at;
}
inline platform::Rectangle bounds(const Obj& o) {
    return o ? o->getBounds(stageOf(*o)) : platform::Rectangle{};
}
inline platform::Point centre(const Obj& o) {
    const auto b = bounds(o);
    return {b.x + b.width / 2, b.y + b.height / 2};
}
inline std::string textOf(const Obj& o) {
    auto t = std::dynamic_pointer_cast<platform::TextField>(o);
    return t ? t->text() : std::string();
}
inline int frameOf(const Obj& o) {
    auto c = std::dynamic_pointer_cast<platform::MovieClip>(o);
    return c ? c->currentFrame() : 0;
}
inline int lastFrameOf(const Obj& o) {
    auto c = std::dynamic_pointer_cast<platform::MovieClip>(o);
    return c ? c->totalFrames() : 0;
}

}  // namespace e2e
