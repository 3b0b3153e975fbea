/*
 * Counts close orders in one process-wide observable, so each order leaves a new value.
 */
#include "core/shell/remote_close.h"

namespace zv {

int RemoteClose::request()
{
    const int previous = requested().value();
    requested().setValue(previous + 1);
    return previous;
}

Observable<int> &RemoteClose::requested()
{
    static Observable<int> counter(0);
    return counter;
}

} // namespace zv
