/*
 * Gives named compile-time key codes as std::uint32_t, the type that InputDispatcher::keyDown and
 * keyUp take.
 */
#pragma once
#include <cstdint>

namespace platform::Keyboard {

inline constexpr std::uint32_t BACK = 16777238;  // the Android back key
inline constexpr std::uint32_t MENU = 16777234;
inline constexpr std::uint32_t ESCAPE = 27;
inline constexpr std::uint32_t ENTER = 13;
inline constexpr std::uint32_t SPACE = 32;

}  // namespace platform::Keyboard
