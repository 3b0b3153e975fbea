/*
 * Completes at once with -1, without measuring any storage.
 */
#include "data/database/internal_free_bytes.h"

namespace zv {

QCoro::Task<qint64> internalFreeBytes()
{
    co_return -1;
}

} // namespace zv
