#pragma once
// Binds a member function through a weak reference: the returned callable does nothing once the
// object is gone. The one way to hand a member function to anything that may call back after its
// object was destroyed (click handlers, timers, SDK and network callbacks).
//
//     clicks.addEventListener(btn, platform::bindWeak(self, &GameScene::_back_btn));
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

template <class T, class U, class R, class... Args>
auto bindWeak(const std::shared_ptr<U>& object, R (T::*method)(Args...)) {
    static_assert(std::is_base_of_v<T, U>, "the method must belong to the object's class");
    std::weak_ptr<U> weak = object;
    return [weak, method](Args... args) -> R {
        if (auto self = weak.lock()) return ((*self).*method)(std::forward<Args>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    };
}

// Binds a callable that takes the object first: fn(object, args...) runs while the object lives,
// for a call that needs more than a member function (a bound argument, a condition):
//
//     channel->addEventListener(SOUND_COMPLETE, platform::bindWeak(self, [id](MySound& s, Event&) {
//         s.onComplete(id);
//     }));
template <class U, class F>
requires(!std::is_member_function_pointer_v<F>) auto bindWeak(const std::shared_ptr<U>& object, F fn) {
    std::weak_ptr<U> weak = object;
    return [weak, fn = std::move(fn)](auto&&... args) {
        using R = std::invoke_result_t<const F&, U&, decltype(args)...>;
        if (auto self = weak.lock()) return fn(*self, std::forward<decltype(args)>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    };
}

// A handler taking an event reference, calling a member that takes an optional event pointer (the
// pattern of buttons whose action is also called from code without an event).
template <class T, class U, class Ev>
auto bindWeakEvent(const std::shared_ptr<U>& object, void (T::*method)(Ev*)) {
    static_assert(std::is_base_of_v<T, U>, "the method must belong to the object's class");
    std::weak_ptr<U> weak = object;
    return [weak, method](Ev& e) {
        if (auto self = weak.lock()) ((*self).*method)(&e);
    };
}

}  // namespace platform
