#pragma once

#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"

#include <QString>
#include <QStringList>

namespace zv {

class PreferencesStore;

// The bell's count: one key per notification ("share:", "req:", "reminder:", "update:"), less
// the keys the user has acknowledged. The remembered sets live in the preferences and only
// ever grow. These holders sit beside the shell because the sources they watch (friends,
// shares, due reminders, the update check) live in features. UI thread only.

// A set of texts in the order they were added, backed by one preference string list. A list
// that cannot be read leaves the set empty for the run.
class SeenSetNotifier : public Notifier<QStringList>
{
public:
    SeenSetNotifier(PreferencesStore &prefs, QString key);

    // Adds the texts not in the set yet, in the order given, and stores the whole set; when
    // none is new nothing is stored.
    void markSeen(const QStringList &texts);

    const QString &key() const { return m_key; }

private:
    PreferencesStore &m_prefs;
    QString m_key;
};

// "update:" + version.
QString updateBadgeKey(const QString &version);

// Notification keys the user has acknowledged ("acked_notification_keys").
extern const NotifierProvider<SeenSetNotifier> ackedNotificationKeysProvider;
// Codes of incoming friend requests the user has seen ("seen_friend_requests").
extern const NotifierProvider<SeenSetNotifier> seenFriendRequestsProvider;
// Codes of incoming friend requests the user dismissed ("dismissed_friend_requests").
extern const NotifierProvider<SeenSetNotifier> dismissedFriendRequestsProvider;

// The keys of the notifications there are now: unseen shares, incoming requests, due
// reminders, then an available update. A source still loading or failed gives none.
extern const Provider<QStringList> notificationBadgeKeysProvider;
extern const Provider<QStringList> unackedNotificationKeysProvider;
extern const Provider<int> notificationBadgeCountProvider;

} // namespace zv
