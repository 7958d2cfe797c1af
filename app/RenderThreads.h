#pragma once
#include <functional>

// Runs body(i) for i in [0, count) on the render threads of the runtime the game runs on, returning
// when all have run; without a runtime (the artwork tools), on the calling thread.
void onRenderThreads(int count, const std::function<void(int)>& body);
