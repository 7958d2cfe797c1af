#pragma once
// Harness command of the play scene for scripted headless runs:
//   play W S   opens stage W_S as the stage selection does: a locked stage is unlocked first (state
//              0, no key spent), a cleared one starts empty; Main's NEXT_WORLD and NEXT_STAGE are
//              set, the record is saved and the scene changes to the play scene. Use it once the
//              title has come up (the splash asks for the title after 1.5 s).
#include <string>

class PlayHarness {
  public:
    // Adds the command to ScriptRunner's process-wide registry (call before a script is loaded).
    static void registerCommands();
    // What the command does; false with a message when there is no document object or no such
    // stage.
    static bool openStage(int world, int stage, std::string& error);
};
