/*
 * Carries word of local writes to one listener and remembers which keys were removed during a sync
 * pass. Writes go through mark(), which sets the dirty flag and calls the listener unless remote
 * state is being applied. In that window markUser() only sets a pending flag, which
 * setApplying(false) turns into one mark().
 */
#include "data/sync_signal.h"

namespace zv {

SyncSignal &SyncSignal::instance()
{
    // Never destroyed: the app's state container, whose sync engine unhooks from it, may be
    // destroyed after function statics during the process' exit.
    static auto *signal = new SyncSignal;
    return *signal;
}

void SyncSignal::mark()
{
    if (m_applying)
        return;
    m_dirty = true;
    if (m_listener)
        m_listener();
}

void SyncSignal::markUser()
{
    if (m_applying) {
        m_deferredUserChange = true;
        return;
    }
    mark();
}

void SyncSignal::setApplying(bool applying)
{
    m_applying = applying;
    // m_applying is already false here, otherwise mark() would return early. Ten changes held back
    // still give one call.
    if (!applying && m_deferredUserChange) {
        m_deferredUserChange = false;
        mark();
    }
}

// A repeated key keeps its place in the order. With 500 held, a new key makes 501 and the oldest
// leaves both the list and the set.
void SyncSignal::userRemoving(const QString &key)
{
    if (m_removedSet.contains(key))
        return;
    m_removedSet.insert(key);
    m_removedOrder.append(key);
    while (m_removedOrder.size() > kRemovedLimit)
        m_removedSet.remove(m_removedOrder.takeFirst());
}

void SyncSignal::passEnded()
{
    m_removedOrder.clear();
    m_removedSet.clear();
}

QString SyncSignal::favouriteKey(const QString &profileId, const QString &contentType, const QString &contentId,
                                 const QString &playlistId)
{
    return QStringList{QStringLiteral("fav"), profileId, contentType, contentId, playlistId}.join(QLatin1Char('|'));
}

QString SyncSignal::groupKey(const QString &profileId, const QString &contentType, const QString &groupName)
{
    // Trimming and lower-casing give " News " and "news" the same key.
    return QStringList{QStringLiteral("group"), profileId, contentType, groupName.trimmed().toLower()}.join(QLatin1Char('|'));
}

QString SyncSignal::memberKey(const QString &groupId, const QString &contentId, const QString &playlistId)
{
    return QStringList{QStringLiteral("member"), groupId, contentId, playlistId}.join(QLatin1Char('|'));
}

QString SyncSignal::hiddenKey(const QString &contentType, const QString &contentId, const QString &playlistId)
{
    return QStringList{QStringLiteral("hidden"), contentType, contentId, playlistId}.join(QLatin1Char('|'));
}

} // namespace zv
