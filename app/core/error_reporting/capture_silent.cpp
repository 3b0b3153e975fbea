#include "core/error_reporting/capture_silent.h"

namespace zv {

void captureSilent(std::exception_ptr error, const QString &stack, const QString &context) noexcept
{
    Q_UNUSED(error);
    Q_UNUSED(stack);
    Q_UNUSED(context);
}

void captureSilent(const std::exception &error, const QString &stack, const QString &context) noexcept
{
    Q_UNUSED(error);
    Q_UNUSED(stack);
    Q_UNUSED(context);
}

} // namespace zv
