#pragma once
// The request for the per-network video settings on the maker's server. The first attempt leaves
// when the object is made; a failed attempt is retried on the ticks of a 15-second timer without
// end, or, when it failed while the application was suspended, from the resumption (_fukki).
//
// Address: "http://" + host + kPath + "?app_id=" + appID + "&xram=" + a number from 1 to 1000 (both
// URL-encoded). Reply: "&"-joined name=value pairs in form encoding, trimmed first (spaces, CRs,
// LFs). Empty after the trim: over, nothing recorded. A piece without "=", a bad escape, a body that
// is not UTF-8 text, an I/O or security error, or no reply within 10 s: a failure.
//
// The request itself (time-outs, retries, suspension) is RetriedRequest's. The front is held weakly.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ads/RetriedRequest.h"

class Main;
class VideoRewardsPlus;

class VideoRewardID : public RetriedRequest {
  public:
    using Pairs = std::map<std::string, std::string>;

    static constexpr const char* kPath = "/api_v1/get_reword_ver2.php";
    static constexpr int kTimeoutMs = 10000;
    static constexpr int kRetryMs = 15000;

    // main: the hub whose domain, appID and chudanFlg are read (null: no host, never suspended).
    VideoRewardID(std::weak_ptr<VideoRewardsPlus> front, Main* main);

    // Form decoding of "&"-joined name=value pairs ("+" is a space, %XX a byte); none when a piece
    // has no "=" or an escape is malformed. A later duplicate name wins.
    static std::optional<Pairs> decodePairs(const std::string& body);

    // The last reply taken, decoded and filtered, as it was recorded (empty before one).
    const Pairs& settings() const { return settings_; }

    // Base address, without the random suffix.
    std::string url;

  protected:
    std::string attemptAddress() override;
    bool takeReply(const std::string& body) override;
    bool suspended() const override;

  private:
    void record(Pairs pairs);

    std::weak_ptr<VideoRewardsPlus> video_rewards;
    Pairs settings_;
};
