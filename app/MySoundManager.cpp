/*
 * Routes requests made by sound id to MySound objects kept in two maps, one for effects and one
 * for music. The shared state is nowBGM: it names the music that starting, stopping and resuming
 * act on, and an empty value means there is none. Starting a music stops the previous one first,
 * while effects do not displace each other. On each frame onFrame steps the sounds that ask for
 * it, and the end of a fade-out of the current music leads into the same stop path as an explicit
 * request. An id has to be registered before requests for it have an effect.
 */
#include "app/MySoundManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/display/EventType.h"

MySoundManager::MySoundManager(std::shared_ptr<platform::Library> library, std::function<bool()> suspended)
    : library_(std::move(library)), suspended_(std::move(suspended)) {
    // Runs for the manager's whole life, on or off the display list; the subscription goes with the
    // manager.
    frame_ = subscribe(platform::events::ENTER_FRAME, [this](platform::Event&) { onFrame(); });
}

MySoundManager::~MySoundManager() = default;

void MySoundManager::add(std::map<std::string, std::shared_ptr<MySound>>& map, const std::string& id,
                         const std::string& asset, double startMs, int loops, double volume) {
    // A second registration of an id keeps the first sound with its asset and volume. Each map is
    // checked alone, so an effect and a music may share an id.
    if (id.empty() || map.count(id)) return;
    volume = std::min(volume, kMaxVolume);
    loops = std::max(loops, 1);
    // The maps own the sounds, so the link back is weak; a shared one would form a cycle that is
    // never freed. weak_from_this gives a usable link only once a shared_ptr owns the manager, so
    // sounds cannot be added from the constructor. MySound takes asset before id, the reverse of
    // this method's order, and swapping the two strings would still compile.
    map.emplace(id, std::make_shared<MySound>(weak_from_this(), library_, asset, id, startMs, loops, volume));
}

void MySoundManager::addSE(const std::string& id, const std::string& asset, double startMs, int loops,
                           double volume) {
    add(seMap, id, asset, startMs, loops, volume);
}

void MySoundManager::addBGM(const std::string& id, const std::string& asset, double startMs, int loops,
                            double volume) {
    add(bgmMap, id, asset, startMs, loops, volume);
}

std::shared_ptr<MySound> MySoundManager::getSE(const std::string& id) const {
    auto it = seMap.find(id);
    return it == seMap.end() ? nullptr : it->second;
}

std::shared_ptr<MySound> MySoundManager::getBGM(const std::string& id) const {
    auto it = bgmMap.find(id);
    return it == bgmMap.end() ? nullptr : it->second;
}

// Lookup for the envelope, clear and reset calls by id: an unknown id is logged, whereas play and
// stop use getSE and pass over it silently.
std::shared_ptr<MySound> MySoundManager::knownSE(const std::string& id) const {
    auto s = getSE(id);
    if (!s) platform::log(kUnknownSE);
    return s;
}

std::shared_ptr<MySound> MySoundManager::knownBGM(const std::string& id) const {
    auto s = getBGM(id);
    if (!s) platform::log(kUnknownBGM);
    return s;
}

void MySoundManager::playSE(const std::string& id) {
    if (isSuspended()) return;
    if (auto s = getSE(id)) s->_play();
}

void MySoundManager::stopSE(const std::string& id) {
    if (isSuspended()) return;
    if (auto s = getSE(id)) s->_stop();
}

void MySoundManager::stopSEAll() {
    if (isSuspended()) return;
    for (auto& [id, s] : seMap) s->_stop();
}

void MySoundManager::startBGM(const std::string& id, int fadeMs) {
    auto s = getBGM(id);
    // Asking for the music that is already current does nothing, so repeated requests do not
    // restart it. An unknown id also returns here, before the current music is touched.
    if (!s || id == nowBGM) return;
    if (auto current = getBGM(nowBGM)) current->_stop();
    nowBGM = id;
    s->_play(fadeMs);
}

void MySoundManager::playBGM(const std::string& id) {
    if (isSuspended()) return;
    startBGM(id, 0);
}

void MySoundManager::playFadeBGM(const std::string& id, int ms) {
    if (isSuspended()) return;
    startBGM(id, ms);
}

void MySoundManager::stopBGM() {
    if (isSuspended()) return;
    if (nowBGM.empty()) return;
    if (auto s = getBGM(nowBGM)) s->_stop();
    nowBGM.clear();
}

// Leaves nowBGM set while the fade runs: onFrame compares ids with it when _loop reports the end,
// and stopBGM clears it then. Until that moment startBGM still treats this music as current.
void MySoundManager::stopFadeBGM(int ms) {
    if (isSuspended()) return;
    if (auto s = getBGM(nowBGM)) s->_stop_fade(ms);
}

