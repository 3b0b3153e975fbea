#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace zv {

// Tells the cross-device sync engine that local synced data changed, and keeps what the user
// removed during the current sync pass so the pass does not bring it back. In memory only.
// UI thread only.
class SyncSignal
{
public:
    static constexpr int kRemovedLimit = 500;

    static SyncSignal &instance();

    // A write to synced data happened; ignored while a sync pass applies remote state.
    void mark();
    // The user changed synced data; kept for later while a pass applies remote state.
    void markUser();

    bool applying() const { return m_applying; }
    // Writing false counts a user change that was kept back meanwhile.
    void setApplying(bool applying);
    bool dirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    bool deferredUserChange() const { return m_deferredUserChange; }

    // The one listener slot: each installation replaces the previous one. It is called
    // synchronously inside the writer's path and must return at once.
    void setListener(std::function<void()> listener) { m_listener = std::move(listener); }

    void userRemoving(const QString &key);
    bool wasUserRemoved(const QString &key) const { return m_removedSet.contains(key); }
    void passEnded();
    const QStringList &userRemovedKeys() const { return m_removedOrder; }

    static QString favouriteKey(const QString &profileId, const QString &contentType, const QString &contentId,
                                const QString &playlistId);
    static QString groupKey(const QString &profileId, const QString &contentType, const QString &groupName);
    static QString memberKey(const QString &groupId, const QString &contentId, const QString &playlistId);
    static QString hiddenKey(const QString &contentType, const QString &contentId, const QString &playlistId);

private:
    bool m_dirty = false;
    bool m_applying = false;
    bool m_deferredUserChange = false;
    std::function<void()> m_listener;
    QStringList m_removedOrder;
    QSet<QString> m_removedSet;
};

} // namespace zv
