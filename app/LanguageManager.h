#pragma once
// Fixes the language type for the run: it chooses the stage table and the language frames of the
// artwork. A container that is never shown.
#include <string>

#include "platform/display/DisplayObjectContainer.h"

class LanguageManager : public platform::DisplayObjectContainer {
  public:
    // Reads the device language of the current runtime ("" without one).
    LanguageManager();
    // Takes the device language given.
    explicit LanguageManager(std::string deviceLanguage);
    std::string className() const override { return "LanguageManager"; }

    // The device's language code ("en", "zh-CN", ...), as reported.
    std::string lang;
    // The language type in use: English on every device.
    std::string langType = "zh";

  private:
    void choose(std::string deviceLanguage);
};
