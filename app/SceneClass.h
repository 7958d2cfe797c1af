#pragma once
// A scene class as a value: its name (what the registry and the back key compare, and what the
// controller's error message names) and how to build an instance.
#include <functional>
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

class SceneClass {
  public:
    using Factory = std::function<std::shared_ptr<platform::MovieClip>()>;

    // No class.
    SceneClass() = default;
    SceneClass(std::string name, Factory make) : name_(std::move(name)), make_(std::move(make)) {}

    // The class T, which names itself in T::kClassName. Instances are made through the artwork
    // library of Main (the class is bound to the symbol of that name on first use, so a scene with
    // artwork gets its timeline), or directly when there is no library. A class with a static
    // prepareAhead() gets it called ahead of its build (see prepareAhead below).
    template <class T>
    static SceneClass of() {
        SceneClass c(T::kClassName,
                     [] { return construct(T::kClassName, [] { return std::make_shared<T>(); }); });
        if constexpr (requires { T::prepareAhead(); }) c.ahead_ = [] { T::prepareAhead(); };
        return c;
    }

    const std::string& name() const { return name_; }
    bool empty() const { return name_.empty(); }
    explicit operator bool() const { return !empty(); }
    // A new instance, its frame-1 scripts run; null for no class.
    std::shared_ptr<platform::MovieClip> make() const { return make_ ? make_() : nullptr; }
    // A step of class-wide work (artwork its constructor loads), once in each frame while the
    // curtain closes before the class is built; nothing for a class without one.
    void prepareAhead() const {
        if (ahead_) ahead_();
    }

    friend bool operator==(const SceneClass& a, const SceneClass& b) { return a.name_ == b.name_; }

  private:
    static std::shared_ptr<platform::MovieClip> construct(const std::string& name, Factory direct);

    std::string name_;
    Factory make_;
    std::function<void()> ahead_;
};
