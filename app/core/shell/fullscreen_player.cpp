/*
 * Keeps a set of holder addresses and publishes whether it is empty through a zero-delay timer.
 * The pointers serve only as keys and are never dereferenced.
 */
#include "core/shell/fullscreen_player.h"

#include <QSet>
#include <QTimer>

namespace zv {

namespace {

struct Holders
{
    QSet<const void *> holders;
    bool publishPending = false;
};

Holders &holders()
{
    static Holders h;
    return h;
}

void schedulePublish()
{
    Holders &h = holders();
    // One timer serves all changes made before it fires. It reads the set at that moment, so an
    // enter followed by an exit publishes false.
    if (h.publishPending)
        return;
    h.publishPending = true;
    QTimer::singleShot(0, &FullscreenPlayer::active(), [] {
        Holders &now = holders();
        now.publishPending = false;
        FullscreenPlayer::active().setValue(!now.holders.isEmpty());
    });
}

} // namespace

void FullscreenPlayer::enter(const void *holder)
{
    Holders &h = holders();
    // Holders are not counted: two enters by one holder are undone by a single exit.
    if (h.holders.contains(holder))
        return;
    h.holders.insert(holder);
    schedulePublish();
}

void FullscreenPlayer::exit(const void *holder)
{
    if (holders().holders.remove(holder))
        schedulePublish();
}

void FullscreenPlayer::forceClear()
{
    Holders &h = holders();
    if (h.holders.isEmpty())
        return;
    h.holders.clear();
    schedulePublish();
}

Observable<bool> &FullscreenPlayer::active()
{
    static Observable<bool> state(false);
    return state;
}

int FullscreenPlayer::holderCount()
{
    return static_cast<int>(holders().holders.size());
}

} // namespace zv
