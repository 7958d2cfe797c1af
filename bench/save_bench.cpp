// The save store with the full first-run record (about 6 200 small integers, 13 KB encoded): one
// save and one reload, as a start after a save does. Each iteration flushes the record (encode and
// atomic write of the file copy) and then opens the store afresh (read and decode of both copies).
// Run with --benchmark_repetitions=N for the median over repetitions.
//   Disk:   the real storage folder (a temporary folder), with the syncs of the atomic write.
//   Memory: the in-memory folder, the cost of the code alone.
//   Encode: the codec's share, the record encoded once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/MemoryFileSystem.h"
#include "platform/storage/RealFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "platform/storage/ValueCodec.h"
#include "save/MyFileObject.h"
#include "save/SaveRecord.h"

namespace {

std::shared_ptr<MyFileObject> open(const std::shared_ptr<platform::FileSystem>& fs) {
    MyFileObject::resetForTests();
    MyFileObject::setStorage(fs, std::make_shared<platform::SharedObjectStore>(fs));
    return MyFileObject::getLocal("kavel");
}

void saveAndReload(benchmark::State& state, const std::shared_ptr<platform::FileSystem>& fs) {
    platform::setLogCapture([](const std::string&) {});
    auto store = open(fs);
    SaveRecord::writeFirstRunValues(store->data);
    store->flush();
    store = open(fs);  // the shared-object copy is brought level here, so no load below repairs
    std::size_t bytes = 0;
    for (auto _ : state) {
        store->data.set("clear_star", static_cast<int>(state.iterations()));
        if (!store->flush()) state.SkipWithError("flush failed");
        store = open(fs);
        if (store->data["clear_data"][12][5].toInt() != 100) state.SkipWithError("record not whole");
        bytes = fs->size("kavel_prim").valueOr(0);
    }
    state.counters["record_bytes"] = static_cast<double>(bytes);
    MyFileObject::resetForTests();
    platform::setLogCapture({});
}

void BM_SaveAndReload_Disk(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("th-save-bench-" + std::to_string(getpid()));
    saveAndReload(state, platform::RealFileSystem::create(folder.string()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveAndReload_Disk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveAndReload_Memory(benchmark::State& state) {
    saveAndReload(state, platform::MemoryFileSystem::create());
}
BENCHMARK(BM_SaveAndReload_Memory)->Unit(benchmark::kMillisecond);

void BM_EncodeRecord(benchmark::State& state) {
    platform::Value record;
    SaveRecord::writeFirstRunValues(record);
    for (auto _ : state) benchmark::DoNotOptimize(platform::ValueCodec::encode(record));
}
BENCHMARK(BM_EncodeRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
