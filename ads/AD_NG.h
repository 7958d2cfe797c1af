// Minimal version: completed by its own issue.
#pragma once
// The ad NG list from the maker's server: address fragments the in-house ads may load inside their
// view. Fetched at start, retried while it fails, held during a suspension.
#include <string>
#include <vector>

class Main;

class AD_NG {
  public:
    AD_NG(std::string host, Main* main) : host(std::move(host)), main(main) {}

    // The stored list (empty when none is stored).
    std::vector<std::string> get_ng_list() const { return {}; }
    // Resumes a retry that a suspension held back.
    void _fukki() {}

    std::string host;
    Main* main;
};
