/*
 * Gives the calls that arm and cancel the recording warning empty bodies, so calling them changes
 * nothing.
 */
#include "features/shell/shell_placeholders.h"

#include "core/reactive/provider_container.h"

namespace zv {

namespace {

template<typename T>
QCoro::Task<T> answer(T value)
{
    co_return value;
}

} // namespace

void armRecordingSoonWarning(ProviderContainer &) {}
void cancelRecordingSoonWarning(ProviderContainer &) {}

} // namespace zv
