/*
 * Pins down which JSON extras yield a programme and how one answers questions about time. A table
 * of extras drives a parameterised test whose accepted rows must agree on title and times, however
 * those were written. The clock test builds a programme directly and passes in instants before,
 * during, at and after its run.
 */
#include "data/models/shared_programme.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv {
namespace {

constexpr qint64 kStart = 1'800'000'000;

struct ExtraCase
{
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    QJsonObject extra;
    bool hasProgramme;
};

class SharedProgrammeFromExtra : public ::testing::TestWithParam<ExtraCase>
{
};

TEST_P(SharedProgrammeFromExtra, OnlyATitledProgrammeWithTwoPositiveTimesInOrderIsOne)
{
    const ExtraCase &t = GetParam();
    const std::optional<SharedProgramme> programme = SharedProgramme::fromExtra(t.extra);
    // A wrong verdict ends the case here, before the values are compared.
    ASSERT_EQ(programme.has_value(), t.hasProgramme);
    if (programme) {
        // The first row passes the title with blanks around it, so equality here also proves
        // trimming.
        EXPECT_EQ(programme->title, QStringLiteral("News"));
        EXPECT_EQ(programme->start, kStart);
        EXPECT_EQ(programme->end, kStart + 3600);
    }
}

// Taking QJsonValue lets a row give a time as a number or as text. It sets all three keys, so the
// row without a title builds its object by hand.
QJsonObject sharedExtra(const QJsonValue &title, const QJsonValue &start, const QJsonValue &end)
{
    return {{QStringLiteral("progTitle"), title}, {QStringLiteral("progStart"), start}, {QStringLiteral("progEnd"), end}};
}

// 1e300 fits no qint64, while 9223372036854775807 is the largest one and parses without overflow,
// so that row is refused only if the size of the time itself is checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedProgrammeFromExtra,
    ::testing::Values(ExtraCase{"numbers", sharedExtra(QStringLiteral(" News "), double(kStart), double(kStart + 3600)), true},
                      ExtraCase{"digits", sharedExtra(QStringLiteral("News"), QString::number(kStart), QString::number(kStart + 3600)), true},
                      ExtraCase{"zero_start", sharedExtra(QStringLiteral("News"), 0, double(kStart + 3600)), false},
                      ExtraCase{"negative_end", sharedExtra(QStringLiteral("News"), double(kStart), -5), false},
                      ExtraCase{"end_equals_start", sharedExtra(QStringLiteral("News"), double(kStart), double(kStart)), false},
                      ExtraCase{"end_before_start", sharedExtra(QStringLiteral("News"), double(kStart), double(kStart - 1)), false},
                      ExtraCase{"blank_title", sharedExtra(QStringLiteral("  "), double(kStart), double(kStart + 3600)), false},
                      ExtraCase{"no_title", QJsonObject{{QStringLiteral("progStart"), double(kStart)}, {QStringLiteral("progEnd"), double(kStart + 3600)}}, false},
                      ExtraCase{"unreadable_time", sharedExtra(QStringLiteral("News"), QStringLiteral("noon"), double(kStart + 3600)), false},
                      ExtraCase{"fractional_time", sharedExtra(QStringLiteral("News"), double(kStart) + 0.5, double(kStart + 3600)), false},
                      // Past any time a guide could mean, and past what an instant in milliseconds holds.
                      ExtraCase{"far_future", sharedExtra(QStringLiteral("News"), double(kStart), 1e300), false},
                      ExtraCase{"far_future_digits", sharedExtra(QStringLiteral("News"), double(kStart), QStringLiteral("9223372036854775807")), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SharedProgramme, NoExtraIsNoProgramme)
{
    EXPECT_FALSE(SharedProgramme::fromExtra(std::nullopt));
}

TEST(SharedProgramme, TimeLeftAndProgressFollowTheClock)
{
    // With a length of 1000 seconds, 250 seconds in is a quarter: 750 left, progress 0.25.
    const SharedProgramme programme{QStringLiteral("News"), kStart, kStart + 1000};
    // Before the start: the whole length left and no progress.
    EXPECT_FALSE(programme.hasStarted(kStart - 60));
    EXPECT_EQ(programme.timeLeft(kStart - 60), 1000);
    // Empty, not zero: 0.0 belongs to the first second of the run.
    EXPECT_FALSE(programme.progress(kStart - 60));
    // Running.
    EXPECT_TRUE(programme.hasStarted(kStart));
    EXPECT_EQ(programme.progress(kStart), 0.0);
    EXPECT_EQ(programme.timeLeft(kStart + 250), 750);
    EXPECT_DOUBLE_EQ(*programme.progress(kStart + 250), 0.25);
    // At its end it has not ended yet; a second later it has.
    EXPECT_FALSE(programme.hasEnded(kStart + 1000));
    // Zero left is still a value; one second later there is none.
    EXPECT_EQ(programme.timeLeft(kStart + 1000), 0);
    EXPECT_TRUE(programme.hasEnded(kStart + 1001));
    EXPECT_FALSE(programme.timeLeft(kStart + 1001));
    // 5000 seconds into a length of 1000 would be 5.0, so progress is capped at 1.
    EXPECT_DOUBLE_EQ(*programme.progress(kStart + 5000), 1.0);
}

} // namespace
} // namespace zv
