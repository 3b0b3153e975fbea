/*
 * Keeps the dead addresses in one process-wide set, built on first use and reached without a lock.
 */
#include "core/image/dead_artwork.h"

#include <QSet>

namespace zv {

namespace {

QSet<QString> &deadArtworkSet()
{
    static QSet<QString> dead;
    return dead;
}

} // namespace

bool isArtworkDead(const QString &url)
{
    return !url.isEmpty() && deadArtworkSet().contains(url);
}

void clearDeadArtworkCache()
{
    deadArtworkSet().clear();
}

void markArtworkDead(const QString &url)
{
    if (url.isEmpty())
        return;
    QSet<QString> &dead = deadArtworkSet();
    // The size is checked before the insert, so at the limit even an address already held empties
    // the set.
    if (dead.size() >= kDeadArtworkLimit)
        dead.clear();
    dead.insert(url);
}

int deadArtworkCount()
{
    return int(deadArtworkSet().size());
}

} // namespace zv
