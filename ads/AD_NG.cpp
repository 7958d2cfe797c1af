#include "ads/AD_NG.h"

#include <string_view>

#include "app/Main.h"
#include "app/MyUtil.h"
#include "platform/app/Timer.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/net/HttpRequest.h"
#include "platform/storage/SharedObject.h"
#include "platform/storage/SharedObjectStore.h"
#include "save/MyFileObject.h"

namespace {

enum Slot : std::uintptr_t { kComplete = 1, kIoError, kSecurityError, kTimeout, kRetry };

}  // namespace

AD_NG::AD_NG(std::string host, Main* main_)
    : url("http://" + host + kPath), main(Main::getInstance()), oya(main_), domain(std::move(host)) {
    so = MyFileObject::sharedObjects()->getLocal(kSharedObjectName);
    if (!so->data()[kKey].isArray()) so->data().set(kKey, platform::Value::array());
    timeout_timer = std::make_shared<platform::Timer>(kTimeoutMs, 1);
    send_timer = std::make_shared<platform::Timer>(kRetryMs, 0);
    loader = platform::HttpRequest::create();
    check_start();
}

AD_NG::~AD_NG() {
    stopListening();
    if (loader) loader->close();
    if (timeout_timer) timeout_timer->stop();
    if (send_timer) send_timer->stop();
}

bool AD_NG::suspended() const {
    const Main* hub = oya ? oya : main;
    return hub && hub->chudanFlg != 0;
}

void AD_NG::check_start() {
    std::string address = url + "?xram=" + MyUtil::urlEscape(std::to_string(MyUtil::xGetRandom(1, 1000)));
    listen();
    // Each attempt gets its full time-out, whatever an earlier attempt left of the timer.
    timeout_timer->reset();
    timeout_timer->start();
    send_timer->removeEventListener(platform::events::TIMER, {this, kRetry});
    loader->load(address);
}

std::vector<std::string> AD_NG::get_ng_list() const {
    std::vector<std::string> list;
    const platform::Value& stored = so->data()[kKey];
    if (!stored.isArray()) return list;
    list.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i].isText()) list.push_back(stored[i].asText());
    return list;
}

void AD_NG::_fukki() {
    if (chudanFlg != 1) return;
    chudanFlg = 0;
    armRetry();
}

void AD_NG::listen() {
    loader->addEventListener(platform::events::COMPLETE, [this](platform::Event&) { onComplete(); },
                             {this, kComplete});
    loader->addEventListener(platform::events::IO_ERROR,
                             [this](platform::Event& e) { onFailure("I/O error: " + e.text); },
                             {this, kIoError});
    loader->addEventListener(platform::events::SECURITY_ERROR,
                             [this](platform::Event& e) { onFailure("security error: " + e.text); },
                             {this, kSecurityError});
    timeout_timer->addEventListener(platform::events::TIMER,
                                    [this](platform::Event&) { onFailure("time-out"); }, {this, kTimeout});
}

void AD_NG::stopListening() {
    if (loader) {
        loader->removeEventListener(platform::events::COMPLETE, {this, kComplete});
        loader->removeEventListener(platform::events::IO_ERROR, {this, kIoError});
        loader->removeEventListener(platform::events::SECURITY_ERROR, {this, kSecurityError});
    }
    if (timeout_timer) timeout_timer->removeEventListener(platform::events::TIMER, {this, kTimeout});
    if (send_timer) send_timer->removeEventListener(platform::events::TIMER, {this, kRetry});
}

void AD_NG::armRetry() {
    // The retry timer runs without end once started; a running timer keeps its phase, so retries
    // fall on its 15-second ticks.
    send_timer->addEventListener(platform::events::TIMER, [this](platform::Event&) { check_start(); },
                                 {this, kRetry});
    send_timer->start();
}

void AD_NG::onComplete() {
    stopListening();
    timeout_timer->stop();
    if (!loader->dataIsText()) {
        onFailure("the reply is not UTF-8 text");
        return;
    }
    std::string body = MyUtil::trim(loader->data());
    loader->close();
    if (body.empty()) return;
    platform::Value list = platform::Value::array();
    constexpr std::string_view kSeparator = "\r\n";
    std::size_t start = 0;
    while (true) {
        std::size_t end = body.find(kSeparator, start);
        list.push(body.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + kSeparator.size();
    }
    so->data().set(kKey, std::move(list));
    // Written at once, so that the new list is in force at the next launch too.
    so->flush();
}

void AD_NG::onFailure(const std::string& why) {
    stopListening();
    timeout_timer->stop();
    loader->close();
    if (!suspended()) {
        platform::log("AD_NG: the NG list request failed (" + why + "); retried on the 15 s timer");
        armRetry();
    } else {
        platform::log("AD_NG: the NG list request failed while suspended (" + why + "); held until resumed");
        chudanFlg = 1;
    }
}
