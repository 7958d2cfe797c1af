// Minimal version: completed by its own issue.
#pragma once
// The install notice to the maker's server, sent at each launch until one succeeds; a success is
// kept in the save record (`install` 1).
#include <cstdint>
#include <memory>
#include <string>

class MyFileObject;
namespace platform {
class HttpRequest;
}

class MyDB {
  public:
    static constexpr int kTimeoutMs = 3000;

    ~MyDB();
    // GET host + "/install/" + code + "_install.php?ram=<1..99999>&os=<os>"; gives up after 3 s.
    // A second call while one is under way sends nothing.
    void _install(const std::string& host, const std::string& code, std::shared_ptr<MyFileObject> store,
                  int os);

    std::shared_ptr<MyFileObject> so;

  private:
    void finish();

    std::shared_ptr<platform::HttpRequest> loader_;
    std::uint64_t timeoutId_ = 0;
    bool sending_ = false;
};
