// The tinkerhaus executable: the game in a window, or a scripted headless session.
#include "app/Main.h"

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "app/ContentCheck.h"
#include "app/GameConfig.h"
#include "app/SceneController.h"
#include "app/StageBuilder.h"
#include "app/StaticStringKey.h"
#include "app/TextLoader.h"
#include "platform/app/Options.h"
#include "platform/app/Runtime.h"
#include "platform/backend/headless/ScriptRunner.h"
#include "platform/backend/sdl/SdlWindow.h"
#include "platform/core/Log.h"
#include "platform/ext/AttributionSim.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/HarnessCommands.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/library/Library.h"
#include "platform/media/AudioEngine.h"
#include "platform/render/Renderer.h"
#include "platform/storage/RealFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "play/PlayHarness.h"
#include "save/MyFileObject.h"
#include "save/SaveHarness.h"

namespace {

using namespace platform;

// The executable's name: the help text and the default storage folder use it.
const std::string kAppName = "tinkerhaus";

// The build's settings: the built-in file, then --config, then --server.
bool readSettings(const Options& options, GameConfig& config, std::string& error) {
    if (!config.readFile(GameConfig::defaultPath(), error)) return false;
    if (!options.configPath.empty() && !config.readFile(options.configPath, error)) return false;
    if (!options.server.empty()) config.set("domain", options.server);
    return true;
}

// The artwork library, and the content check made before the first frame: without the artwork or
// the tables the game cannot run, so every problem goes to standard error (with or without
// --verbose) and the launch ends with status 1.
std::shared_ptr<Library> loadContent(const Options& options) {
    // The game's generated artwork (the per-stage symbols) for every library made from here on.
    StageBuilder::registerDefault();
    if (!options.contentDir.empty()) TextLoader::setApplicationFolder(options.contentDir);
    auto library = options.contentDir.empty() ? std::make_shared<Library>()
                                              : std::make_shared<Library>(options.contentDir + "/assets");
    auto problems = ContentCheck::check(*library, TextLoader::applicationFolder());
    if (problems.empty()) return library;
    std::fprintf(stderr, "tinkerhaus: the game's content is missing or damaged:\n");
    for (const auto& p : problems) std::fprintf(stderr, "tinkerhaus: %s\n", p.c_str());
    return nullptr;
}

// Makes the document object on the runtime's stage: the runtime's part of a launch (extensions of
// the device, the storage folder, the artwork library and the document's frame rate), then Main,
// whose constructor runs the game's whole start-up.
std::shared_ptr<Main> startGame(Runtime& runtime, const Options& options, GameConfig settings,
                                std::shared_ptr<Library> library) {
    auto& registry = runtime.extensions();
    registry.configureFor(runtime.device());
    // The online record the simulated publisher SDK sends, so that the key-by-video offer can be
    // tried; scripts send others with sdk-online.
    if (auto publisher = registry.publisher())
        publisher->setOnlineRecord(R"({"freekey":"on","gmg_switch":"false"})");
    auto files = RealFileSystem::create(options.resolvedStorageDir(kAppName));
    MyFileObject::setStorage(files, std::make_shared<SharedObjectStore>(files));
    runtime.stage().setFrameRate(Main::kDocumentFrameRate);
    Main::Setup setup;
    setup.library = std::move(library);
    setup.config = std::move(settings);
    auto main = Main::create(std::move(setup));
    // The attribution simulation knows the event tokens by their constant names (so that no
    // printout shows a token).
    if (auto attribution = registry.attribution())
        attribution->setKnownTokens(StaticStringKey::attributionTokens());
    return main;
}

// Harness command of the executable: `render` draws the stage at the device's screen size, as the
// window shows a frame, and keeps nothing (timing a launch to its first frame without the cost of
// writing a picture).
void registerCommands() {
    ScriptRunner::addCommand("render", {}, [](ScriptRunner& r, const ScriptRunner::Args&) {
        auto frame =
            r.runtime().renderer().renderStage(r.runtime().stage(), r.screenWidth(), r.screenHeight());
        if (!frame) r.fail("render: no picture");
    });
    // The frame-time report names frames by the scene shown (or being changed to).
    ScriptRunner::setSceneNamer([]() -> std::string {
        Main* main = Main::getInstance();
        if (!main || !main->sceneController || !main->sceneController->targetScene) return "-";
        return main->sceneController->targetScene->className();
    });
}

// The window's test hook --window-play W_S: opens the stage as `play W S` does, once the first
// scene has started (the title, after the splash).
void openStageWhenUp(Runtime& runtime, const std::string& stage) {
    const auto sep = stage.find('_');
    const int world = std::stoi(stage.substr(0, sep)), number = std::stoi(stage.substr(sep + 1));
    auto poller = std::make_shared<std::uint64_t>(0);
    *poller = runtime.addPoller([&runtime, poller, world, number] {
        Main* main = Main::getInstance();
        if (!main || !main->sceneController || !main->sceneController->getStartScene()) return;
        runtime.removePoller(*poller);
        std::string error;
        if (!PlayHarness::openStage(world, number, error))
            std::fprintf(stderr, "tinkerhaus: %s\n", error.c_str());
    });
}

}  // namespace

