#pragma once
// A hub launch on the virtual clock with helpers for the maker-server requests it sends.
#include <regex>
#include <string>
#include <vector>

#include "ads/AD_NG.h"
#include "ads/AdManager.h"
#include "app/HubFixture.h"
#include "platform/storage/SharedObject.h"

class ServerFixture : public HubFixture {
  protected:
    static constexpr const char* kHost = "127.0.0.1:18931";  // config/tinkerhaus.conf
    static constexpr const char* kNgPath = "/api_v1/ad_ng_list.php";
    static constexpr const char* kInstallPath = "/install/kavel_install.php";

    // Requests sent to one path, in order.
    std::vector<platform::FakeTransport::Sent> sentTo(const std::string& path) const {
        std::vector<platform::FakeTransport::Sent> out;
        for (const auto& s : transport->requests())
            if (s.path == path) out.push_back(s);
        return out;
    }
    // The random number after `key=` in an address of the form the regex gives (group 1), or -1.
    static long numberIn(const std::string& url, const std::string& pattern) {
        std::smatch m;
        if (!std::regex_match(url, m, std::regex(pattern))) return -1;
        return std::stol(m[1].str());
    }
    std::int64_t now() const { return rt->clock().millisSinceStart(); }
    // Runs frames until the virtual clock reaches `ms` since the start.
    void runUntil(std::int64_t ms) {
        while (now() < ms) frames(1);
    }
    AD_NG& ng() { return *main->adManager->adNG; }

    // The list stored by "an earlier run", written before Main opens it.
    void storeNgList(std::vector<std::string> list) {
        beforeCreate = [list] {
            platform::Value stored = platform::Value::array();
            for (const auto& s : list) stored.push(s);
            auto so = MyFileObject::sharedObjects()->getLocal(AD_NG::kSharedObjectName);
            so->data().set(AD_NG::kKey, stored);
            so->flush();
        };
    }
};
