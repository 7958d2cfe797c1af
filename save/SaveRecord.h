#pragma once
// The save record's keys, shapes and first-run values (the `data` of the save store).
//
// Lists are indexed from 1 for worlds (1..12), stages (1..5) and key kinds (1..3); index 0 of those
// levels is never written and reads as 0. The per-stage progress lists run from 0 to 50.
#include "platform/storage/Value.h"

class SaveRecord {
  public:
    static constexpr int WORLD_COUNT = 12;
    static constexpr int STAGE_COUNT = 5;
    static constexpr int KEY_KINDS = 3;
    static constexpr int PROGRESS_LAST = 50;  // last index of chudan_data / back_data lists
    static constexpr int LOCKED = 100;        // clear_data of a locked stage

    // True when the record holds no first-run values yet (`ini` reads 0).
    static bool needsFirstRun(const platform::Value& data);
    // True when every key the first-run record writes is present (and not null), with `ini` 1.
    static bool holdsFirstRunKeys(const platform::Value& data);

    // Writes the first-run values in their order: ini 1; push_kakunin, reviewFlg, aboutusFlg,
    // endCrossFlg, pushFlg, soundNg, tutEnd, chudanTime, reward_time 0; chudan_data, clear_data,
    // back_data, kagi_su as new lists; kagi_su 1, 1, 1; every stage locked (100) with its two
    // progress lists 0..50 at 0; clear_world, clear_stage, clear_star 0. Does not flush: the caller
    // flushes once afterwards.
    static void writeFirstRunValues(platform::Value& data);
};
