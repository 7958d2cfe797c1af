#pragma once
// Harness commands of the save store for scripted headless runs:
//   dump-save PATH   writes the record of the open "kavel" store as JSON (missing folders are made)
#include <string>

#include "platform/storage/Value.h"

class SaveHarness {
  public:
    static constexpr const char* STORE_NAME = "kavel";

    // Adds the commands to ScriptRunner's process-wide registry (call before a script is loaded).
    static void registerCommands();

    // The JSON text dump-save writes for a record.
    static std::string recordJson(const platform::Value& record);
    // Writes the record of the open store to path; false with a message when there is no open
    // store or the file cannot be written.
    static bool dumpSave(const std::string& path, std::string& error);
};
