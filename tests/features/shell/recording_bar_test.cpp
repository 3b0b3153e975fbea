// The recording bar's running-time text.

#include "features/shell/recording_bar_controller.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// `shown` is the exact text expected for a recording that has run `elapsedMs`.
struct ElapsedCase
{
    const char *name;
    qint64 elapsedMs;
    const char *shown;
};

class RecordingBarElapsed : public ::testing::TestWithParam<ElapsedCase>
{
};

TEST_P(RecordingBarElapsed, ShowsMinutesAndSecondsThenHours)
{
    // The start is arbitrary; the cases vary the difference alone, which is negative in the last.
    const qint64 start = 1'760'000'000'000;
    EXPECT_EQ(RecordingBarController::elapsed(start, start + GetParam().elapsedMs), QString::fromLatin1(GetParam().shown));
}

// Part seconds are cut, not rounded (999 ms gives 00:00), and hours run on past a day: 25 * 3600 +
// 123 = 90,123 s gives 25:02:03. The last argument makes `name` part of the test's name, so it
// must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RecordingBarElapsed,
                         ::testing::Values(ElapsedCase{"zero", 0, "00:00"}, ElapsedCase{"under_a_second", 999, "00:00"},
                                           ElapsedCase{"fifty_nine_seconds", 59'000, "00:59"},
                                           ElapsedCase{"just_under_an_hour", 3'599'000, "59:59"},
                                           ElapsedCase{"one_hour", 3'600'000, "1:00:00"},
                                           ElapsedCase{"sixty_one_minutes_five", (61 * 60 + 5) * 1000, "1:01:05"},
                                           ElapsedCase{"over_a_day", (25 * 3600 + 2 * 60 + 3) * 1000LL, "25:02:03"},
                                           ElapsedCase{"a_start_ahead_of_the_clock", -5'000, "00:00"}),
                         [](const ::testing::TestParamInfo<ElapsedCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
