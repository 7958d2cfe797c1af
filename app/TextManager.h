#pragma once
// Keeps the text loaders of the game's tables by file name.
#include <map>
#include <memory>
#include <string>

#include "app/TextLoader.h"

class Main;

class TextManager {
  public:
    explicit TextManager(Main* main = nullptr);

    // Makes a loader for the name (its load starts at once) and files it under the name, replacing
    // an earlier one.
    void addFile(const std::string& name);
    // The text of that file's loader; "" until the file has loaded, and for a name never added.
    const std::string& getLoadText(const std::string& name) const;
    // True once the file of that name has loaded (false for a name never added or a failed load).
    bool isLoaded(const std::string& name) const;
    // Empties every loader's text.
    void clearAllText();

    Main* main;  // non-owning: the document object outlives its services
    std::map<std::string, std::shared_ptr<TextLoader>> textLoaderArr;
};
