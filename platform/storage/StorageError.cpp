/*
 * Maps each error kind to a fixed literal, so the returned view stays valid for the whole run.
 */
#include "platform/storage/StorageError.h"

namespace platform {

std::string_view toString(StorageError error) {
    switch (error) {
        case StorageError::EndOfFile:
            return "end of file";
        case StorageError::Io:
            return "i/o error";
        case StorageError::Format:
            return "format error";
        case StorageError::NotFound:
            return "not found";
        case StorageError::NoSpace:
            return "no space";
        case StorageError::BadName:
            return "bad name";
        case StorageError::Close:
            return "close failed";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown error";
}

}  // namespace platform
