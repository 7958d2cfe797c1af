#pragma once
// The sound registry behind SoundMaster: one MySound per id in two maps (effects and music), one
// current music at a time, fades and volume envelopes stepped per 100 ms of play by a per-frame
// handler that runs for the manager's whole life, mute per kind, pause and resume with the playback
// position. While the application is suspended every request is ignored except the two pauses.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/MySound.h"
#include "platform/display/EventDispatcher.h"

namespace platform {
class Library;
}

class MySoundManager : public platform::EventDispatcher, public std::enable_shared_from_this<MySoundManager> {
  public:
    // Gains by percentage: VOLME_0 = 0, VOLME_10 = 0.1, ... VOLME_250 = 2.5.
    static constexpr double VOLME_0 = 0.0, VOLME_10 = 0.1, VOLME_20 = 0.2, VOLME_30 = 0.3, VOLME_40 = 0.4,
                            VOLME_50 = 0.5, VOLME_60 = 0.6, VOLME_70 = 0.7, VOLME_80 = 0.8, VOLME_90 = 0.9,
                            VOLME_100 = 1.0, VOLME_110 = 1.1, VOLME_120 = 1.2, VOLME_130 = 1.3,
                            VOLME_140 = 1.4, VOLME_150 = 1.5, VOLME_160 = 1.6, VOLME_170 = 1.7,
                            VOLME_180 = 1.8, VOLME_190 = 1.9, VOLME_200 = 2.0, VOLME_210 = 2.1,
                            VOLME_220 = 2.2, VOLME_230 = 2.3, VOLME_240 = 2.4, VOLME_250 = 2.5;
    static constexpr double kMaxVolume = VOLME_250;

    static constexpr const char* kUnknownSE = "登録のないSEが指定されました";
    static constexpr const char* kUnknownBGM = "登録のないBGMが指定されました";

    // Sounds are made from `library`; `suspended` tells whether the application is suspended (never
    // when empty). Hold the manager in a shared_ptr: its sounds keep a weak link to it.
    MySoundManager(std::shared_ptr<platform::Library> library, std::function<bool()> suspended);
    ~MySoundManager() override;

    // Registration: an empty id or one already in that map is ignored; a volume above 2.5 becomes
    // 2.5 and fewer than one play per start becomes one.
    void addSE(const std::string& id, const std::string& asset, double startMs, int loops, double volume);
    void addBGM(const std::string& id, const std::string& asset, double startMs, int loops, double volume);

    void playSE(const std::string& id);
    void stopSE(const std::string& id);
    void stopSEAll();
    void playBGM(const std::string& id);
    void playFadeBGM(const std::string& id, int ms = 1000);
    void stopBGM();
    void stopFadeBGM(int ms = 1000);
    void chudanBGM();
    void rePlayBGM();
    void chudanSEAll();
    void rePlaySEAll();
    void volOffBGM();
    void volOnBGM();
    void volOffSE();
    void volOnSE();
    // Every music and effect that is not playing is stopped (its sound object dropped, a pause ended).
    void no_play_del_all();
    // An envelope of the music: up from 0 to its volume over ms, held, and down to 0 over the last ms.
    void setLoopFedeBGM(const std::string& id, int ms = 1000);

    void startVolSE(const std::string& id, double v);
    void startVolBGM(const std::string& id, double v);
    void endVolSE(const std::string& id, double v);
    void endVolBGM(const std::string& id, double v);
    void insertVolSE(const std::string& id, int ms, double v);
    void insertVolBGM(const std::string& id, int ms, double v);
    void clearSE(const std::string& id);
    void clearBGM(const std::string& id);
    void clearSEAll();
    void clearBGMAll();
    void resetSE(const std::string& id);
    void resetBGM(const std::string& id);

    // The registered sound of an id (null when there is none).
    std::shared_ptr<MySound> getSE(const std::string& id) const;
    std::shared_ptr<MySound> getBGM(const std::string& id) const;
    bool isSuspended() const { return suspended_ && suspended_(); }

    std::map<std::string, std::shared_ptr<MySound>> seMap;
    std::map<std::string, std::shared_ptr<MySound>> bgmMap;
    std::string nowBGM;

  private:
    void onFrame();
    void add(std::map<std::string, std::shared_ptr<MySound>>& map, const std::string& id,
             const std::string& asset, double startMs, int loops, double volume);
    std::shared_ptr<MySound> knownSE(const std::string& id) const;
    std::shared_ptr<MySound> knownBGM(const std::string& id) const;
    void startBGM(const std::string& id, int fadeMs);

    std::shared_ptr<platform::Library> library_;
    std::function<bool()> suspended_;
    platform::Subscription frame_;
};
