// Launch to the first frame of the splash on screen, headless:
// - InProcess: a fresh runtime, the device's simulated SDKs, storage, the artwork library loaded
//   from its files, the whole start-up of the document object, one tick, and the stage rendered at
//   the device's 1080 x 1920 (the first frame the player sees);
// - Process: the tinkerhaus executable from exec to exit, running one frame and writing it as a
//   PNG screenshot (so it also pays for the PNG encoding and the process's start and end).
// Reported as the median over repetitions.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchGame.h"
#include "ads/AttributionService.h"
#include "ads/VideoRewardsPlus.h"
#include "app/Main.h"
#include "bridges/UMeng.h"
#include "bridges/VorlinAdvert.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/SdkRecord.h"
#include "platform/library/Library.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Renderer.h"
#include "platform/storage/MemoryFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "save/MyFileObject.h"

extern char** environ;

namespace {

using namespace platform;

using bench::dropGame;

void BM_LaunchToFirstSplashFrame_InProcess(benchmark::State& state) {
    setLogCapture([](const std::string&) {});
    for (auto _ : state) {
        Device device;
        Device::fromProfile("android", device);
        auto rt = std::make_unique<Runtime>(std::make_unique<VirtualClock>(), device);
        rt->setHttpClient(std::make_shared<HttpClient>(std::make_shared<FakeTransport>()));
        rt->extensions().configureFor(device);
        auto files = MemoryFileSystem::create();
        MyFileObject::setStorage(files, std::make_shared<SharedObjectStore>(files));
        rt->stage().setFrameRate(Main::kDocumentFrameRate);
        Main::Setup setup;
        setup.library = std::make_shared<Library>();
        setup.readDefaultConfig = true;
        auto main = Main::create(std::move(setup));
        rt->tick();
        auto frame =
            rt->renderer().renderStage(rt->stage(), device.screenResolutionX, device.screenResolutionY);
        benchmark::DoNotOptimize(frame);

        state.PauseTiming();
        dropGame(main);
        rt.reset();
        state.ResumeTiming();
    }
    setLogCapture({});
}
BENCHMARK(BM_LaunchToFirstSplashFrame_InProcess)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);

std::string executable() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "tinkerhaus").string();
}

void BM_LaunchToFirstSplashFrame_Process(benchmark::State& state) {
    std::string exe = executable();
    auto dir = std::filesystem::temp_directory_path() / ("th-startup-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string script = (dir / "first_frame.txt").string();
    std::ofstream(script) << "frames 1\nrender\n";
    std::string storage = (dir / "storage").string();
    std::vector<std::string> args = {exe, "--headless", "--script", script, "--storage", storage};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start tinkerhaus");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("tinkerhaus failed");
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_LaunchToFirstSplashFrame_Process)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
