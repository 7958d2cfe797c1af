/*
 * Opens a stage directly for a scripted run. The registered handler passes its two integers to
 * openStage, which checks that the game is up and the numbers are in range before it changes the
 * saved record and asks for the scene; a false return makes the handler fail the run with the
 * message.
 */
#include "play/PlayHarness.h"

#include "app/Main.h"
#include "app/SceneClass.h"
#include "app/SceneController.h"
#include "menus/SelectScene.h"
#include "platform/backend/headless/ScriptRunner.h"
#include "play/GameScene.h"
#include "save/MyFileObject.h"
#include "save/SaveRecord.h"

bool PlayHarness::openStage(int world, int stage, std::string& error) {
    Main* main = Main::getInstance();
    if (!main || !main->so || !main->sceneController) {
        error = "play: the game has not started";
        return false;
    }
    if (world < 1 || world > SaveRecord::WORLD_COUNT || stage < 1 || stage > SaveRecord::STAGE_COUNT) {
        error = "play: no stage " + std::to_string(world) + "_" + std::to_string(stage);
        return false;
    }
    auto& data = main->so->data;
    auto& state = data.at("clear_data").at(std::size_t(world));
    // Read before the unlock, so a locked stage goes to 0 and skips the clearing below, which is
    // for state 3 alone.
    const int now = state[std::size_t(stage)].toInt();
    if (now == SaveRecord::LOCKED) state.set(std::size_t(stage), 0);
    // A cleared stage is replayed from an empty tray.
    if (now == 3) {
        for (const char* key : {"chudan_data", "back_data"}) {
            auto& list = data.at(key).at(std::size_t(world)).at(std::size_t(stage));
            // Both ends are included, so element 0 is cleared along with the entries after it.
            for (int i = 0; i <= SaveRecord::PROGRESS_LAST; ++i) list.set(std::size_t(i), 0);
        }
    }
    // The stage is opened as from the selection screen, so the run has that screen's ad set-up
    // (the interstitial's close reaches the game) even when the script never showed it.
    SelectScene::initAdsOnce(*main);
    // The target numbers are set and the record flushed before the scene change is asked for, so
    // the play scene cannot start on old values.
    main->NEXT_WORLD = world;
    main->NEXT_STAGE = stage;
    main->so->flush();
    main->sceneController->toScene(SceneClass::of<GameScene>(), true);
    return true;
}

void PlayHarness::registerCommands() {
    using platform::ScriptRunner;
    ScriptRunner::addCommand("play",
                             {{"W", ScriptRunner::ArgType::Integer}, {"S", ScriptRunner::ArgType::Integer}},
                             [](ScriptRunner& runner, const ScriptRunner::Args& args) {
                                 std::string error;
                                 if (!openStage(int(args.integer(0)), int(args.integer(1)), error))
                                     runner.fail(error);
                             });
}
