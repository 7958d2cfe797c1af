/*
 * Keeps the device's language code in lang but sets langType to English without consulting it;
 * both constructors go through choose, so neither leaves the header's initial langType in place.
 */
#include "app/LanguageManager.h"

#include <utility>

#include "app/LanguageType.h"
#include "platform/app/Runtime.h"

LanguageManager::LanguageManager() {
    auto* runtime = platform::Runtime::current();
    choose(runtime ? runtime->device().language : std::string());
}

LanguageManager::LanguageManager(std::string deviceLanguage) {
    choose(std::move(deviceLanguage));
}

void LanguageManager::choose(std::string deviceLanguage) {
    lang = std::move(deviceLanguage);
    // This edition shows English everywhere, whatever the device reports.
    langType = LanguageType::ENGLISH;
}
