#include "splashhold.h"

#include <chrono>
#include <thread>

namespace orinote {

void HoldSplash(const std::function<float()> &clock, const std::function<void()> &pause)
{
    constexpr float SecondsPerDay = 86400.0f;
    const float start = clock();
    for (;;) {
        float elapsed = clock() - start;
        if (elapsed < 0.0f)
            elapsed += SecondsPerDay;
        if (elapsed > SplashHoldSeconds)
            return;
        pause();
    }
}

float SteadySeconds()
{
    // Counting from the first reading keeps the value small, so a float
    // still resolves well below a millisecond.
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point origin = Clock::now();
    return std::chrono::duration<float>(Clock::now() - origin).count();
}

void ShortSleep()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace orinote
