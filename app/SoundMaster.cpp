/*
 * Holds the tables of effects and music and feeds them to a MySoundManager, which does the
 * playing. Both constructors end in setUp: one gathers a Context from the document object, the
 * other is handed one. setUp creates the manager, registers each table row under its id, then
 * switches both kinds of sound off or on. The forwarding methods in the class use sm unchecked, so
 * they rely on setUp having run.
 */
#include "app/SoundMaster.h"

#include "app/Main.h"
#include "platform/library/Library.h"
#include "save/MyFileObject.h"

namespace {

using R = SoundMaster::Registration;

// Plays once per start from the beginning.
R once(const char* id, const char* asset, double volume) {
    return R{id, asset, 0, 1, volume};
}
R once(const char* id, double volume) {
    // The id doubles as the asset name: once("SE_COIN", 0.3) gives {"SE_COIN", "SE_COIN", 0, 1,
    // 0.3}.
    return R{id, id, 0, 1, volume};
}

}  // namespace

const std::vector<SoundMaster::Registration>& SoundMaster::effects() {
    // Built on the first call and shared from then on, so the returned reference stays valid
    // between calls.
    static const std::vector<Registration> table = {
        once("SE_BUTTON", 1.0),
        once("SE_OSENAI", 1.5),
        once("SE_HANABI", 1.0),
        once("SE_KATI", 1.0),
        // Ids sharing an asset let the same sound overlap itself.
        once("SE_KATI2", "SE_KATI", 1.0),
        once("SE_PATI", 0.8),
        once("SE_HIRAKU", 1.0),
        once("SE_TOZIRU", 1.0),
        once("SE_COIN", 0.3),
        once("SE_OKU1", "SE_OKU", 1.0),
        once("SE_OKU2", "SE_OKU", 1.0),
        once("SE_OKU3", "SE_OKU", 1.0),
        once("SE_OKU4", "SE_OKU", 1.0),
        once("SE_OKU5", "SE_OKU", 1.0),
        once("SE_SWICH", 0.5),
        once("SE_CLEAR", 1.0),
        once("SE_BOIN", 1.0),
        once("SE_KOTON", 1.0),
        once("SE_TUTI", 0.5),
        once("SE_KAIHEI", 0.5),
        once("SE_KAGI", 0.8),
        once("SE_KIRAKIRA", 0.8),
        once("SE_CRACK", 0.8),
        // The object sounds, named by the stage table's sound column.
        once("SE_1_1", 1.0),
        once("SE_1_2", 1.5),
        once("SE_1_3", 1.0),
        once("SE_1_4", 1.2),
        once("SE_1_5", 1.0),
        once("SE_2_2", 1.0),
        once("SE_2_3", 1.0),
        once("SE_2_4", 1.0),
        once("SE_2_5", 1.0),
        once("SE_3_1", 1.0),
        once("SE_3_2", 1.0),
        once("SE_3_3", 1.0),
        once("SE_3_4", 1.5),
        once("SE_3_5", 1.0),
        once("SE_4_2", 1.5),
        once("SE_4_3", 1.0),
        once("SE_4_4", 1.0),
        once("SE_4_5", 1.0),
        once("SE_5_2", 1.0),
        once("SE_5_3", 0.6),
        once("SE_5_4", 0.6),
        once("SE_5_5", 0.8),
        once("SE_6_2", 1.0),
        once("SE_6_4", 0.8),
        once("SE_6_5", 0.6),
        once("SE_7_2", 1.0),
        once("SE_7_3", 1.0),
        once("SE_8_1", 0.8),
        once("SE_8_4", 1.0),
        once("SE_8_5", 0.8),
        once("SE_9_1", 1.0),
        once("SE_9_2", 0.8),
        once("SE_9_3", 1.0),
        once("SE_10_1", 1.0),
        once("SE_10_2", 1.0),
        once("SE_10_3", 0.8),
        once("SE_10_4", 1.0),
        once("SE_11_1", 1.0),
        once("SE_11_2", 1.0),
        once("SE_11_3", 1.0),
        once("SE_12_1", 1.0),
        once("SE_12_2", 1.0),
        once("SE_12_4", 1.0),
        once("SE_12_5", 0.8),
    };
    return table;
}

const std::vector<SoundMaster::Registration>& SoundMaster::music() {
    // Starts (and loops) 10 ms into the asset; 100000 plays per start, endless in practice.
    static const std::vector<Registration> table = {R{kMusicId, "SelectBGM", 10, 100000, 0.8}};
    return table;
}

SoundMaster::SoundMaster(Main* main_) : main(main_) {
    Context context;
    // With a null main the Context keeps its defaults: no library, sound on and an empty suspended
    // function.
    if (main) {
        context.library = main->library;
        // Without a save object soundNg stays 0, so both kinds start audible.
        if (main->so) context.soundNg = main->so->data["soundNg"].toInt();
        // Held weakly: the front never keeps the document object alive.
        std::weak_ptr<platform::DisplayObject> document = main->weak_from_this();
        // Asked at each call, so it follows later changes of chudanFlg. Once the document is gone
        // it answers false. The document must already be owned by a shared_ptr when this
        // constructor runs, or the weak pointer is empty from the start.
        context.suspended = [document] {
            auto alive = document.lock();
            return alive && static_cast<const Main&>(*alive).chudanFlg == 1;
        };
    }
    setUp(std::move(context));
}

SoundMaster::SoundMaster(Context context) {
    setUp(std::move(context));
}

void SoundMaster::setUp(Context context) {
    // Library and suspended are moved out of context here; soundNg is a plain int and can still be
    // read below.
    sm = std::make_shared<MySoundManager>(std::move(context.library), std::move(context.suspended));
    for (const auto& r : effects()) sm->addSE(r.id, r.asset, r.startMs, r.loops, r.volume);
    for (const auto& r : music()) sm->addBGM(r.id, r.asset, r.startMs, r.loops, r.volume);
    // Only the exact value 1 mutes; 0 or any other number turns both kinds on.
    if (context.soundNg == 1) {
        sm->volOffBGM();
        sm->volOffSE();
    } else {
        sm->volOnBGM();
        sm->volOnSE();
    }
}
