/*
 * Lets a headless script write the live save record to disk as JSON. The registered command passes
 * its path argument to dumpSave, which finds the open store, serializes its data and reports
 * failure through a message that the command turns into a script failure.
 */
#include "save/SaveHarness.h"

#include <filesystem>
#include <fstream>

#include "platform/backend/headless/ScriptRunner.h"
#include "platform/storage/Json.h"
#include "save/MyFileObject.h"

std::string SaveHarness::recordJson(const platform::Value& record) {
    return platform::toJson(record) + "\n";
}

bool SaveHarness::dumpSave(const std::string& path, std::string& error) {
    auto store = MyFileObject::find(STORE_NAME);
    if (!store) {
        error = std::string("dump-save: no save store \"") + STORE_NAME + "\" is open";
        return false;
    }
    std::error_code ec;
    const std::filesystem::path file(path);
    // An error in ec is not examined here: a folder that could not be made shows up as a failed
    // write below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << recordJson(store->data);
    out.close();
    // Tested after close(), so that a failure while flushing buffered text is caught too.
    if (!out) {
        error = "dump-save: cannot write " + path;
        return false;
    }
    return true;
}

void SaveHarness::registerCommands() {
    using platform::ScriptRunner;
    ScriptRunner::addCommand("dump-save", {{"PATH", ScriptRunner::ArgType::Path}},
                             [](ScriptRunner& runner, const ScriptRunner::Args& args) {
                                 std::string error;
                                 if (!dumpSave(args.text(0), error)) runner.fail(error);
                             });
}
