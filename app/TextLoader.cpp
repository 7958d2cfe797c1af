/*
 * Reads a text file from disk and brings it into the form that table parsing needs. The
 * constructor queues a request on the runtime; when it runs, complete reads the bytes, repairs
 * invalid UTF-8, normalises the text and raises loadFlg, or sets failed_. Either way the request
 * is dropped, so a loader makes one attempt. The application folder is shared by all loaders and
 * guarded by a mutex.
 */
#include "app/TextLoader.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/storage/Utf8.h"

namespace {

std::mutex folderMutex;
// Callers must hold folderMutex for as long as they use the returned reference.
std::string& folderOverride() {
    static std::string folder;
    return folder;
}

std::string defaultFolder() {
    std::error_code ec;
#ifdef TH_SOURCE_DIR
    if (std::filesystem::is_directory(std::filesystem::path(TH_SOURCE_DIR) / "textfile", ec))
        return TH_SOURCE_DIR;
#endif
    // This overload reports failure through ec instead of throwing; the working directory then
    // serves as the folder.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path().string();
    return ".";
}

bool isTrimmed(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

}  // namespace

// Held only by its loader: a completion posted to the runtime finds it gone once the loader is.
struct TextLoader::Request {
    TextLoader* owner = nullptr;  // non-owning; the loader outlives its request
    std::string path;
    void deliver() { owner->complete(path); }
};

TextLoader::TextLoader(std::string name) : fileName(std::move(name)) {
    auto request = std::make_shared<Request>();
    request->owner = this;
    request->path = applicationFolder() + "/textfile/" + fileName;
    urlLoader = request;
    auto deliver = platform::bindWeak(request, &Request::deliver);
    if (auto* runtime = platform::Runtime::current()) {
        runtime->post(std::move(deliver));
    } else {
        // No frame loop to deliver it later: complete at once.
        deliver();
    }
}

TextLoader::~TextLoader() = default;

void TextLoader::setApplicationFolder(std::string folder) {
    std::lock_guard lock(folderMutex);
    folderOverride() = std::move(folder);
}

std::string TextLoader::applicationFolder() {
    std::lock_guard lock(folderMutex);
    // The default is worked out once and stored as the override; setting an empty folder makes the
    // next call work it out again.
    if (folderOverride().empty()) folderOverride() = defaultFolder();
    return folderOverride();
}

std::string TextLoader::normalise(std::string text) {
    // The mark goes first, since it would otherwise shield leading spaces from the trim below.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The pair is taken as one, or it would become two line ends: "a\r\nb\nc" becomes
        // "a\rb\rc".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out.push_back('\r');
            ++i;
        } else if (c == '\n') {
            out.push_back('\r');
        } else {
            out.push_back(c);
        }
    }
    std::size_t begin = 0, end = out.size();
    while (begin < end && isTrimmed(out[begin])) ++begin;
    while (end > begin && isTrimmed(out[end - 1])) --end;
    return out.substr(begin, end - begin);
}

// path refers to the request's own string, so it must not be read after urlLoader is reset.
void TextLoader::complete(const std::string& path) {
    std::string bytes;
    bool ok = false;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (in) {
            const std::streamoff size = in.tellg();
            in.seekg(0);
            if (size > 0) {
                bytes.resize(static_cast<std::size_t>(size));
                in.read(bytes.data(), size);
                // Keeps just the bytes really read, in case the file shrank after its size was
                // taken.
                bytes.resize(static_cast<std::size_t>(in.gcount()));
            }
            // An empty file skips the read and still counts as loaded, with "" as its text.
            ok = !in.bad();
        }
    }
    if (!ok) {
        failed_ = true;
        platform::log("TextLoader: cannot load textfile/" + fileName);
        urlLoader.reset();
        return;
    }
    loadText = normalise(platform::isValidUtf8(bytes) ? std::move(bytes) : platform::toValidUtf8(bytes));
    loadFlg = 1;
    urlLoader.reset();
}
