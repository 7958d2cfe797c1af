#pragma once
// A hub launch on the virtual clock with helpers for the requests it sends to the maker's server
// (the scripted transport of HubFixture records them).
#include <regex>
#include <string>
#include <vector>

#include "app/HubFixture.h"

class MakerServerFixture : public HubFixture {
  protected:
    static constexpr const char* kHost = "127.0.0.1:18931";  // config/tinkerhaus.conf

    // Requests sent to one path, in order.
    std::vector<platform::FakeTransport::Sent> sentTo(const std::string& path) const {
        std::vector<platform::FakeTransport::Sent> out;
        for (const auto& s : transport->requests())
            if (s.path == path) out.push_back(s);
        return out;
    }
    // Group 1 of the address matched by the pattern as a number, or -1 when it does not match.
    static long numberIn(const std::string& url, const std::string& pattern) {
        std::smatch m;
        if (!std::regex_match(url, m, std::regex(pattern))) return -1;
        return std::stol(m[1].str());
    }
};
