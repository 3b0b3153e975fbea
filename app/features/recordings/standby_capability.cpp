#include "features/recordings/recordings_routes.h"

namespace zv {

QCoro::Task<void> evaluatePendingStandbyTest(ProviderContainer &ref)
{
    Q_UNUSED(ref)
    co_return;
}

} // namespace zv
