#pragma once

#include "core/reactive/observable.h"

namespace zv {

// Close orders from the maker's service. The backend client counts them; the heartbeat host
// listens to the counter and quits through exitApp. UI thread only.
class RemoteClose
{
public:
    RemoteClose() = delete;

    // Increases the counter by one and returns its previous value.
    static int request();
    // Starts at 0.
    static Observable<int> &requested();
};

} // namespace zv
