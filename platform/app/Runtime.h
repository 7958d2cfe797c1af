#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/app/Device.h"
#include "platform/app/Random.h"
#include "platform/app/Timer.h"
#include "platform/display/Stage.h"
#include "platform/input/InputDispatcher.h"

namespace platform {

class AudioEngine;
class EnterFrameHub;
class HeapTrimmer;
class HttpClient;
class RasterCache;
class RenderPool;
class Renderer;
namespace ext {
class ExtensionRegistry;
class SdkRecord;
}  // namespace ext

// The runtime instance: stage, application shell, clock, timers, random source, device facts, the
// frame loop and the services the objects made on it use. One is current at a time
// (Runtime::current(), the one global accessor, for the game's document object); tests make a
// fresh one each, and with it fresh services.
//
// Owned services, each made with the runtime unless noted, each ending with it:
//   enterFrameHub()  enter-frame listeners in order of attachment, clips that advanced, the tick;
//   extensions()     the native side of the extensions (empty until configured for a device);
//   sdkRecord()      every SDK call, status, fault and event, with the masked secrets;
//   renderPool()     the threads that draw bands and paint rasters (made on the first render);
//   rasterCache()    rasterised texts, drawings and transformed bitmaps kept between frames;
//   renderer()       draws the stage (and bitmaps' draw()) with these two;
//   audio()          the sound output (the null device until openSdl()), made on first use; it is
//                    closed (and the SDL callback thread stopped) before the runtime's clock ends;
//   httpClient()     the client HTTP requests use when given none: over libcurl, made on first use,
//                    unless setHttpClient() gave another.
// Code reaches them through the Runtime& it was given (backends, script runner, extensions through
// their registry, the sound output); what is made without one or shared between runtimes (display
// objects, and the sounds and bitmaps a Library keeps) takes the current runtime's at use. Objects
// that may outlive the runtime hold them weakly (enter-frame listeners, sound channels, records).
//
// Tick order, once per frame at the stage frame rate:
//   1. a. due timers and delayed calls, in order of due time (equal times in order of creation),
//         each at most once per step;
//      b. pollers (network multi handle, sound end notices), in order of addition;
//      c. posted callbacks (network completions, SDK status, sound ends) in order of posting,
//         including those posted in 1a and 1b; one posted while 1c runs waits for the next step 1;
//      d. queued input, in arrival order (input queued meanwhile waits for the next step 1);
//   2. every playing clip on the display list advances one frame (parents before children);
//   3. enter-frame listeners, in order of attachment, on or off the display list;
//   4. frame scripts of the clips that entered a new frame in step 2;
//   5. render (the backend's frame sink).
// At frame rate 0 only step 1 runs (serviceOnly()); the rate is read after step 1, so a step-1
// handler that sets it to 0 stops this tick's frame steps already.
//
// Every handler, timer, delayed call, poller, posted callback, input delivery and frame step runs
// guarded: an exception is logged and the loop goes on with the next one.
class Runtime {
  public:
    // Without a clock, a SystemClock. The stage's visible area starts as the device screen shows it.
    explicit Runtime(std::unique_ptr<Clock> clock = nullptr, Device device = {});
    // Makes the runtime made before this one current again (runtimes may end in any order). Its
    // services end with it: enter-frame listeners still attached are dropped, sounds stop.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime made last and not yet destroyed (null when none).
    static Runtime* current();

    // Process-wide allocator settings for a long-running game process, made once before anything
    // large is allocated (the executable's main). Blocks of at least 512 KB are mapped from the
    // system and given back when freed, at a fixed threshold: the allocator would otherwise raise
    // it after the first such block is freed and keep later frames' large temporaries (pictures,
    // parsed documents, pixel buffers) in its heap, whose freed pages it holds on to. Runtimes made
    // afterwards hand the allocator's free memory back to the system every few frames, on a thread
    // of their own while the render threads are idle (HeapTrimmer).
    static void tuneAllocator();

    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
    Application& application() { return application_; }
    Clock& clock() { return *clock_; }
    // The virtual clock when the runtime was made with one (tests, headless), else null.
    VirtualClock* virtualClock();
    Random& random() { return random_; }
    Device& device() { return device_; }
    InputDispatcher& input() { return input_; }

