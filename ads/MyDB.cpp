/*
 * Sends one install notice and waits for whichever comes first: the reply, an error or the
 * time-out. install_chu guards the single loader, and both endings clear it, drop the handlers and
 * close the loader, so a later event of the same notice cannot count as a second outcome.
 */
#include "ads/MyDB.h"

#include "app/Main.h"
#include "app/MyUtil.h"
#include "platform/app/Runtime.h"
#include "platform/app/Timer.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/net/HttpRequest.h"
#include "save/MyFileObject.h"

MyDB::MyDB() : myLoader(platform::HttpRequest::create(Main::runtime().httpClient())) {}

MyDB::~MyDB() {
    // The handlers capture a bare this, so they are dropped before the loader and timer are
    // touched.
    stopListening();
    if (myLoader) myLoader->close();
    if (timer) timer->stop();
}

void MyDB::_install(const std::string& host, const std::string& code, std::shared_ptr<MyFileObject> store,
                    int os) {
    if (install_chu == 1) {
        platform::log("MyDB: an install notice is under way; this one is not sent");
        return;
    }
    install_chu = 1;
    so = std::move(store);
    std::string address = "http://" + host + "/install/" + MyUtil::urlEscape(code) + "_install.php?ram=" +
                          MyUtil::urlEscape(std::to_string(MyUtil::xGetRandom(1, 99999))) +
                          "&os=" + MyUtil::urlEscape(std::to_string(os));
    if (timer) timer->stop();
    timer = std::make_shared<platform::Timer>(kTimeoutMs, 1);
    // Must come after the new timer is made, since it subscribes to it, and before the timer and
    // the load start, so that no event is missed.
    listen();
    timer->start();
    myLoader->load(address);
}

void MyDB::listen() {
    notice_.clear();
    notice_.push_back(
        myLoader->subscribe(platform::events::COMPLETE, [this](platform::Event&) { onComplete(); }));
    notice_.push_back(myLoader->subscribe(platform::events::IO_ERROR,
                                          [this](platform::Event& e) { onFailure("I/O error: " + e.text); }));
    notice_.push_back(myLoader->subscribe(platform::events::SECURITY_ERROR, [this](platform::Event& e) {
        onFailure("security error: " + e.text);
    }));
    notice_.push_back(timer->subscribe(platform::events::TIMER,
                                       [this](platform::Event&) { onFailure("no answer in 3 s"); }));
}

void MyDB::stopListening() {
    notice_.clear();
    if (timer) timer->stop();
}

void MyDB::onComplete() {
    install_chu = 0;
    // Without a store the success leaves no mark, and the notice still ends normally.
    if (so) {
        so->data.set("install", 1);
        so->flush();
    }
    stopListening();
    myLoader->close();
}

void MyDB::onFailure(const std::string& why) {
    // Cleared so that another _install call in the same run is free to send.
    install_chu = 0;
    stopListening();
    myLoader->close();
    platform::log("MyDB: the install notice failed (" + why + "); it goes again at the next launch");
}
