#pragma once
// A tracking client whose operations do nothing; nothing in the game makes one.
#include <string>

class Nex8Tracking {
  public:
    Nex8Tracking(double, const std::string&) {}
    void check_start() {}
    int _isNotified() const { return 0; }
    bool startSafari = false;
};
