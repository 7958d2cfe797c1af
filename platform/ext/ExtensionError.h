#pragma once
#include <stdexcept>
#include <string>

namespace platform::ext {

// The failure of a native call, with its message: thrown by ExtensionContext::call when the native
// side fails, the context is disposed, or (callOn) there is no context at all. Bridges whose calls
// may fail catch it; anything that escapes a handler is caught and logged by the runtime.
class ExtensionError : public std::runtime_error {
  public:
    explicit ExtensionError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform::ext
