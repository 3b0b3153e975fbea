/*
 * Builds the number on the bell from four sources, less what the user has acknowledged. The
 * providers form a chain: one lists the keys of shares, friend requests, due reminders and the
 * update check, the next takes out the acknowledged keys, and the last counts what is left.
 * Remembered texts sit in seen sets, which load from the preferences when made and write back when
 * something new is marked. The seen and dismissed friend request sets are kept the same way but
 * play no part in this count.
 */
#include "features/shell/notification_badge.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "state/active_content.h"
#include "state/friends_state.h"
#include "state/guide/programme_reminders.h"
#include "state/sharing_placeholder.h"
#include "state/update_check.h"

#include <QSet>

#include <memory>

namespace zv {

namespace {

// The data of a source that has loaded. A reload keeps the previous data, so the count does
// not blink each time the shell's poll reloads the friends and shares.
template<typename T>
const T *badgeSourceValue(const AsyncValue<T> &value)
{
    // An error wins over data kept from an earlier load, so a failed reload takes that source's
    // keys out of the count.
    return value.hasError() ? nullptr : value.valueOrNull();
}

// The list gives the order and the set makes the lookup quick, so both must hold the same texts
// when this is called.
void addBadgeKey(QStringList &keys, QSet<QString> &known, const QString &key)
{
    if (!known.contains(key)) {
        known.insert(key);
        keys.append(key);
    }
}

// The lambda keeps the bare pointer and reads it when the holder is made, so the key must live as
// long as the provider, as a string literal does.
NotifierProvider<SeenSetNotifier> seenSetHolder(const char *key)
{
    return NotifierProvider<SeenSetNotifier>([key](Ref &ref) {
        return std::make_unique<SeenSetNotifier>(*ref.watch(preferencesStoreProvider), QString::fromLatin1(key));
    });
}

} // namespace

SeenSetNotifier::SeenSetNotifier(PreferencesStore &prefs, QString key)
    : Notifier({})
    , m_prefs(prefs)
    , m_key(std::move(key))
{
    // Duplicates are dropped in memory only: a stored [a, b, a] becomes [a, b], and the preference
    // keeps its old form until markSeen() adds something.
    const QStringList stored = m_prefs.getStringList(m_key).value_or(QStringList());
    QStringList entries;
    for (const QString &entry : stored)
        if (!entries.contains(entry))
            entries.append(entry);
    if (!entries.isEmpty())
        setState(std::move(entries));
}

// With [a, b] in the set, marking [b, c, c] gives [a, b, c] and a single write.
void SeenSetNotifier::markSeen(const QStringList &texts)
{
    QStringList next = state();
    QSet<QString> known(next.cbegin(), next.cend());
    for (const QString &text : texts)
        addBadgeKey(next, known, text);
    // Entries are appended and none removed, so an equal size means nothing was new.
    if (next.size() == state().size())
        return;
    setState(next);
    m_prefs.setStringList(m_key, next);
}

// Each version has its own key, so acknowledging "update:1.2" does not silence "update:1.3".
QString updateBadgeKey(const QString &version)
{
    return QStringLiteral("update:") + version;
}

const NotifierProvider<SeenSetNotifier> ackedNotificationKeysProvider =
    seenSetHolder("acked_notification_keys").named("ackedNotificationKeysProvider");
const NotifierProvider<SeenSetNotifier> seenFriendRequestsProvider =
    seenSetHolder("seen_friend_requests").named("seenFriendRequestsProvider");
const NotifierProvider<SeenSetNotifier> dismissedFriendRequestsProvider =
    seenSetHolder("dismissed_friend_requests").named("dismissedFriendRequestsProvider");

// The watched values are held in locals: the pointers point into them.
const Provider<QStringList> notificationBadgeKeysProvider =
    Provider<QStringList>([](Ref &ref) {
        // The prefixes keep the sources apart: share 7 and a reminder with the id "7" give two
        // keys.
        QStringList keys;
        QSet<QString> known;
        const auto inboxSource = ref.watch(shareInboxProvider);
        if (const ShareInbox *inbox = badgeSourceValue(inboxSource))
            for (const SharedItem &share : inbox->shares)
                if (!share.seen)
                    addBadgeKey(keys, known, QStringLiteral("share:") + QString::number(share.id));
        const auto friendsSource = ref.watch(friendsListProvider);
        if (const FriendList *friends = badgeSourceValue(friendsSource))
            for (const Friend &request : friends->incoming)
                addBadgeKey(keys, known, QStringLiteral("req:") + request.code);
        const auto dueSource = ref.watch(dueReminderIdsProvider);
        if (const QStringList *due = badgeSourceValue(dueSource))
            for (const QString &id : *due)
                addBadgeKey(keys, known, QStringLiteral("reminder:") + id);
        const auto updateSource = ref.watch(updateCheckProvider);
        if (const UpdateInfo *update = badgeSourceValue(updateSource))
            if (update->available && !update->version.isEmpty())
                addBadgeKey(keys, known, updateBadgeKey(update->version));
        return keys;
    }).named("notificationBadgeKeysProvider");

// Keeps the order of the badge keys. With [share:3, req:ab] present and share:3 acknowledged,
// [req:ab] is left and the count is 1.
const Provider<QStringList> unackedNotificationKeysProvider =
    Provider<QStringList>([](Ref &ref) {
        const QStringList acked = ref.watch(ackedNotificationKeysProvider);
        const QSet<QString> ackedSet(acked.cbegin(), acked.cend());
        QStringList keys = ref.watch(notificationBadgeKeysProvider);
        keys.removeIf([&](const QString &key) { return ackedSet.contains(key); });
        return keys;
    }).named("unackedNotificationKeysProvider");

const Provider<int> notificationBadgeCountProvider =
    Provider<int>([](Ref &ref) { return int(ref.watch(unackedNotificationKeysProvider).size()); })
        .named("notificationBadgeCountProvider");

} // namespace zv
