#pragma once
// What the install-attribution service reports back about this install. The tracker token and the
// advertising id identify the device; never write them to a log.
#include <string>

#include "platform/storage/Value.h"

class AttributionRecord {
  public:
    std::string trackerToken;
    std::string trackerName;
    std::string campaign;
    std::string network;
    std::string creative;
    std::string adgroup;
    std::string clickLabel;
    std::string adid;

    // From the service's record (a keyed object; missing fields stay empty).
    static AttributionRecord fromValue(const platform::Value& record) {
        AttributionRecord r;
        auto text = [&record](const char* key) {
            const platform::Value& v = record[key];
            return v.isNullish() ? std::string() : v.toString();
        };
        r.trackerToken = text("trackerToken");
        r.trackerName = text("trackerName");
        r.campaign = text("campaign");
        r.network = text("network");
        r.creative = text("creative");
        r.adgroup = text("adgroup");
        r.clickLabel = text("clickLabel");
        r.adid = text("adid");
        return r;
    }
};
