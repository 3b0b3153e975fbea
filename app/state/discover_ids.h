#pragma once

#include <QString>

namespace zv {

// The ids of the home screen's discover cards, and which of them this platform
// offers.
struct DiscoverIds
{
    // Every card but "files": there is no My Files screen here.
    static bool offeredHere(const QString &id) { return id != QLatin1String("files"); }
};

} // namespace zv
