#pragma once
// The install notice to the maker's server. Main sends it at each launch while the save key
// `install` reads 0; a completed (2xx) reply stores `install` 1 and flushes the save store, so no
// later launch sends it again. A time-out of 3 s, an I/O error or a security error stores nothing
// and is not retried in the run. One notice at a time.
//
// The loader and the time-out timer belong to this object and are closed and stopped when it goes,
// so no reply or tick calls back into a dead object.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"

class MyFileObject;
namespace platform {
class HttpRequest;
class Timer;
}  // namespace platform

class MyDB {
  public:
    static constexpr int kTimeoutMs = 3000;

    MyDB();
    ~MyDB();
    MyDB(const MyDB&) = delete;
    MyDB& operator=(const MyDB&) = delete;

    // GET "http://" + host + "/install/" + code + "_install.php?ram=<1..99999>&os=<os>" (code
    // percent-encoded). A call while a notice is under way sends nothing.
    void _install(const std::string& host, const std::string& code, std::shared_ptr<MyFileObject> store,
                  int os);

    // 1 while a notice is under way.
    int install_chu = 0;
    // The save store given to the last notice; receives the success mark.
    std::shared_ptr<MyFileObject> so;
    // The time-out of the notice under way, made anew for each notice.
    std::shared_ptr<platform::Timer> timer;
    // The one loader every notice uses.
    std::shared_ptr<platform::HttpRequest> myLoader;

  private:
    void listen();
    void stopListening();
    void onComplete();
    void onFailure(const std::string& why);

    // The notice's handlers on the loader and the time-out.
    std::vector<platform::Subscription> notice_;
};
