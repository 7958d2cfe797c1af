#pragma once
// The ad NG list from the maker's server: address fragments that the in-house ads may load inside
// their view. Requested when the object is made; a failed attempt is retried on the ticks of a
// 15-second timer without end, or, when it failed while the application was suspended, from the
// resumption (_fukki). The list lives in the shared object "ng_ad_string" (key `ngArray`) and
// outlives the run: a reply that is empty after trimming leaves it as it was.
//
// Reply: plain UTF-8 text, the whole body trimmed (spaces, CRs, LFs; not tabs), then split on
// "\r\n". Only a 2xx reply that is valid UTF-8 counts as an answer; anything else is a failure.
//
// The loader and both timers belong to this object; its handlers are attached to them with fixed
// keys and everything is closed and stopped when it goes, so nothing calls back into a dead object.
#include <memory>
#include <string>
#include <vector>

class Main;
namespace platform {
class HttpRequest;
class SharedObject;
class Timer;
struct Event;
}  // namespace platform

class AD_NG {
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
    ~AD_NG();
    AD_NG(const AD_NG&) = delete;
    AD_NG& operator=(const AD_NG&) = delete;

    // One attempt: GET url + "?xram=<1..1000>", with a 10-second time-out.
    void check_start();
    // The stored list, or an empty list when none is stored.
    std::vector<std::string> get_ng_list() const;
    // Restarts the retry that a failure during a suspension held back; otherwise nothing.
    void _fukki();

    // Base address: "http://" + host + kPath.
    std::string url;
    Main* main;  // the hub (getInstance), not owned
    Main* oya;   // the hub passed in, not owned
    std::shared_ptr<platform::SharedObject> so;
    // 1 when an attempt failed while the application was suspended.
    int chudanFlg = 0;
    std::shared_ptr<platform::Timer> timeout_timer;
    std::shared_ptr<platform::Timer> send_timer;
    std::shared_ptr<platform::HttpRequest> loader;
    int checkFlg = 0;    // never read
    std::string domain;  // never read

  private:
    bool suspended() const;
    void listen();
    void stopListening();
    void armRetry();
    void onComplete();
    void onFailure(const std::string& why);
};
