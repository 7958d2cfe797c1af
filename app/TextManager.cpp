/*
 * Maps file names to their loaders and answers from their present state, without waiting for a
 * load.
 */
#include "app/TextManager.h"

TextManager::TextManager(Main* main_) : main(main_) {}

void TextManager::addFile(const std::string& name) {
    textLoaderArr[name] = std::make_shared<TextLoader>(name);
}

const std::string& TextManager::getLoadText(const std::string& name) const {
    // Static, because the returned reference must outlive the call.
    static const std::string empty;
    auto it = textLoaderArr.find(name);
    if (it == textLoaderArr.end() || !it->second) return empty;
    return it->second->getText();
}

bool TextManager::isLoaded(const std::string& name) const {
    auto it = textLoaderArr.find(name);
    return it != textLoaderArr.end() && it->second && it->second->loadFlg == 1;
}

// loadFlg stays 1, so tables must be parsed before this call.
void TextManager::clearAllText() {
    for (auto& [name, loader] : textLoaderArr)
        if (loader) loader->clearText();
}
