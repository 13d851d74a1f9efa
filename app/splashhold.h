#pragma once

#include <functional>

namespace orinote {

// How long the splash stays at least, in seconds; it goes once more has passed.
inline constexpr float SplashHoldSeconds = 4.0f;

// Keeps the splash on screen until more than SplashHoldSeconds have passed on
// clock. A reading below the start is a clock that restarted at midnight.
// Between readings it calls pause; it never processes window events.
void HoldSplash(const std::function<float()> &clock, const std::function<void()> &pause);

// Seconds on a monotonic clock since the program first read it.
float SteadySeconds();

// A short sleep between clock readings, so the hold does not spin a core.
void ShortSleep();

}  // namespace orinote
