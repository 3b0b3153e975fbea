/*
 * Finishes at once without using the Ref it is given.
 */
#include "state/favourites_repair_placeholder.h"

#include "core/reactive/ref.h"

namespace zv {

QCoro::Task<void> FavouritesRepair::runOnce(Ref)
{
    co_return;
}

} // namespace zv
