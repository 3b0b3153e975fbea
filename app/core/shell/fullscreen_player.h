#pragma once

#include "core/reactive/observable.h"

namespace zv {

// Whether a full-screen player covers the interface. Each player on screen holds it with an
// object of its own; artwork, hero slides and the live banner pause while `active` is true.
// Changes are announced once after the current work, so enters and exits in one turn of the
// loop give one notification with the final state. Process-wide, UI thread only.
class FullscreenPlayer
{
public:
    FullscreenPlayer() = delete;

    static void enter(const void *holder);
    static void exit(const void *holder);
    // Drops every holder, for players that never said goodbye; the shell calls it whenever a
    // route above it is popped.
    static void forceClear();

    static Observable<bool> &active();
    static int holderCount();
};

} // namespace zv
