// Minimal version: completed by its own issue.
#pragma once
// The bridge to the usage-statistics service behind the native extension "com.umeng.ane".
#include <memory>
#include <string>

namespace platform::ext {
class ExtensionContext;
}

class UMeng {
  public:
    static inline const std::string EXTENSION_ID = "com.umeng.ane";

    static std::shared_ptr<UMeng> getInstance();
    static void resetForTests();

    // An event with a name and a label (the label may be empty).
    static void eventWithLabel(const std::string& eventName, const std::string& label);

    std::shared_ptr<platform::ext::ExtensionContext> extContext;
};
