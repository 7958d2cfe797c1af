/*
 * Maps engine result codes to the ids the layer reports, folding full storage and failed writes
 * into one id while keeping the original code for the log text.
 */
#include "save/SqlError.h"

#include <sqlite3.h>

#include <utility>

SqlError SqlError::fromEngine(int extendedCode, std::string message) {
    SqlError e;
    e.code = extendedCode;
    e.message = std::move(message);
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE, 778, gives 10
    // (SQLITE_IOERR).
    const int primary = extendedCode & 0xFF;
    const bool writeFailed = primary == SQLITE_FULL || extendedCode == SQLITE_IOERR_WRITE ||
                             extendedCode == SQLITE_IOERR_FSYNC || extendedCode == SQLITE_IOERR_DIR_FSYNC ||
                             extendedCode == SQLITE_IOERR_TRUNCATE;
    e.errorID = writeFailed ? WRITE_FAILED_ID : extendedCode;
    return e;
}

SqlError SqlError::misuse(std::string message) {
    SqlError e;
    e.code = SQLITE_MISUSE;
    e.errorID = SQLITE_MISUSE;
    e.message = std::move(message);
    return e;
}

std::string SqlError::toString() const {
    return "SqlError #" + std::to_string(errorID) + ": " + sqlite3_errstr(code) + " (" +
           std::to_string(code) + "): " + message;
}
