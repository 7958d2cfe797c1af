// Minimal version: completed by its own issue.
#include "ads/MyDB.h"

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/net/HttpRequest.h"
#include "save/MyFileObject.h"

MyDB::~MyDB() {
    if (timeoutId_ != 0)
        if (auto* rt = platform::Runtime::current()) rt->clearTimeout(timeoutId_);
}

void MyDB::_install(const std::string& host, const std::string& code, std::shared_ptr<MyFileObject> store,
                    int os) {
    auto* rt = platform::Runtime::current();
    if (sending_ || !rt) return;
    sending_ = true;
    so = std::move(store);
    int ram = static_cast<int>(rt->random().next() * 99999) + 1;
    std::string url = "http://" + host + "/install/" + code + "_install.php?ram=" + std::to_string(ram) +
                      "&os=" + std::to_string(os);
    loader_ = platform::HttpRequest::create();
    loader_->addEventListener(platform::events::COMPLETE, [this](platform::Event&) {
        finish();
        if (!so) return;
        so->data.set("install", 1);
        so->flush();
    });
    loader_->addEventListener(platform::events::IO_ERROR, [this](platform::Event&) { finish(); });
    loader_->addEventListener(platform::events::SECURITY_ERROR, [this](platform::Event&) { finish(); });
    loader_->load(url);
    timeoutId_ = rt->setTimeout(
        [this] {
            timeoutId_ = 0;
            platform::log("MyDB: the install notice had no answer in 3 s; it goes again at the next launch");
            finish();
        },
        kTimeoutMs);
}

void MyDB::finish() {
    if (timeoutId_ != 0) {
        if (auto* rt = platform::Runtime::current()) rt->clearTimeout(timeoutId_);
        timeoutId_ = 0;
    }
    if (loader_) loader_->close();
    sending_ = false;
}
