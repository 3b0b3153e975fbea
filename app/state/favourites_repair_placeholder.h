#pragma once

#include <QCoroTask>

namespace zv {

class Ref;

// The one-time repair of channel favourites filed under the wrong playlist, answered neutrally
// until the favourites hub lands: there is nothing to repair yet. Never fails to its caller.
class FavouritesRepair
{
public:
    FavouritesRepair() = delete;

    static QCoro::Task<void> runOnce(Ref ref);
};

} // namespace zv
