#pragma once
// The ad NG list from the maker's server: address fragments that the in-house ads may load inside
// their view. Requested when the object is made; a failed attempt is retried on the ticks of a
// 15-second timer without end, or, when it failed while the application was suspended, from the
// resumption (_fukki). The list lives in the shared object "ng_ad_string" (key `ngArray`) and
// outlives the run: a reply that is empty after trimming leaves it as it was.
//
// Reply: plain UTF-8 text, the whole body trimmed (spaces, CRs, LFs; not tabs), then split on
// "\r\n". The request itself (time-outs, retries, suspension) is RetriedRequest's.
#include <memory>
#include <string>
#include <vector>

#include "ads/RetriedRequest.h"

class Main;
namespace platform {
class SharedObject;
}  // namespace platform

class AD_NG : public RetriedRequest {
  public:
    static constexpr const char* kSharedObjectName = "ng_ad_string";
    static constexpr const char* kKey = "ngArray";
    static constexpr const char* kPath = "/api_v1/ad_ng_list.php";
    static constexpr int kTimeoutMs = 10000;
    static constexpr int kRetryMs = 15000;

    // host: the maker server's host (may carry ":port"); main: the hub whose chudanFlg tells a
    // suspension. Opens the stored list (an empty one when none is stored, not written) and sends
    // the first request at once.
    AD_NG(std::string host, Main* main);

    // The stored list, or an empty list when none is stored.
    std::vector<std::string> get_ng_list() const;

    // Base address: "http://" + host + kPath.
    std::string url;
    Main* main;  // the hub (getInstance), not owned
    Main* oya;   // the hub passed in, not owned
    std::shared_ptr<platform::SharedObject> so;
    int checkFlg = 0;    // never read
    std::string domain;  // never read

  protected:
    // Each attempt: GET url + "?xram=<1..1000>", with a 10-second time-out.
    std::string attemptAddress() override;
    bool takeReply(const std::string& body) override;
    bool suspended() const override;
};
