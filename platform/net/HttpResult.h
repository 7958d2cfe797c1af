#pragma once
#include <string>

namespace platform {

// How one GET ended.
struct HttpResult {
    enum class Kind { Complete, IoError, SecurityError };
    Kind kind = Kind::IoError;
    int status = 0;       // HTTP status when a reply came, else 0
    std::string body;     // reply body (bytes as received) for Complete
    std::string message;  // what went wrong, for the errors

    static HttpResult complete(int status, std::string body) {
        return {Kind::Complete, status, std::move(body), {}};
    }
    static HttpResult ioError(std::string message, int status = 0) {
        return {Kind::IoError, status, {}, std::move(message)};
    }
    static HttpResult securityError(std::string message) {
        return {Kind::SecurityError, 0, {}, std::move(message)};
    }
};

}  // namespace platform
