#pragma once
// A failed SQL statement: the id the layer reports, the engine's own result code, its message and
// a one-line text form for logs and the error dialog.
#include <string>

class SqlError {
  public:
    // The id of a write that failed because the storage may be full or failing.
    static constexpr int WRITE_FAILED_ID = 3128;

    // From an engine result code (extended codes included) and the connection's message. Full
    // storage and failed writes, syncs and truncations get WRITE_FAILED_ID; every other error keeps
    // the engine's extended code as its id.
    static SqlError fromEngine(int extendedCode, std::string message);
    // An error found by the layer before the engine ran anything (a refused identifier, a closed
    // connection); its code is the engine's "misuse".
    static SqlError misuse(std::string message);

    int errorID = 0;
    int code = 0;
    std::string message;

    bool isWriteFailure() const { return errorID == WRITE_FAILED_ID; }
    // "SqlError #<id>: <engine's name of the code> (<code>): <message>".
    std::string toString() const;
};
