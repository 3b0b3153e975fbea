#pragma once

#include "core/prefs/preferences_store.h"
#include "core/reactive/family.h"
#include "core/reactive/notifier.h"
#include "core/reactive/observable.h"
#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

class Clock;
class PendingDeletions;
class SyncSignal;

// Base keys of the hidden sets. The four catalogue sets are kept per playlist under
// base + "::" + playlist id; the bare base key holds what was hidden while no playlist was
// known and is the fallback of every playlist without a list of its own.
inline const QString hiddenLiveCategoriesKey = QStringLiteral("hidden_live_categories");
inline const QString hiddenChannelsKey = QStringLiteral("hidden_channels");
inline const QString hiddenVodCategoriesKey = QStringLiteral("hidden_vod_categories");
inline const QString hiddenSeriesCategoriesKey = QStringLiteral("hidden_series_categories");
inline const QString hiddenHomeBeltsKey = QStringLiteral("hidden_home_belts");
inline const QString hiddenDiscoverKey = QStringLiteral("hidden_discover");

// The key of a catalogue set: base + "::" + playlist id, or the base for none or an empty id.
QString hiddenSetKey(const QString &base, const std::optional<QString> &playlistId);

// An insertion-ordered set of ids.
class HiddenIds
{
public:
    HiddenIds() = default;
    // Later duplicates are dropped.
    explicit HiddenIds(const QStringList &ids);

    bool contains(const QString &id) const { return m_members.contains(id); }
    const QStringList &ids() const { return m_ids; }
    QSet<QString> toSet() const { return m_members; }
    qsizetype size() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }

    // Whether the set changed.
    bool insert(const QString &id);
    bool remove(const QString &id);

    bool operator==(const HiddenIds &other) const { return m_ids == other.m_ids; }

private:
    QStringList m_ids;
    QSet<QString> m_members;
};

// The sets of one kind for every playlist, plus the unscoped list as the fallback.
struct HiddenByPlaylist
{
    QHash<QString, QSet<QString>> byPlaylist;
    QSet<QString> fallback;

    // The playlist's own set, else the fallback.
    const QSet<QString> &forPlaylist(const QString &playlistId) const;
    bool hides(const QString &playlistId, const QString &id) const;
    qsizetype totalIds() const;
    qsizetype playlistCount() const { return byPlaylist.size(); }

    bool operator==(const HiddenByPlaylist &) const = default;
};

// What a hidden set writes to besides its own key.
struct HiddenSetServices
{
    PreferencesStore *prefs = nullptr;
    SyncSignal *sync = nullptr;
    PendingDeletions *deletions = nullptr;
    Clock *clock = nullptr;
};

// One hidden set, over one preference key. Loaded when created; a catalogue set without a list
// of its own adopts a non-empty fallback list and stores it under its key at once. Every
// change sets the state first and then writes, so an operation issued meanwhile sees it.
// After each hidden revision it takes the stored list when another writer (the sync merge,
// the Live tab) changed it, so its next write does not drop their ids.
class HiddenSetNotifier : public Notifier<HiddenIds>
{
public:
    HiddenSetNotifier(HiddenSetServices services, QString key, std::optional<QString> fallbackKey, HiddenIds initial);
    ~HiddenSetNotifier() override;

    const QString &key() const { return m_key; }

    QCoro::Task<void> hide(QString id);
    QCoro::Task<void> show(QString id);
    QCoro::Task<void> setHidden(QString id, bool hidden);
    QCoro::Task<void> hideAll(QStringList ids);
    QCoro::Task<void> clear();

private:
    void takeStoredList();

    HiddenSetServices m_services;
    QString m_key;
    QMetaObject::Connection m_following;
};

// Raised by every writer of a hidden list, here and elsewhere (the Live tab, the sync engine).
Observable<int> &hiddenRevision();
void bumpHiddenRevision();

extern const NotifierProvider<HiddenSetNotifier> hiddenLiveCategoriesProvider;
extern const NotifierProvider<HiddenSetNotifier> hiddenChannelsProvider;
// These two follow the VOD scope's playlist, else the active one.
extern const NotifierProvider<HiddenSetNotifier> hiddenVodCategoriesProvider;
extern const NotifierProvider<HiddenSetNotifier> hiddenSeriesCategoriesProvider;
// Nothing stored: "shared_with_me" and "shorts" are hidden.
extern const NotifierProvider<HiddenSetNotifier> hiddenHomeBeltsProvider;
extern const NotifierProvider<HiddenSetNotifier> hiddenDiscoverProvider;

// Follows hiddenRevision().
extern const Provider<int> hiddenRevisionProvider;
// Every playlist's set of one kind, keyed by the base key; read again after every bump.
extern const Family<QString, AsyncProvider<HiddenByPlaylist>> hiddenByPlaylistProvider;

// Removes the hidden sets a playlist keeps under its own scoped keys, with their sync stamps.
// Neither bumps the hidden revision nor marks a sync change: the playlist is going away.
// Never fails.
QCoro::Task<void> clearHiddenSetsForPlaylist(QString playlistId, PreferencesStore &prefs = PreferencesStore::instance());

} // namespace zv
