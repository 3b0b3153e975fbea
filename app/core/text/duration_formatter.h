#pragma once

#include <QString>

namespace zv {

struct DurationFormatter
{
    // "m:ss" under an hour ("5:07", "0:00"), else "h:mm:ss" ("1:05:07"); negative counts as 0.
    static QString clock(qint64 seconds);
};

} // namespace zv
