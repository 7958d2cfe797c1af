#pragma once
// Loads one of the game's own text files, "textfile/" + name in the application folder, as UTF-8
// text. The load completes between frames (step 1 of a later tick of the current runtime), never
// inside the constructor; until then, and for the whole run when the file cannot be read, the text
// is "". A failed load is logged once with the file's name.
//
// On completion the line ends are made uniform (CR LF and LF become CR) and spaces, CRs and LFs are
// removed at both ends of the text (tabs stay), which is the form the table splitter expects.
#include <memory>
#include <string>

class TextLoader {
  public:
    explicit TextLoader(std::string name);
    ~TextLoader();
    TextLoader(const TextLoader&) = delete;
    TextLoader& operator=(const TextLoader&) = delete;

    // The loaded text; "" until the load has completed.
    const std::string& getText() const { return loadText; }
    // Empties the loaded text (the loader stays complete).
    void clearText() { loadText.clear(); }
    // True once a load was attempted and the file could not be read.
    bool failed() const { return failed_; }

    std::string fileName;
    std::string loadText;
    int loadFlg = 0;  // 1 once loaded
    // The pending request; null once it has completed or failed.
    std::shared_ptr<void> urlLoader;

    // The folder that holds textfile/: by default the source tree when it has one (development
    // builds), else the folder of the running executable.
    static void setApplicationFolder(std::string folder);
    static std::string applicationFolder();

    // The text as the loader keeps it: CR LF and LF turned into CR, a leading byte-order mark
    // dropped, spaces, CRs and LFs removed at both ends.
    static std::string normalise(std::string text);

  private:
    struct Request;
    void complete(const std::string& path);
    bool failed_ = false;
};
