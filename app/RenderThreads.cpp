#include "app/RenderThreads.h"

#include "platform/app/Runtime.h"
#include "platform/render/RenderPool.h"

void onRenderThreads(int count, const std::function<void(int)>& body) {
    if (platform::Runtime* rt = platform::Runtime::current()) {
        rt->renderPool().parallelFor(count, body);
        return;
    }
    for (int i = 0; i < count; ++i) body(i);
}
