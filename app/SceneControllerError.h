#pragma once
// What the scene controller throws on misuse (a class that is not registered, a third park), with
// the message the game has always shown.
#include <stdexcept>

class SceneControllerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
