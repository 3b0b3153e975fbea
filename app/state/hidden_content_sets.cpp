#include "state/hidden_content_sets.h"

#include "core/reactive/ref.h"
#include "data/pending_deletions.h"
#include "data/sync_signal.h"
#include "state/active_content.h"
#include "state/hidden_sync.h"
#include "state/memory_services.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <stdexcept>

namespace zv {

Q_LOGGING_CATEGORY(lcHiddenSets, "zv.state.hidden")

namespace {

const QString scopeSeparator = QStringLiteral("::");

void announce(SyncSignal &sync)
{
    bumpHiddenRevision();
    sync.markUser();
}

void persist(const HiddenSetServices &services, const QString &key, const QStringList &ids)
{
    services.prefs->setStringList(key, ids);
    announce(*services.sync);
}

} // namespace

QString hiddenSetKey(const QString &base, const std::optional<QString> &playlistId)
{
    if (!playlistId || playlistId->isEmpty())
        return base;
    return base + scopeSeparator + *playlistId;
}

HiddenIds::HiddenIds(const QStringList &ids)
{
    for (const QString &id : ids)
        insert(id);
}

bool HiddenIds::insert(const QString &id)
{
    if (m_members.contains(id))
        return false;
    m_members.insert(id);
    m_ids.append(id);
    return true;
}

bool HiddenIds::remove(const QString &id)
{
    if (!m_members.remove(id))
        return false;
    m_ids.removeOne(id);
    return true;
}

const QSet<QString> &HiddenByPlaylist::forPlaylist(const QString &playlistId) const
{
    if (!playlistId.isEmpty()) {
        const auto it = byPlaylist.constFind(playlistId);
        if (it != byPlaylist.constEnd())
            return *it;
    }
    return fallback;
}

bool HiddenByPlaylist::hides(const QString &playlistId, const QString &id) const
{
    return !id.isEmpty() && forPlaylist(playlistId).contains(id);
}

qsizetype HiddenByPlaylist::totalIds() const
{
    qsizetype total = fallback.size();
    for (const QSet<QString> &ids : byPlaylist)
        total += ids.size();
    return total;
}

HiddenSetNotifier::HiddenSetNotifier(HiddenSetServices services, QString key, std::optional<QString> fallbackKey, HiddenIds initial)
    : Notifier(std::move(initial))
    , m_services(services)
    , m_key(std::move(key))
{
    m_following = QObject::connect(&hiddenRevision(), &ObservableBase::changed, [this] { takeStoredList(); });
    if (const std::optional<QStringList> stored = m_services.prefs->getStringList(m_key)) {
        setState(HiddenIds(*stored));
        return;
    }
    if (!fallbackKey || *fallbackKey == m_key)
        return;
    const QStringList adopted = m_services.prefs->getStringList(*fallbackKey).value_or(QStringList());
    if (adopted.isEmpty())
        return;
    setState(HiddenIds(adopted));
    m_services.prefs->setStringList(m_key, state().ids());
    // Created inside a holder's build, where watchers of the revision must not be told yet.
    QTimer::singleShot(0, QCoreApplication::instance(), [sync = m_services.sync] { announce(*sync); });
}

HiddenSetNotifier::~HiddenSetNotifier()
{
    QObject::disconnect(m_following);
}

void HiddenSetNotifier::takeStoredList()
{
    const std::optional<QStringList> stored = m_services.prefs->getStringList(m_key);
    if (!stored)
        return;
    HiddenIds ids(*stored);
    if (ids == state())
        return;
    try {
        setState(std::move(ids));
    } catch (const std::logic_error &) {
        // Raised inside a holder's build: the next revision or rebuild brings the list.
    }
}

QCoro::Task<void> HiddenSetNotifier::hide(QString id)
{
    if (state().contains(id))
        co_return;
    HiddenIds next = state();
    next.insert(id);
    setState(next);
    // The holder may be rebuilt while this runs: go on with copies.
    const HiddenSetServices services = m_services;
    const QString key = m_key;
    const QStringList stamped{id};
    auto stamping = HiddenSync::stamp(*services.prefs, *services.clock, key, stamped);
    co_await std::move(stamping);
    persist(services, key, next.ids());
}

QCoro::Task<void> HiddenSetNotifier::show(QString id)
{
    if (!state().contains(id))
        co_return;
    HiddenIds next = state();
    next.remove(id);
    setState(next);
    const HiddenSetServices services = m_services;
    const QString key = m_key;
    if (HiddenSync::isHiddenKey(key)) {
        const HiddenSync::Tombstone removal = HiddenSync::tombstone(id, key);
        services.sync->userRemoving(SyncSignal::hiddenKey(removal.contentType, removal.contentId, removal.playlistId));
        auto queueing = services.deletions->add(QStringLiteral("hidden"), removal.contentType, removal.contentId, removal.playlistId);
        co_await std::move(queueing);
        HiddenSync::StampOptions keep;
        keep.keepOnly = next.toSet();
        auto stamping = HiddenSync::stamp(*services.prefs, *services.clock, key, QStringList(), keep);
        co_await std::move(stamping);
    }
    persist(services, key, next.ids());
}

QCoro::Task<void> HiddenSetNotifier::setHidden(QString id, bool hidden)
{
    if (hidden) {
        auto hiding = hide(std::move(id));
        co_await std::move(hiding);
    } else {
        auto showing = show(std::move(id));
        co_await std::move(showing);
    }
}

QCoro::Task<void> HiddenSetNotifier::hideAll(QStringList ids)
{
    HiddenIds next = state();
    bool grew = false;
    for (const QString &id : std::as_const(ids))
        grew = next.insert(id) || grew;
    if (!grew)
        co_return;
    setState(next);
    const HiddenSetServices services = m_services;
    const QString key = m_key;
    auto stamping = HiddenSync::stamp(*services.prefs, *services.clock, key, ids);
    co_await std::move(stamping);
    persist(services, key, next.ids());
}

QCoro::Task<void> HiddenSetNotifier::clear()
{
    if (state().isEmpty())
        co_return;
    setState(HiddenIds());
    const HiddenSetServices services = m_services;
    const QString key = m_key;
    HiddenSync::StampOptions keepNothing;
    keepNothing.keepOnly = QSet<QString>();
    auto stamping = HiddenSync::stamp(*services.prefs, *services.clock, key, QStringList(), keepNothing);
    co_await std::move(stamping);
    persist(services, key, QStringList());
}

Observable<int> &hiddenRevision()
{
    static Observable<int> revision(0);
    return revision;
}

void bumpHiddenRevision()
{
    hiddenRevision().setValue(hiddenRevision().value() + 1);
}

namespace {

HiddenSetServices servicesOf(Ref &ref)
{
    return HiddenSetServices{ref.watch(preferencesStoreProvider), ref.watch(syncSignalProvider), ref.watch(pendingDeletionsProvider),
                             ref.watch(memoryClockProvider)};
}

enum class Scope : quint8 { activePlaylist, vodPlaylist };

NotifierProvider<HiddenSetNotifier> catalogueSet(const char *name, const QString &base, Scope scope)
{
    return NotifierProvider<HiddenSetNotifier>([base, scope](Ref &ref) {
               std::optional<QString> playlistId;
               if (scope == Scope::vodPlaylist)
                   playlistId = ref.watch(vodPlaylistIdProvider);
               if (!playlistId || playlistId->isEmpty())
                   playlistId = ref.watch(activePlaylistProvider.select(&activePlaylistIdOf));
               const QString key = hiddenSetKey(base, playlistId);
               qCDebug(lcHiddenSets).noquote() << QStringLiteral("HIDDENREAD key=") + key;
               return std::make_unique<HiddenSetNotifier>(servicesOf(ref), key, base, HiddenIds());
           })
        .autoDispose()
        .named(name);
}

NotifierProvider<HiddenSetNotifier> programSet(const char *name, const QString &base, QStringList initial)
{
    return NotifierProvider<HiddenSetNotifier>([base, initial](Ref &ref) {
               return std::make_unique<HiddenSetNotifier>(servicesOf(ref), base, std::nullopt, HiddenIds(initial));
           })
        .autoDispose()
        .named(name);
}

} // namespace

const NotifierProvider<HiddenSetNotifier> hiddenLiveCategoriesProvider =
    catalogueSet("hiddenLiveCategoriesProvider", hiddenLiveCategoriesKey, Scope::activePlaylist);
const NotifierProvider<HiddenSetNotifier> hiddenChannelsProvider =
    catalogueSet("hiddenChannelsProvider", hiddenChannelsKey, Scope::activePlaylist);
const NotifierProvider<HiddenSetNotifier> hiddenVodCategoriesProvider =
    catalogueSet("hiddenVodCategoriesProvider", hiddenVodCategoriesKey, Scope::vodPlaylist);
const NotifierProvider<HiddenSetNotifier> hiddenSeriesCategoriesProvider =
    catalogueSet("hiddenSeriesCategoriesProvider", hiddenSeriesCategoriesKey, Scope::vodPlaylist);
const NotifierProvider<HiddenSetNotifier> hiddenHomeBeltsProvider =
    programSet("hiddenHomeBeltsProvider", hiddenHomeBeltsKey, {QStringLiteral("shared_with_me"), QStringLiteral("shorts")});
const NotifierProvider<HiddenSetNotifier> hiddenDiscoverProvider = programSet("hiddenDiscoverProvider", hiddenDiscoverKey, {});

const Provider<int> hiddenRevisionProvider =
    Provider<int>([](Ref &ref) { return ref.watch(hiddenRevision()); }).named("hiddenRevisionProvider");

const Family<QString, AsyncProvider<HiddenByPlaylist>> hiddenByPlaylistProvider =
    Family<QString, AsyncProvider<HiddenByPlaylist>>([](Ref ref, QString base) -> QCoro::Task<HiddenByPlaylist> {
        ref.watch(hiddenRevisionProvider);
        const PreferencesStore &prefs = *ref.watch(preferencesStoreProvider);
        HiddenByPlaylist all;
        const QString prefix = base + scopeSeparator;
        for (const QString &key : prefs.keys(prefix)) {
            const QString playlistId = key.mid(prefix.size());
            if (playlistId.isEmpty())
                continue;
            if (const std::optional<QStringList> ids = prefs.getStringList(key))
                all.byPlaylist.insert(playlistId, QSet<QString>(ids->begin(), ids->end()));
        }
        const QStringList fallback = prefs.getStringList(base).value_or(QStringList());
        all.fallback = QSet<QString>(fallback.begin(), fallback.end());
        qCDebug(lcHiddenSets).noquote() << QStringLiteral("HIDDENALL %1 playlists=%2 ids=%3").arg(base).arg(all.playlistCount()).arg(all.totalIds());
        co_return all;
    }).named("hiddenByPlaylistProvider");

QCoro::Task<void> clearHiddenSetsForPlaylist(QString playlistId, PreferencesStore &store)
{
    if (playlistId.isEmpty())
        co_return;
    static const char *const bases[] = {"hidden_live_categories", "hidden_vod_categories", "hidden_series_categories",
                                        "hidden_channels", "hidden_discover", "hidden_home_belts"};
    try {
        for (const char *base : bases) {
            const QString key = QLatin1String(base) + QStringLiteral("::") + playlistId;
            store.remove(key);
            // The sync stamps of the set would otherwise outlive it and be published.
            store.remove(QStringLiteral("hidden_at::") + key);
        }
    } catch (...) {
    }
    co_return;
}

} // namespace zv