    // The services (see above).
    EnterFrameHub& enterFrameHub() { return *enterFrameHub_; }
    ext::ExtensionRegistry& extensions() { return *extensions_; }
    ext::SdkRecord& sdkRecord() { return *sdkRecord_; }
    RenderPool& renderPool() { return *renderPool_; }
    RasterCache& rasterCache() { return *rasterCache_; }
    Renderer& renderer() { return *renderer_; }
    AudioEngine& audio();
    const std::shared_ptr<HttpClient>& httpClient();
    // Replaces the client (tests and headless scripts pass one over a FakeTransport); null goes
    // back to libcurl at the next use.
    void setHttpClient(std::shared_ptr<HttpClient> client);

    // Milliseconds since start, as getTimer() of the original platform.
    int getTimer() const;

    // One-shot delayed call, due `ms` (rounded up, negative and NaN as 0) after now; returns an id
    // for clearTimeout. Runs in tick step 1 when due, never inside the caller.
    std::uint64_t setTimeout(std::function<void()> fn, double ms);
    void clearTimeout(std::uint64_t id);
    // Timers register themselves while running (held weakly; registering twice is harmless).
    void scheduleTimer(const std::shared_ptr<Timer>& timer);

    // Runs fn in step 1 of the next tick (or of the next serviceOnly()), never inside the caller.
    void post(std::function<void()> fn);
    // fn runs in every step 1 (polling a network multi handle, sound end notices); returns an id.
    std::uint64_t addPoller(std::function<void()> fn);
    void removePoller(std::uint64_t id);

    // Input is queued by the backend and delivered in step 1 in arrival order.
    void queueInput(std::function<void(InputDispatcher&)> deliver);
    // Queues a key press and release (keyDown then keyUp).
    void queueKey(std::uint32_t keyCode);
    // Queues the back key; when no listener prevents its default, the application closes as the
    // system would (see close()).
    void queueBackKey();
    // The system closes the application: DEACTIVATE (when active), EXITING, then exit(0), unless an
    // exit was requested already (a listener may quit inside these events).
    void close();

    // One full tick (steps 1 to 5, or only step 1 at frame rate 0).
    void tick();
    // Step 1 only (the backend calls it while the frame rate is 0).
    void serviceOnly();
    std::function<void()> frameSink;  // step 5

    // Frames ticked so far (ticks that ran steps 2 to 5).
    std::uint64_t frameCount() const { return frames_; }

  private:
    void stepOne();
    // After a frame: has the heap trimmer look at the allocator's free memory now and then.
    void considerHeapTrim(std::chrono::steady_clock::time_point frameStarted);

    std::unique_ptr<Clock> clock_;
    Device device_;
    Random random_;
    // Made before the stage and ended after it: display objects leave the hub as they go.
    std::shared_ptr<EnterFrameHub> enterFrameHub_;
    std::shared_ptr<ext::SdkRecord> sdkRecord_;
    std::unique_ptr<ext::ExtensionRegistry> extensions_;
    std::unique_ptr<RenderPool> renderPool_;
    std::unique_ptr<RasterCache> rasterCache_;
    std::unique_ptr<Renderer> renderer_;
    std::shared_ptr<HttpClient> httpClient_;
    std::shared_ptr<AudioEngine> audio_;
    std::shared_ptr<Stage> stage_;
    Application application_;
    InputDispatcher input_;
    // Only after tuneAllocator(); ends before the render threads it reaches.
    std::unique_ptr<HeapTrimmer> heapTrimmer_;

    struct Delayed {
        std::uint64_t id;
        std::uint64_t sequence;
        std::int64_t due;
        std::function<void()> fn;
    };
    std::vector<Delayed> delayed_;
    std::vector<std::weak_ptr<Timer>> timers_;
    std::deque<std::function<void()>> posted_;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> pollers_;
    std::deque<std::function<void(InputDispatcher&)>> input_queue_;
    std::uint64_t nextId_ = 1;
    std::uint64_t frames_ = 0;
    std::uint64_t lastTrimLook_ = 0;  // the frame after which the heap trimmer last looked
    Runtime* previous_ = nullptr;
};

}  // namespace platform