void MySoundManager::chudanBGM() {
    for (auto& [id, s] : bgmMap) {
        // Tested before playFlg, so a repeated pause leaves an already paused sound as it is
        // instead of pausing it again or stopping it.
        if (s->chudanFlg == 1) continue;
        if (s->playFlg == 1)
            s->_chudan();
        else
            s->_stop();
    }
}

// Resumes the current music alone, although chudanBGM goes through every entry of bgmMap.
void MySoundManager::rePlayBGM() {
    if (isSuspended()) return;
    if (auto s = getBGM(nowBGM)) s->_rePlay();
}

void MySoundManager::chudanSEAll() {
    for (auto& [id, s] : seMap) {
        if (s->chudanFlg == 1) continue;
        if (s->playFlg == 1)
            s->_chudan();
        else
            s->_stop();
    }
}

void MySoundManager::rePlaySEAll() {
    if (isSuspended()) return;
    for (auto& [id, s] : seMap) s->_rePlay();
}

void MySoundManager::volOffBGM() {
    if (isSuspended()) return;
    for (auto& [id, s] : bgmMap) s->volOff();
}

void MySoundManager::volOnBGM() {
    if (isSuspended()) return;
    for (auto& [id, s] : bgmMap) s->volOn();
}

void MySoundManager::volOffSE() {
    if (isSuspended()) return;
    for (auto& [id, s] : seMap) s->volOff();
}

void MySoundManager::volOnSE() {
    if (isSuspended()) return;
    for (auto& [id, s] : seMap) s->volOn();
}

void MySoundManager::no_play_del_all() {
    if (isSuspended()) return;
    for (auto& [id, s] : bgmMap)
        if (s->playFlg != 1) s->_stop();
    for (auto& [id, s] : seMap)
        if (s->playFlg != 1) s->_stop();
}

void MySoundManager::setLoopFedeBGM(const std::string& id, int ms) {
    if (isSuspended()) return;
    auto s = knownBGM(id);
    if (!s) return;
    s->startVol(0);
    s->insertVol(ms, s->defVol);
    // soundLen counts steps of 100 ms, hence the factor. With soundLen 600 and ms 1000 the volume
    // reaches defVol at 1000, holds it until 59000 and falls to 0 at 60000.
    s->insertVol(s->soundLen * 100 - ms, s->defVol);
    s->endVol(0);
}

void MySoundManager::startVolSE(const std::string& id, double v) {
    if (auto s = knownSE(id)) s->startVol(v);
}
void MySoundManager::startVolBGM(const std::string& id, double v) {
    if (auto s = knownBGM(id)) s->startVol(v);
}
void MySoundManager::endVolSE(const std::string& id, double v) {
    if (auto s = knownSE(id)) s->endVol(v);
}
void MySoundManager::endVolBGM(const std::string& id, double v) {
    if (auto s = knownBGM(id)) s->endVol(v);
}
void MySoundManager::insertVolSE(const std::string& id, int ms, double v) {
    if (auto s = knownSE(id)) s->insertVol(ms, v);
}
void MySoundManager::insertVolBGM(const std::string& id, int ms, double v) {
    if (auto s = knownBGM(id)) s->insertVol(ms, v);
}

void MySoundManager::clearSE(const std::string& id) {
    if (auto s = knownSE(id)) s->clear();
}

void MySoundManager::clearBGM(const std::string& id) {
    auto s = knownBGM(id);
    if (!s) return;
    s->clear();
    // The current music also stops being current, as after stopBGM.
    if (id == nowBGM) {
        s->_stop();
        nowBGM.clear();
    }
}

void MySoundManager::clearSEAll() {
    for (auto& [id, s] : seMap) s->clear();
}

void MySoundManager::clearBGMAll() {
    for (auto& [id, s] : bgmMap) s->clear();
    // add refuses an empty id, so when no music is current this lookup finds nothing to stop.
    if (auto current = getBGM(nowBGM)) current->_stop();
    nowBGM.clear();
}

void MySoundManager::resetSE(const std::string& id) {
    if (auto s = knownSE(id)) s->reset();
}

void MySoundManager::resetBGM(const std::string& id) {
    if (auto s = knownBGM(id)) s->reset();
}

void MySoundManager::onFrame() {
    // While suspended no sound is stepped from here, so a fade-out cannot reach its end and stop
    // the music.
    if (isSuspended()) return;
    for (auto& [id, s] : bgmMap) {
        if (!s->needsStepping(true)) continue;
        // The end of a fade-out stops the music as stopBGM does.
        if (s->_loop()) {
            // stopBGM also clears nowBGM but erases nothing from bgmMap, so the iteration stays
            // valid. A music that is not current is stopped directly, which leaves nowBGM naming
            // the other one.
            if (id == nowBGM)
                stopBGM();
            else
                s->_stop();
        }
    }
    for (auto& [id, s] : seMap) {
        if (s->needsStepping(false)) s->_loop();
    }
}
