/*
 * Fetches a list of address fragments over HTTP and keeps it in a shared object between runs. The
 * constructor opens the store and starts the request; takeReply replaces the stored list and
 * flushes it, and get_ng_list copies it out, so readers get the previous list until a reply lands.
 */
#include "ads/AD_NG.h"

#include <string_view>

#include "app/Main.h"
#include "app/MyUtil.h"
#include "platform/core/Log.h"
#include "platform/storage/SharedObject.h"
#include "platform/storage/SharedObjectStore.h"
#include "save/MyFileObject.h"

AD_NG::AD_NG(std::string host, Main* main_)
    : RetriedRequest("AD_NG: the NG list request", kTimeoutMs, kRetryMs),
      url("http://" + host + kPath),
      main(Main::getInstance()),
      oya(main_),
      domain(std::move(host)) {
    so = MyFileObject::sharedObjects()->getLocal(kSharedObjectName);
    if (!so->data()[kKey].isArray()) so->data().set(kKey, platform::Value::array());
    // Comes last because the reply is written through so, which must be open by then.
    check_start();
}

bool AD_NG::suspended() const {
    const Main* hub = oya ? oya : main;
    return hub && hub->chudanFlg != 0;
}

std::string AD_NG::attemptAddress() {
    return url + "?xram=" + MyUtil::urlEscape(std::to_string(MyUtil::xGetRandom(1, 1000)));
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

bool AD_NG::takeReply(const std::string& body) {
    platform::Value list = platform::Value::array();
    constexpr std::string_view kSeparator = "\r\n";
    std::size_t start = 0;
    while (true) {
        std::size_t end = body.find(kSeparator, start);
        // "a\r\nb" gives "a" and "b"; two separators in a row give an empty entry, which
        // Ad::onLocationChanging skips.
        list.push(body.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + kSeparator.size();
    }
    so->data().set(kKey, std::move(list));
    // Written at once, so that the new list is in force at the next launch too.
    so->flush();
    return true;
}
