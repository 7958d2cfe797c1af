#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace platform {
class SvgDocument;
}

// Runs body(i) for i in [0, count) on the render threads of the runtime the game runs on, returning
// when all have run; without a runtime (the artwork tools), on the calling thread.
void onRenderThreads(int count, const std::function<void(int)>& body);

// True on a render thread running a loop's body: onRenderThreads from there runs on that thread alone.
bool insideRenderLoop();

// The render threads of the runtime the game runs on (1 without a runtime).
std::size_t renderThreadCount();

// Parses up to `atOnce` more readers of the document for drawing `id` side by side on the render
// threads (as many times more as the text they are parsed from is shorter than the document's),
// toward one per render thread (a large drawing is drawn in strips on all of them at once); true
// once there are that many.
bool prepareReaders(const platform::SvgDocument& document, const std::string& id, std::size_t atOnce);

// The readers that draw `id`: the element's own when it has them, the document's otherwise (see
// SvgDocument::standsAlone); one entry per set of readers.
std::string readersOf(const platform::SvgDocument& document, const std::string& id);
