#include "platform/app/Runtime.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/app/HeapTrimmer.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/display/EnterFrameHub.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/SdkRecord.h"
#include "platform/input/Keyboard.h"
#include "platform/library/SvgDocument.h"
#include "platform/media/AudioEngine.h"
#include "platform/net/HttpClient.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RenderPool.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {

Runtime* g_current = nullptr;
bool g_allocatorTuned = false;

// Frames between two looks at the allocator's free memory (HeapTrimmer): often enough that what a
// scene change or a burst of rasters freed is gone before the next burst.
constexpr std::uint64_t kTrimEveryFrames = 5;
// Looks are taken after quiet frames only: a frame this long is likely one of a burst (a scene
// opening, a zoom), whose next frames a hand-back would slow down.
constexpr double kQuietFrameMs = 4.0;
// Free memory grown by less than this since the last hand-back is left in the heap: what the
// frames' temporaries reuse, which given back would be faulted in anew again and again.
constexpr std::size_t kTrimWorthBytes = std::size_t(2) << 20;

}  // namespace

void Runtime::tuneAllocator() {
#if defined(__GLIBC__)
    // Blocks below the mapping threshold come from the heap: the renderer's per-band and per-strip
    // temporaries (a band of a 1080-pixel-wide frame is about 200 KB, a strip's group surfaces
    // more), reused frame after frame instead of mapped and faulted in anew each time.
    constexpr int kMappedBlockBytes = 512 * 1024;
    // Free memory at the top of a heap is given back beyond this much only: given back at once, the
    // next frames' allocations would fault its pages in again. The runtimes' heap trimmers give
    // back the rest between frames, off the drawing threads.
    if (mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes) != 1 ||
        mallopt(M_TRIM_THRESHOLD, HeapTrimmer::kTrimThresholdBytes) != 1) {
        log("runtime: the allocator's thresholds were not set");
        return;
    }
    g_allocatorTuned = true;
#endif
}

Runtime::Runtime(std::unique_ptr<Clock> clock, Device device)
    : clock_(clock ? std::move(clock) : std::make_unique<SystemClock>()),
      device_(std::move(device)),
      enterFrameHub_(std::make_shared<EnterFrameHub>()),
      sdkRecord_(std::make_shared<ext::SdkRecord>(clock_.get())),
      extensions_(std::make_unique<ext::ExtensionRegistry>(*this)),
      renderPool_(std::make_unique<RenderPool>()),
      rasterCache_(std::make_unique<RasterCache>(*renderPool_)),
      renderer_(std::make_unique<Renderer>(*rasterCache_, *renderPool_)),
      stage_(std::make_shared<Stage>()),
      input_(stage_) {
    // What the device's screen shows of the stage until the backend renders a first frame.
    stage_->setVisibleArea(Renderer::visibleArea(stage_->stageWidth(), stage_->stageHeight(),
                                                 std::max(1, device_.screenResolutionX),
                                                 std::max(1, device_.screenResolutionY)));
    if (g_allocatorTuned) {
        heapTrimmer_ = std::make_unique<HeapTrimmer>(
            kTrimWorthBytes, HeapTrimmer::heapFreeBytes, [pool = renderPool_.get()] {
                return HeapTrimmer::giveBackFreeMemory(
                    [pool](const std::function<void()>& fn) { return pool->tryOnEachWorker(fn); });
            });
    }
    previous_ = g_current;
    g_current = this;
}

Runtime::~Runtime() {
    if (g_current == this) {
        g_current = previous_;
    } else {
        // Ended out of order: unlink from the chain of runtimes made after this one.
        for (Runtime* r = g_current; r != nullptr; r = r->previous_) {
            if (r->previous_ == this) {
                r->previous_ = previous_;
                break;
            }
        }
    }
    // What the stage's objects still hold of the hub goes first, while they are still alive.
    enterFrameHub_->reset();
    // Sounds stop (and the SDL device closes) while the clock they read is still there.
    if (audio_) audio_->useNull();
}

Runtime* Runtime::current() {
    return g_current;
}

AudioEngine& Runtime::audio() {
    if (!audio_) audio_ = std::make_shared<AudioEngine>(*this);
    return *audio_;
}

const std::shared_ptr<HttpClient>& Runtime::httpClient() {
    if (!httpClient_) httpClient_ = std::make_shared<HttpClient>(nullptr);
    return httpClient_;
}

void Runtime::setHttpClient(std::shared_ptr<HttpClient> client) {
    httpClient_ = std::move(client);
}

VirtualClock* Runtime::virtualClock() {
    return dynamic_cast<VirtualClock*>(clock_.get());
}

int Runtime::getTimer() const {
    return static_cast<int>(clock_->millisSinceStart());
}

std::uint64_t Runtime::setTimeout(std::function<void()> fn, double ms) {
    std::int64_t wait = 0;
    if (ms > 0) wait = ms > 1e15 ? static_cast<std::int64_t>(1e15) : static_cast<std::int64_t>(std::ceil(ms));
    std::uint64_t id = nextId_++;
    delayed_.push_back({id, Timer::nextSequence(), clock_->millisSinceStart() + wait, std::move(fn)});
    return id;
}

