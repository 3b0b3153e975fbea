/*
 * Checks that seconds become clock text, with hours shown only from 3600 on and negative values
 * shown as zero; 3725 is 1 h, 2 min and 5 s, so "1:02:05".
 */
#include "core/text/duration_formatter.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(DurationFormatter, ClockPadsAllButTheLeadingField)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0:00"},      {5, "0:05"},          {65, "1:05"},       {307, "5:07"},
        {3599, "59:59"},  {3600, "1:00:00"},    {3725, "1:02:05"},  {36000 + 61, "10:01:01"},
        {-5, "0:00"},     {100 * 3600, "100:00:00"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(DurationFormatter::clock(seconds), QString::fromUtf8(text)) << seconds;
}

} // namespace
} // namespace zv
