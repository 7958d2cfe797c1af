/*
 * Spreads drawing work over the runtime's render threads, and falls back to a plain loop and a
 * count of one without a runtime. prepareReaders uses both to parse document readers in parallel.
 */
#include "app/RenderThreads.h"

#include <algorithm>

#include "platform/app/Runtime.h"
#include "platform/library/SvgDocument.h"
#include "platform/render/RenderPool.h"
#include "platform/render/ThreadPool.h"

void onRenderThreads(int count, const std::function<void(int)>& body) {
    if (platform::Runtime* rt = platform::Runtime::current()) {
        rt->renderPool().parallelFor(count, body);
        return;
    }
    for (int i = 0; i < count; ++i) body(i);
}

bool insideRenderLoop() {
    return platform::ThreadPool::insideLoop();
}

std::size_t renderThreadCount() {
    platform::Runtime* rt = platform::Runtime::current();
    return rt ? static_cast<std::size_t>(rt->renderPool().threadCount()) : 1;
}

bool prepareReaders(const platform::SvgDocument& document, const std::string& id, std::size_t atOnce) {
    // The inner max avoids a division by zero when the element has no parsed text. An element with
    // a tenth of the document's text turns an atOnce of 2 into 20.
    const std::size_t want = renderThreadCount(), have = document.handleCount(id);
    // A parse takes time with the text parsed: an element's own text, a fraction of the document's,
    // allows as many times more.
    atOnce *= std::max<std::size_t>(
        1, document.text().size() / std::max<std::size_t>(1, document.parsedText(id).size()));
    // The test before the unsigned subtraction prevents a wrap-around when there are already
    // enough.
    const int now = int(std::min(want > have ? want - have : 0, atOnce));
    onRenderThreads(now, [&](int) { document.prepareHandle(want, id); });
    return document.handleCount(id) >= want;
}

std::string readersOf(const platform::SvgDocument& document, const std::string& id) {
    return document.standsAlone(id) ? id : std::string();
}