void Runtime::clearTimeout(std::uint64_t id) {
    std::erase_if(delayed_, [id](const Delayed& d) { return d.id == id; });
}

void Runtime::scheduleTimer(const std::shared_ptr<Timer>& timer) {
    if (!timer) return;
    for (const auto& t : timers_)
        if (t.lock() == timer) return;
    timers_.push_back(timer);
}

void Runtime::post(std::function<void()> fn) {
    posted_.push_back(std::move(fn));
}

std::uint64_t Runtime::addPoller(std::function<void()> fn) {
    std::uint64_t id = nextId_++;
    pollers_.emplace_back(id, std::move(fn));
    return id;
}

void Runtime::removePoller(std::uint64_t id) {
    std::erase_if(pollers_, [id](const auto& p) { return p.first == id; });
}

void Runtime::queueInput(std::function<void(InputDispatcher&)> deliver) {
    input_queue_.push_back(std::move(deliver));
}

void Runtime::queueKey(std::uint32_t keyCode) {
    queueInput([keyCode](InputDispatcher& in) {
        in.keyDown(keyCode);
        in.keyUp(keyCode);
    });
}

void Runtime::queueBackKey() {
    queueInput([this](InputDispatcher& in) {
        bool prevented = in.keyDown(Keyboard::BACK);
        in.keyUp(Keyboard::BACK);
        if (!prevented) {
            log("runtime: back key not handled, closing");
            close();
        }
    });
}

void Runtime::close() {
    if (application_.exitRequested()) return;
    if (application_.active()) application_.deactivate();
    if (application_.exitRequested()) return;
    application_.exiting();
    application_.exit(0);
}

void Runtime::stepOne() {
    const std::int64_t now = clock_->millisSinceStart();

    // a. Due timers and delayed calls, in due order; ties in creation order.
    struct Due {
        std::int64_t due;
        std::uint64_t sequence;
        std::shared_ptr<Timer> timer;
        std::uint64_t delayedId;
    };
    std::vector<Due> due;
    for (const auto& d : delayed_)
        if (d.due <= now) due.push_back({d.due, d.sequence, nullptr, d.id});
    std::erase_if(timers_, [](const std::weak_ptr<Timer>& w) {
        auto t = w.lock();
        return !t || !t->running();
    });
    for (const auto& w : timers_) {
        auto t = w.lock();
        if (t && t->nextDue() <= now) due.push_back({t->nextDue(), t->sequence(), t, 0});
    }
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (auto& d : due) {
        if (d.timer) {
            guarded("runtime: timer", [&] { d.timer->fireIfDue(now); });
            continue;
        }
        auto it = std::find_if(delayed_.begin(), delayed_.end(),
                               [&](const Delayed& x) { return x.id == d.delayedId; });
        if (it == delayed_.end()) continue;  // cleared meanwhile
        auto fn = std::move(it->fn);
        delayed_.erase(it);
        if (fn) guarded("runtime: delayed call", fn);
    }
    std::erase_if(timers_, [](const std::weak_ptr<Timer>& w) {
        auto t = w.lock();
        return !t || !t->running();
    });

    // b. Pollers present when this step began and not removed meanwhile.
    std::vector<std::uint64_t> pollerIds;
    for (const auto& p : pollers_) pollerIds.push_back(p.first);
    for (auto id : pollerIds) {
        auto it =
            std::find_if(pollers_.begin(), pollers_.end(), [id](const auto& p) { return p.first == id; });
        if (it == pollers_.end()) continue;
        auto fn = it->second;  // a copy: the poller may remove itself
        if (fn) guarded("runtime: poller", fn);
    }

    // c. Posted callbacks.
    std::deque<std::function<void()>> posted;
    posted.swap(posted_);
    for (auto& fn : posted)
        if (fn) guarded("runtime: posted callback", fn);

    // d. Queued input.
    std::deque<std::function<void(InputDispatcher&)>> input;
    input.swap(input_queue_);
    for (auto& deliver : input)
        if (deliver) guarded("runtime: input", [&] { deliver(input_); });
}

void Runtime::serviceOnly() {
    stepOne();
}

void Runtime::tick() {
    const auto started = std::chrono::steady_clock::now();
    auto& hub = *enterFrameHub_;
    hub.beginTick();
    stepOne();
    if (!(stage_->frameRate() > 0)) return;
    ++frames_;
    guarded("runtime: advancing clips", [&] { hub.advanceClips(stage_); });
    guarded("runtime: enter-frame dispatch", [&] { hub.dispatchEnterFrame(); });
    guarded("runtime: frame scripts", [&] { hub.runAdvancedFrameScripts(); });
    if (frameSink) guarded("runtime: render", frameSink);
    guarded("runtime: drawings' spare handles", [] { SvgDocument::endFrame(); });
    if (heapTrimmer_) considerHeapTrim(started);
}

void Runtime::considerHeapTrim(std::chrono::steady_clock::time_point frameStarted) {
    if (frames_ - lastTrimLook_ < kTrimEveryFrames) return;
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - frameStarted;
    if (took.count() > kQuietFrameMs) return;
    lastTrimLook_ = frames_;
    // The render threads are idle until the next frame's render.
    heapTrimmer_->request();
}

}  // namespace platform
