/*
 * Runs a request as a loop: check_start() subscribes and loads, onComplete() or onFailure() ends
 * the attempt, and armRetry() lets a tick of send_timer call check_start() again. A derived class
 * supplies the address, reads the body and makes the first call to check_start() itself.
 */
#include "ads/RetriedRequest.h"

#include "app/Main.h"
#include "app/MyUtil.h"
#include "platform/app/Runtime.h"
#include "platform/app/Timer.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/net/HttpRequest.h"

RetriedRequest::RetriedRequest(std::string what, int timeoutMs, int retryMs)
    : timeout_timer(std::make_shared<platform::Timer>(timeoutMs, 1)),
      send_timer(std::make_shared<platform::Timer>(retryMs, 0)),
      loader(platform::HttpRequest::create(Main::runtime().httpClient())),
      what_(std::move(what)) {}

RetriedRequest::~RetriedRequest() {
    stopListening();
    retry_.reset();
    if (loader) loader->close();
    if (timeout_timer) timeout_timer->stop();
    if (send_timer) send_timer->stop();
}

void RetriedRequest::check_start() {
    std::string address = attemptAddress();
    listen();
    // Each attempt gets its full time-out, whatever an earlier attempt left of the timer.
    timeout_timer->reset();
    timeout_timer->start();
    // send_timer may still be ticking, so its handler is dropped while an attempt is under way;
    // otherwise a tick could start another on the same loader.
    retry_.reset();
    loader->load(address);
}

// Resuming does not send at once: the next attempt waits for a tick of send_timer.
void RetriedRequest::_fukki() {
    if (chudanFlg != 1) return;
    chudanFlg = 0;
    armRetry();
}

void RetriedRequest::listen() {
    // An attempt while one is under way keeps the handlers it has.
    if (!attempt_.empty()) return;
    attempt_.push_back(
        loader->subscribe(platform::events::COMPLETE, [this](platform::Event&) { onComplete(); }));
    attempt_.push_back(loader->subscribe(platform::events::IO_ERROR,
                                         [this](platform::Event& e) { onFailure("I/O error: " + e.text); }));
    attempt_.push_back(loader->subscribe(platform::events::SECURITY_ERROR, [this](platform::Event& e) {
        onFailure("security error: " + e.text);
    }));
    attempt_.push_back(timeout_timer->subscribe(platform::events::TIMER,
                                                [this](platform::Event&) { onFailure("time-out"); }));
}

void RetriedRequest::stopListening() {
    attempt_.clear();
    retry_.reset();
}

// With 15 s retries and a 10 s time-out, a first failure at 10 s starts the timer; the attempt at
// 25 s fails at 35 s and the next leaves at 40 s, not 50 s.
void RetriedRequest::armRetry() {
    // The retry timer runs without end once started; a running timer keeps its phase, so retries
    // fall on its ticks.
    if (!retry_.active())
        retry_ = send_timer->subscribe(platform::events::TIMER, [this](platform::Event&) { check_start(); });
    send_timer->start();
}

void RetriedRequest::onComplete() {
    stopListening();
    timeout_timer->stop();
    if (!loader->dataIsText()) {
        onFailure("the reply is not UTF-8 text");
        return;
    }
    // The body is taken before the loader is closed, and the loader is closed before takeReply()
    // runs.
    std::string body = MyUtil::trim(loader->data());
    loader->close();
    if (body.empty()) return;
    if (!takeReply(body)) onFailure("the reply cannot be read");
}

void RetriedRequest::onFailure(const std::string& why) {
    stopListening();
    timeout_timer->stop();
    loader->close();
    if (!suspended()) {
        platform::log(what_ + " failed (" + why + "); retried on the timer");
        armRetry();
    } else {
        platform::log(what_ + " failed while suspended (" + why + "); held until resumed");
        chudanFlg = 1;
    }
}