int main(int argc, char** argv) {
    Runtime::tuneAllocator();
    std::string error;
    auto options = Options::parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tinkerhaus: %s\nTry 'tinkerhaus --help'.\n", error.c_str());
        return Options::kUsageError;
    }
    if (options->help) {
        std::fputs(Options::usage(kAppName).c_str(), stdout);
        return 0;
    }
    setVerbose(options->verbose);
    GameConfig settings;
    if (!readSettings(*options, settings, error)) {
        std::fprintf(stderr, "tinkerhaus: %s\n", error.c_str());
        return Options::kUsageError;
    }
    auto library = loadContent(*options);
    if (!library) return 1;

    // Headless runs and the window's screenshot test mode run on virtual time, frame for frame alike.
    bool virtualTime = options->headless || !options->windowScreenshot.empty();
    std::unique_ptr<Clock> clock;
    if (virtualTime)
        clock = std::make_unique<VirtualClock>();
    else
        clock = std::make_unique<SystemClock>();
    Runtime runtime(std::move(clock), options->device());
    std::uint64_t seed = options->seed ? *options->seed : (virtualTime ? 1 : std::random_device{}());
    runtime.random().seed(seed);
    log("tinkerhaus: profile " + options->profile + ", screen " +
        std::to_string(runtime.device().screenResolutionX) + "x" +
        std::to_string(runtime.device().screenResolutionY) + ", seed " + std::to_string(seed));

    if (options->headless) {
        // Script commands of the game's subsystems are registered here, before the script is checked.
        ext::registerHarnessCommands();
        SaveHarness::registerCommands();
        PlayHarness::registerCommands();
        registerCommands();
        ScriptRunner runner(runtime);
        // Check the whole script before the document starts.
        if (!runner.load(options->scriptPath)) {
            std::fprintf(stderr, "tinkerhaus: %s\n", runner.error().c_str());
            return ScriptRunner::kScriptError;
        }
        auto document = startGame(runtime, *options, std::move(settings), std::move(library));
        return runner.run();
    }

    SdlWindow::Config config;
    config.title = "Tinkerhaus";
    config.width = options->windowWidth;
    config.height = options->windowHeight;
    config.maxFrames = options->frames;
    config.screenshotPath = options->windowScreenshot;
    SdlWindow window(runtime, config);
    if (!window.open(error)) {
        std::fprintf(stderr, "tinkerhaus: %s\n", error.c_str());
        return 1;
    }
    runtime.audio().openSdl();
    auto document = startGame(runtime, *options, std::move(settings), std::move(library));
    if (!options->windowPlay.empty()) openStageWhenUp(runtime, options->windowPlay);
    return window.run();
}
