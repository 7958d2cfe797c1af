/*
 * Builds the first-run content of a save record and tells whether a record already has it. The
 * marker "ini" separates the two states: 0 asks for the first run, 1 together with the full key
 * set means it was done.
 */
#include "save/SaveRecord.h"

using platform::Value;

bool SaveRecord::needsFirstRun(const Value& data) {
    return data["ini"].toInt() == 0;
}

bool SaveRecord::holdsFirstRunKeys(const Value& data) {
    if (data["ini"].toInt() != 1) return false;
    // This list must match the keys set in writeFirstRunValues. Only presence counts: a 0 passes,
    // and list contents are not examined.
    for (const char* key : {"push_kakunin", "reviewFlg", "aboutusFlg", "endCrossFlg", "pushFlg", "soundNg",
                            "tutEnd", "chudanTime", "reward_time", "chudan_data", "clear_data", "back_data",
                            "kagi_su", "clear_world", "clear_stage", "clear_star"})
        if (data[key].isNullish()) return false;
    return true;
}

void SaveRecord::writeFirstRunValues(Value& data) {
    data.set("ini", 1);
    for (const char* key : {"push_kakunin", "reviewFlg", "aboutusFlg", "endCrossFlg", "pushFlg", "soundNg",
                            "tutEnd", "chudanTime", "reward_time"})
        data.set(key, 0);

    Value chudan = Value::array();
    Value clear = Value::array();
    Value back = Value::array();
    Value keys = Value::array();
    for (int kind = 1; kind <= KEY_KINDS; ++kind) keys.set(kind, 1);

    Value emptyProgress = Value::array();
    // The bound is inclusive, so each list has 51 entries, 0 to 50.
    for (int i = 0; i <= PROGRESS_LAST; ++i) emptyProgress.set(i, 0);
    for (int w = 1; w <= WORLD_COUNT; ++w) {
        Value& clearWorld = clear.at(w);
        Value& chudanWorld = chudan.at(w);
        Value& backWorld = back.at(w);
        for (int s = 1; s <= STAGE_COUNT; ++s) {
            clearWorld.set(s, LOCKED);
            chudanWorld.set(s, emptyProgress);
            backWorld.set(s, emptyProgress);
        }
    }
    // The lists move into the record only once all 12 x 5 stages are filled.
    data.set("chudan_data", std::move(chudan));
    data.set("clear_data", std::move(clear));
    data.set("back_data", std::move(back));
    data.set("kagi_su", std::move(keys));

    data.set("clear_world", 0);
    data.set("clear_stage", 0);
    data.set("clear_star", 0);
}
