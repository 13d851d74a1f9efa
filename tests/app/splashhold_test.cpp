/*
 * Checks HoldSplash against scripted clock readings. In each case a fake clock returns its
 * readings in turn, and the case gives the number of pause calls expected before the hold ends.
 * Reading past the list records a failure, and every reading must be used, so the exact number of
 * clock reads is checked as well as the pauses. The readings are exact in float so that the
 * more-than-four-seconds edge is tested precisely.
 */
#include "splashhold.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace orinote::test {
namespace {

struct HoldCase {
    const char *name;
    std::vector<float> readings;  // the first is the start
    int pauses;                   // how many pauses before the hold ends
};

// Readings are exact in single precision, so the rule is tested at its edge.
const HoldCase Cases[] = {
    {"ends only past 4.0", {100.0f, 101.0f, 103.5f, 104.0f, 104.0078125f}, 3},
    {"tests before it waits", {100.0f, 104.5f}, 0},
    {"midnight restart counts on", {86398.0f, 86399.0f, 0.5f, 2.0f, 2.015625f}, 3},
    {"just before midnight, just past 4 s", {86399.5f, 0.0f, 3.5f, 3.5078125f}, 2},
};

void PrintTo(const HoldCase &c, std::ostream *os)
{
    *os << c.name;
}

class HoldRule : public testing::TestWithParam<HoldCase> {};

// For example, in "midnight restart counts on" the start is 86398. The reading 86399 is 1 s later
// and 0.5 is 2.5 s later across the wrap. At 2.0 exactly 4 s have passed, which is not more than
// 4, so the hold pauses a third time. At 2.015625, 4.015625 s have passed and the hold ends.
TEST_P(HoldRule, EndsOnlyWhenMoreThanFourSecondsHavePassed)
{
    const HoldCase &c = GetParam();
    size_t next = 0;
    int pauses = 0;
    auto clock = [&]() -> float {
        if (next == c.readings.size()) {
            ADD_FAILURE() << "the hold read past its end";
            // Returning a value far past the last reading lets HoldSplash finish instead of
            // waiting forever once the failure is recorded.
            return c.readings.back() + 100.0f;
        }
        return c.readings[next++];
    };
    HoldSplash(clock, [&] { ++pauses; });
    EXPECT_EQ(next, c.readings.size()) << "every reading was needed";
    EXPECT_EQ(pauses, c.pauses);
}

INSTANTIATE_TEST_SUITE_P(Readings, HoldRule, testing::ValuesIn(Cases),
                         [](const auto &info) {
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so every other character of the case name becomes '_'.
                             // The cast to unsigned char keeps isalnum defined for bytes above
                             // 0x7F.
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace orinote::test
