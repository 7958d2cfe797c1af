#pragma once
// A hub launch on the virtual clock with helpers for the maker-server requests it sends.
#include <string>
#include <vector>

#include "ads/AD_NG.h"
#include "ads/AdManager.h"
#include "platform/storage/SharedObject.h"
#include "support/MakerServerFixture.h"

class ServerFixture : public MakerServerFixture {
  protected:
    static constexpr const char* kNgPath = "/api_v1/ad_ng_list.php";
    static constexpr const char* kInstallPath = "/install/kavel_install.php";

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
