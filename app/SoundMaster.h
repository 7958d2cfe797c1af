#pragma once
// The game's sound front, built once by the document object: registers every sound id with its
// asset and volume, applies the saved mute flag and forwards every request to its manager `sm`.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MySoundManager.h"

class Main;
namespace platform {
class Library;
}

class SoundMaster {
  public:
    // One registered sound: id, library asset, start position (ms), plays per start, volume.
    struct Registration {
        std::string id;
        std::string asset;
        double startMs;
        int loops;
        double volume;
    };
    // Every effect of the game (the general ones, then the 44 object sounds) and the one music.
    static const std::vector<Registration>& effects();
    static const std::vector<Registration>& music();
    static constexpr const char* kMusicId = "select_bgm";

    // What the sound front takes from its owner.
    struct Context {
        std::shared_ptr<platform::Library> library;
        int soundNg = 0;                  // 1: both kinds start muted
        std::function<bool()> suspended;  // the application is suspended
    };

    // Reads the library, the save record's soundNg and the suspension flag of the document object.
    explicit SoundMaster(Main* main);
    // Without a document object (tools and tests).
    explicit SoundMaster(Context context);

    void playSE(const std::string& id) { sm->playSE(id); }
    void stopSE(const std::string& id) { sm->stopSE(id); }
    void stopSEAll() { sm->stopSEAll(); }
    void chudanSEAll() { sm->chudanSEAll(); }
    void rePlaySEAll() { sm->rePlaySEAll(); }
    void playBGM(const std::string& id) { sm->playBGM(id); }
    void playFadeBGM(const std::string& id, int ms = 1000) { sm->playFadeBGM(id, ms); }
    void stopBGM() { sm->stopBGM(); }
    void stopFadeBGM(int ms = 1000) { sm->stopFadeBGM(ms); }
    void chudanBGM() { sm->chudanBGM(); }
    void rePlayBGM() { sm->rePlayBGM(); }
    void volOffBGM() { sm->volOffBGM(); }
    void volOnBGM() { sm->volOnBGM(); }
    void volOffSE() { sm->volOffSE(); }
    void volOnSE() { sm->volOnSE(); }
    void resetBGM(const std::string& id) { sm->resetBGM(id); }
    void resetSE(const std::string& id) { sm->resetSE(id); }

    Main* main = nullptr;  // the document object, which owns this front for the whole run
    std::shared_ptr<MySoundManager> sm;

  private:
    void setUp(Context context);
};
