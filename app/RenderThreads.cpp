#include "app/RenderThreads.h"

#include <algorithm>

#include "platform/app/Runtime.h"
#include "platform/library/SvgDocument.h"
#include "platform/render/RenderPool.h"

void onRenderThreads(int count, const std::function<void(int)>& body) {
    if (platform::Runtime* rt = platform::Runtime::current()) {
        rt->renderPool().parallelFor(count, body);
        return;
    }
    for (int i = 0; i < count; ++i) body(i);
}

std::size_t renderThreadCount() {
    platform::Runtime* rt = platform::Runtime::current();
    return rt ? static_cast<std::size_t>(rt->renderPool().threadCount()) : 1;
}

bool prepareReaders(const platform::SvgDocument& document, std::size_t atOnce) {
    const std::size_t want = renderThreadCount(), have = document.handleCount();
    const int now = int(std::min(want > have ? want - have : 0, atOnce));
    onRenderThreads(now, [&](int) { document.prepareHandle(want); });
    return document.handleCount() >= want;
}
