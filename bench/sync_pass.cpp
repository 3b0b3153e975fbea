// One cross-device sync pass and its steps at the service's ceiling of 4,000 rows: the maker's
// service stand-in in process (real HTTP over loopback), every device with its own SQLite file,
// preferences file and in-memory keychain. Devices A and B are linked and both use one account
// playlist that a third device uploaded, so their rows carry the same playlist id. A holds 4,000
// synced rows (2,000 favourites of the five kinds, 30 groups with 1,470 members, 500 hidden ids)
// and has pushed them. Each round starts afresh:
// - pass_into_empty_ms: B's first pass, which pulls A's 4,000 rows into its empty profile;
// - pass_into_identical_ms: the next pass on B, both holding the same rows (B pushes 4,000 and
//   pulls A's 4,000, nothing new);
// - sql_statements: the statements the database ran during one more such pass (the database's
//   statement trace), with their split by first word on stderr;
// - push_bytes: the body of B's push of its 4,000 rows;
// - tombstones_450_ms: delivering 450 queued favourite tombstones (200, 200, 50 a request);
//   tombstones_450_quick_ms the same to a stand-in that answers each request at once, without
//   the removals it makes in every device's snapshot (the client's own share);
// - deletions_1000_ms: applying 1,000 deletions A made (700 favourites, 200 group members,
//   100 hidden ids) on B;
// - hidden_collect_10k_ms: HiddenSync::collect over 10,000 hidden ids in four sets (with their
//   stamps and 200 other preferences), the median of 9 calls;
// - ui_stall_max_ms: the longest the UI thread's loop was kept from turning during the identical
//   pass, past a 1 ms timer's period.
// On stderr, each round also times the identical pass's steps one by one.
// Median over the rounds (--rounds N, default 3), the spread on stderr.

#include "bench_panel.h"
#include "bench_stats.h"

#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/prefs/preferences_store.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/device/device_repository.h"
#include "data/pending_deletions.h"
#include "data/repositories/zelvonet_repository.h"
#include "data/sources/zelvonet_api.h"
#include "data/sync_signal.h"
#include "features/sync/sync_engine.h"
#include "features/sync/sync_pull.h"
#include "features/sync/sync_push.h"
#include "state/hidden_sync.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace zv;

namespace {

constexpr int kPerFavouriteKind = 400; // five kinds: 2,000
constexpr int kGroupsPerKind = 10;     // three kinds: 30
constexpr int kMembersPerGroup = 49;   // 1,470
constexpr int kHiddenChannels = 300;
constexpr int kHiddenPerCategorySet = 50; // live categories twice that: 500 hidden in all
constexpr int kRows = 5 * kPerFavouriteKind + 3 * kGroupsPerKind * (1 + kMembersPerGroup) + kHiddenChannels
                      + 4 * kHiddenPerCategorySet;
static_assert(kRows == 4000);
constexpr int kTombstones = 450;
constexpr int kDeletedFavourites = 700;
constexpr int kDeletedMembers = 200;
constexpr int kDeletedHidden = 100;
constexpr int kCollectIds = 10000;
constexpr qint64 kEpochMs = 1766000000000;
const QString kProfile = QStringLiteral("default");
const QString kUploader = QStringLiteral("C0C0C0C0C0C0");
const QStringList kFavouriteKinds{QStringLiteral("channel"), QStringLiteral("movie"), QStringLiteral("series"),
                                  QStringLiteral("watchlist_movie"), QStringLiteral("watchlist_series")};
const QStringList kGroupKinds{QStringLiteral("channel"), QStringLiteral("movie"), QStringLiteral("series")};

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One linked device: its database file, preferences, keychain and engine.
struct Device
{
    explicit Device(char letter)
        : prefs(dir.filePath(QStringLiteral("prefs.json"))), pending(prefs),
          secure(std::make_unique<MemorySecureBackend>()), engine(SyncEngineParts{&prefs, &pending, &systemClock()})
    {
        AppDatabaseOptions options;
        options.directory = dir.path();
        options.syncSignal = &sync;
        db = std::make_shared<AppDatabase>(options);
        const QString hardware(64, QLatin1Char(letter));
        devices = std::make_shared<DeviceRepository>(secure, [hardware] { return std::optional<QString>(hardware); });
        api = std::make_shared<ZelvonetApi>();
        repo = std::make_shared<ZelvonetRepository>(api, devices, db, &secure);
    }

    QString id() { return test::runTask(devices->getOrCreateRawId()); }

    QTemporaryDir dir;
    PreferencesStore prefs;
    PendingDeletions pending;
    SyncSignal sync;
    std::shared_ptr<AppDatabase> db;
    SecureStore secure;
    std::shared_ptr<DeviceRepository> devices;
    std::shared_ptr<ZelvonetApi> api;
    std::shared_ptr<ZelvonetRepository> repo;
    SyncEngine engine;
};

QString favouriteId(const QString &kind, int i)
{
    return QStringLiteral("%1-%2").arg(kind).arg(100000 + i);
}

QString groupName(const QString &kind, int g)
{
    return QStringLiteral("My %1 group %2").arg(kind).arg(g + 1);
}

OptText optional(const QString &text)
{
    return OptText(text);
}

// Hidden ids of one set, each stamped as hidden at its own time.
QCoro::Task<void> hideIds(PreferencesStore *prefs, QString key, QString prefix, int count)
{
    QStringList ids;
    QMap<QString, qint64> times;
    for (int i = 0; i < count; ++i) {
        ids.append(prefix + QString::number(5000 + i));
        times.insert(ids.last(), kEpochMs + i);
    }
    prefs->setStringList(key, ids);
    auto stamping = HiddenSync::stamp(*prefs, systemClock(), key, ids, {.keepOnly = std::nullopt, .times = times});
    co_await std::move(stamping);
}

// A's synced state: every row with the fields a real one carries.
QCoro::Task<void> seed(std::shared_ptr<AppDatabase> db, PreferencesStore *prefs, QString playlist)
{
    for (const QString &kind : kFavouriteKinds) {
        const bool film = kind.contains(QLatin1String("movie"));
        for (int i = 0; i < kPerFavouriteKind; ++i) {
            auto adding = db->addFavourite({.profileId = kProfile,
                                            .contentType = kind,
                                            .contentId = favouriteId(kind, i),
                                            .playlistId = playlist,
                                            .addedAt = kEpochMs + qint64(i) * 60000,
                                            .isAdult = false,
                                            .title = optional(QStringLiteral("Favourite title number %1").arg(i)),
                                            .imageUrl = optional(QStringLiteral("http://img.bench.test/%1/%2.jpg").arg(kind).arg(i)),
                                            .year = kind == QLatin1String("channel") ? OptText() : optional(QStringLiteral("2019")),
                                            .containerExt = film ? optional(QStringLiteral("mkv")) : OptText(),
                                            .categoryId = optional(QString::number(10 + i % 40)),
                                            .position = i});
            co_await std::move(adding);
        }
    }
    for (const QString &kind : kGroupKinds) {
        for (int g = 0; g < kGroupsPerKind; ++g) {
            const QString id = QStringLiteral("a-%1-%2").arg(kind).arg(g);
            auto creating = db->upsertMediaGroup(
                {.id = id, .profileId = kProfile, .contentType = kind, .name = groupName(kind, g), .position = g, .createdAt = kEpochMs});
            co_await std::move(creating);
            for (int m = 0; m < kMembersPerGroup; ++m) {
                const int item = g * kMembersPerGroup + m;
                auto adding = db->addGroupMember({.groupId = id,
                                                  .contentId = QStringLiteral("%1-m%2").arg(kind).arg(item),
                                                  .playlistId = playlist,
                                                  .addedAt = kEpochMs + qint64(m) * 1000,
                                                  .isAdult = false,
                                                  .position = m,
                                                  .title = optional(QStringLiteral("Group member %1").arg(item)),
                                                  .imageUrl = optional(QStringLiteral("http://img.bench.test/m/%1.jpg").arg(item)),
                                                  .categoryId = optional(QString::number(item % 40))});
                co_await std::move(adding);
            }
        }
    }
    const QList<std::tuple<QString, QString, int>> sets{{QStringLiteral("hidden_channels"), QStringLiteral("ch"), kHiddenChannels},
                                                        {QStringLiteral("hidden_live_categories"), QStringLiteral("lc"), 2 * kHiddenPerCategorySet},
                                                        {QStringLiteral("hidden_vod_categories"), QStringLiteral("vc"), kHiddenPerCategorySet},
                                                        {QStringLiteral("hidden_series_categories"), QStringLiteral("sc"), kHiddenPerCategorySet}};
    for (const auto &[base, prefix, count] : sets) {
        auto hiding = hideIds(prefs, base + QStringLiteral("::") + playlist, prefix, count);
        co_await std::move(hiding);
    }
}

struct Held
{
    int favourites = 0;
    int groups = 0;
    int members = 0;
    int hidden = 0;
    int total() const { return favourites + groups + members + hidden; }
};

Held heldBy(Device &d)
{
    Held held;
    for (const QString &kind : kFavouriteKinds)
        held.favourites += int(test::runTask(d.db->favouritesFor(kProfile, kind)).size());
    for (const QString &kind : kGroupKinds) {
        for (const MediaGroup &g : test::runTask(d.db->mediaGroupsFor(kProfile, kind))) {
            ++held.groups;
            held.members += int(test::runTask(d.db->groupMembersFor(g.id)).size());
        }
    }
    held.hidden = HiddenSync::rowCount(d.prefs);
    return held;
}

// Counts what the database runs while it is installed, by first word.
class StatementCount
{
public:
    explicit StatementCount(AppDatabase &db) : m_db(db)
    {
        m_db.setStatementTrace([this](const QString &sql) {
            const QString word = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            QMutexLocker locker(&m_mutex);
            ++m_total;
            ++m_byWord[word.toStdString()];
        });
        // The trace reaches the worker in turn with the jobs: one job, and it is in place.
        test::runTask(m_db.favouritesFor(kProfile, QStringLiteral("channel")));
        reset();
    }
    ~StatementCount() { m_db.setStatementTrace({}); }

    void reset()
    {
        QMutexLocker locker(&m_mutex);
        m_total = 0;
        m_byWord.clear();
    }
    int total()
    {
        QMutexLocker locker(&m_mutex);
        return m_total;
    }
    std::string split()
    {
        QMutexLocker locker(&m_mutex);
        std::string out;
        for (const auto &[word, count] : m_byWord)
            out += (out.empty() ? "" : ", ") + word + " " + std::to_string(count);
        return out;
    }

private:
    AppDatabase &m_db;
    QMutex m_mutex;
    int m_total = 0;
    std::map<std::string, int> m_byWord;
};

QList<Tombstone> tombstones(const QList<QList<std::pair<QString, QString>>> &items)
{
    QList<Tombstone> out;
    for (const auto &fields : items) {
        Tombstone t;
        for (const auto &[key, value] : fields)
            t.fields.append({key, QJsonValue(value)});
        out.append(t);
    }
    return out;
}

// What one step of the identical pass takes, and the UI loop's longest wait within it.
struct Step
{
    const char *name;
    double ms = 0;
    double stallMs = 0;
};

Step timed(const char *name, const std::function<void()> &work)
{
    bench::UiStallMeter ui(1);
    ui.start();
    QElapsedTimer timer;
    timer.start();
    work();
    const double ms = msSince(timer);
    ui.stop();
    return Step{name, ms, ui.maxMs()};
}

// The identical pass's steps one by one, for where its time and its stall go.
std::string identicalSteps(Device &b)
{
    std::vector<Step> steps;
    SyncPushState state;
    steps.push_back(timed("deletions", [&] { test::runTask(SyncPush::applyDeletions(b.db, b.repo, b.prefs)); }));
    steps.push_back(timed("collect", [&] { state = test::runTask(SyncPush::collect(*b.db, b.prefs)); }));
    const LinkInfo link = test::runTask(b.repo->ensureRegistered());
    steps.push_back(timed("push body (UI thread)", [&] { ZelvonetApi::syncPushBody(link.deviceId, link.deviceKey, state); }));
    steps.push_back(timed("push request", [&] { test::runTask(b.repo->syncPushState(state)); }));
    steps.push_back(timed("styles", [&] { test::runTask(SyncPush::pushPlaylistStyles(b.db, b.repo, b.prefs)); }));
    std::optional<RemoteSyncState> pulled;
    steps.push_back(timed("pull request", [&] { pulled = test::runTask(b.repo->syncPullState()); }));
    if (!pulled)
        return "the pull answered nothing";
    steps.push_back(timed("merge", [&] {
        test::runTask(SyncPull::merge(b.db, std::move(*pulled), {b.prefs, b.pending}), std::chrono::seconds(120));
    }));
    std::string out;
    for (const Step &step : steps) {
        char line[160];
        std::snprintf(line, sizeof line, "%s%s %.1f (%.1f)", out.empty() ? "" : ", ", step.name, step.ms, step.stallMs);
        out += line;
    }
    return out;
}

struct Round
{
    double intoEmptyMs = 0;
    double intoIdenticalMs = 0;
    double statements = 0;
    double pushBytes = 0;
    double tombstonesMs = 0;
    double tombstonesQuickMs = 0;
    double deletionsMs = 0;
    double uiStallMs = 0;
};

// One round on a fresh stand-in and fresh devices; a message when a step did not do its work.
QString runRound(Round &round, std::string &split, std::string &steps)
{
    test::MakerServiceStandIn service;
    setMakerServiceBase(service.base());
    Device a('a');
    Device b('b');
    if (test::runTask(a.repo->ensureRegistered()).deviceKey.isEmpty() || test::runTask(b.repo->ensureRegistered()).deviceKey.isEmpty())
        return QStringLiteral("no device key from the stand-in");
    service.link(a.id(), b.id());
    service.link(a.id(), kUploader);
    const qint64 shared = service.addAccountPlaylist(kUploader, QStringLiteral("c-list"), QStringLiteral("Home line"));
    const QString playlist = ZelvonetRepository::localIdFor(QString::number(shared));
    if (test::runTask(a.repo->syncPlaylistsFromLinked()).size() != 1 || test::runTask(b.repo->syncPlaylistsFromLinked()).size() != 1)
        return QStringLiteral("the account playlist was not adopted");

    test::runTask(seed(a.db, &a.prefs, playlist), std::chrono::seconds(120));
    const SyncOutcome onA = test::runTask(a.engine.run(a.db, a.repo), std::chrono::seconds(120));
    const QJsonObject heldForA = service.syncSnapshotOf(a.id());
    int rowsForA = 0;
    for (const QJsonValue &list : heldForA)
        rowsForA += int(list.toArray().size());
    if (!onA.pulled || rowsForA != kRows)
        return QStringLiteral("the service holds %1 rows of A").arg(rowsForA);

    QElapsedTimer timer;
    timer.start();
    const SyncOutcome first = test::runTask(b.engine.run(b.db, b.repo), std::chrono::seconds(120));
    round.intoEmptyMs = msSince(timer);
    const Held afterFirst = heldBy(b);
    if (first.favouritesAdded + first.groupsAdded + first.membersAdded + first.hiddenAdded != kRows || afterFirst.total() != kRows)
        return QStringLiteral("the first pass brought %1 rows, B holds %2").arg(first.favouritesAdded + first.groupsAdded
                                                                                + first.membersAdded + first.hiddenAdded)
            .arg(afterFirst.total());

    service.clearCalls();
    bench::UiStallMeter ui(1);
    ui.start();
    timer.restart();
    const SyncOutcome second = test::runTask(b.engine.run(b.db, b.repo), std::chrono::seconds(120));
    round.intoIdenticalMs = msSince(timer);
    ui.stop();
    round.uiStallMs = ui.maxMs();
    if (!second.pulled || second.changedAnything())
        return QStringLiteral("the identical pass changed something or did not pull");
    qsizetype pushBytes = -1;
    for (const test::ServiceCall &call : service.calls(QStringLiteral("device-sync"))) {
        const QJsonObject body = call.json();
        if (body.value(QLatin1String("action")).toString() != QLatin1String("push"))
            continue;
        int rows = 0;
        for (const QJsonValue &list : body.value(QLatin1String("state")).toObject())
            rows += int(list.toArray().size());
        if (rows != kRows || call.status != 200)
            return QStringLiteral("B pushed %1 rows, answered %2").arg(rows).arg(call.status);
        pushBytes = call.body.size();
    }
    if (pushBytes < 0)
        return QStringLiteral("the identical pass pushed nothing");
    round.pushBytes = double(pushBytes);

    {
        StatementCount count(*b.db);
        const SyncOutcome third = test::runTask(b.engine.run(b.db, b.repo), std::chrono::seconds(120));
        round.statements = count.total();
        split = count.split();
        if (!third.pulled || third.changedAnything())
            return QStringLiteral("the counted pass changed something or did not pull");
    }

    steps = identicalSteps(b);

    // Tombstones of favourites B removed, the oldest of each kind: delivered once to the stand-in
    // doing the removals, then again to one that answers at once, the client's own share.
    for (const bool quick : {false, true}) {
        // The queue as 450 removals leave it, written at once (each add reads and writes it whole).
        QStringList queued;
        for (int i = 0; i < kTombstones; ++i) {
            const QString kind = kFavouriteKinds.at(i % kFavouriteKinds.size());
            queued.append(QStringLiteral(R"({"kind":"favourite","content_type":"%1","content_id":"%2","playlist_id":"%3"})")
                              .arg(kind, favouriteId(kind, i / int(kFavouriteKinds.size())), playlist));
        }
        b.prefs.setString(PendingDeletions::kPreferenceKey, QLatin1Char('[') + queued.join(QLatin1Char(',')) + QLatin1Char(']'));
        const QList<PendingKind> peeked = test::runTask(b.pending.peek());
        if (peeked.size() != 1 || peeked.first().tombstones.size() != kTombstones)
            return QStringLiteral("the queue holds no %1 favourite tombstones").arg(kTombstones);
        service.clearCalls();
        if (quick) {
            service.setRule(QStringLiteral("device-remove"), [](const test::ServiceCall &call) {
                return QJsonObject{{QStringLiteral("ok"), true},
                                   {QStringLiteral("removed"), call.json().value(QLatin1String("items")).toArray().size()}};
            });
        }
        timer.restart();
        const bool delivered = test::runTask(SyncPush::flushPendingDeletions(b.repo, b.pending), std::chrono::seconds(120));
        (quick ? round.tombstonesQuickMs : round.tombstonesMs) = msSince(timer);
        service.clearAnswer(QStringLiteral("device-remove"));
        QList<qsizetype> batches;
        for (const test::ServiceCall &call : service.calls(QStringLiteral("device-remove")))
            batches.append(call.json().value(QLatin1String("items")).toArray().size());
        if (!delivered || batches != QList<qsizetype>{200, 200, 50} || !test::runTask(b.pending.peek()).isEmpty())
            return QStringLiteral("the tombstones were not delivered in three requests");
    }

    // A's deletions of rows B still holds: favourites past the ones B removed, members of the
    // channel groups, hidden channels.
    QList<QList<std::pair<QString, QString>>> favourites, members, hidden;
    for (int i = 0; i < kDeletedFavourites; ++i) {
        const QString kind = kFavouriteKinds.at(i % kFavouriteKinds.size());
        const int at = kTombstones / int(kFavouriteKinds.size()) + i / int(kFavouriteKinds.size());
        favourites.append({{QStringLiteral("content_type"), kind}, {QStringLiteral("content_id"), favouriteId(kind, at)},
                           {QStringLiteral("playlist_id"), playlist}});
    }
    for (int item = 0; item < kDeletedMembers; ++item) {
        members.append({{QStringLiteral("content_type"), QStringLiteral("channel")},
                        {QStringLiteral("content_id"), QStringLiteral("channel-m%1").arg(item)},
                        {QStringLiteral("playlist_id"), playlist},
                        {QStringLiteral("group_key"), groupName(QStringLiteral("channel"), item / kMembersPerGroup)}});
    }
    for (int i = 0; i < kDeletedHidden; ++i) {
        hidden.append({{QStringLiteral("content_type"), QStringLiteral("channel")},
                       {QStringLiteral("content_id"), QStringLiteral("ch%1").arg(5000 + i)},
                       {QStringLiteral("playlist_id"), playlist}});
    }
    if (!test::runTask(a.repo->syncRemove(QStringLiteral("favourite"), tombstones(favourites)))
        || !test::runTask(a.repo->syncRemove(QStringLiteral("group_member"), tombstones(members)))
        || !test::runTask(a.repo->syncRemove(QStringLiteral("hidden"), tombstones(hidden))))
        return QStringLiteral("A's removals were refused");
    const Held beforeDeletions = heldBy(b);
    b.sync.setApplying(true);
    timer.restart();
    const std::optional<int> removed = test::runTask(SyncPush::applyDeletions(b.db, b.repo, b.prefs), std::chrono::seconds(120));
    round.deletionsMs = msSince(timer);
    b.sync.setApplying(false);
    const Held afterDeletions = heldBy(b);
    const int deletions = kDeletedFavourites + kDeletedMembers + kDeletedHidden;
    if (removed.value_or(0) != deletions || beforeDeletions.total() - afterDeletions.total() != deletions)
        return QStringLiteral("applying the deletions removed %1 (%2 rows)").arg(removed.value_or(-1))
            .arg(beforeDeletions.total() - afterDeletions.total());

    setMakerServiceBase(QUrl());
    return {};
}

// HiddenSync::collect over 10,000 ids in the four sets of two playlists, each id stamped,
// among 200 preferences of other kinds.
double hiddenCollectMs()
{
    QTemporaryDir dir;
    PreferencesStore prefs(dir.filePath(QStringLiteral("prefs.json")));
    const QList<std::pair<QString, int>> sets{{QStringLiteral("hidden_channels"), 7000},
                                              {QStringLiteral("hidden_live_categories"), 1000},
                                              {QStringLiteral("hidden_vod_categories"), 1000},
                                              {QStringLiteral("hidden_series_categories"), 1000}};
    for (const QString &playlist : {QStringLiteral("zelvonet-1"), QStringLiteral("zelvonet-2")}) {
        for (const auto &[base, count] : sets) {
            const QString key = base + QStringLiteral("::") + playlist;
            QStringList ids;
            QJsonObject stamps;
            for (int i = 0; i < count / 2; ++i) {
                ids.append(QString::number(100000 + i));
                stamps.insert(ids.last(), double(kEpochMs + i));
            }
            prefs.setStringList(key, ids);
            prefs.setString(HiddenSync::stampKey(key), QString::fromUtf8(QJsonDocument(stamps).toJson(QJsonDocument::Compact)));
        }
    }
    for (int i = 0; i < 200; ++i)
        prefs.setString(QStringLiteral("other_setting_%1").arg(i), QStringLiteral("value %1").arg(i));
    std::vector<double> runs;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<HiddenSync::Row> rows = HiddenSync::collect(prefs);
        runs.push_back(msSince(timer));
        if (rows.size() != kCollectIds || !rows.first().addedAt) {
            std::fprintf(stderr, "collect gave %lld rows\n", (long long)rows.size());
            return -1;
        }
    }
    return bench::medianOf(runs);
}

void print(const char *name, const std::vector<Round> &rounds, double Round::*field, const char *format = "%.1f")
{
    std::vector<double> values;
    for (const Round &r : rounds)
        values.push_back(r.*field);
    const std::string line = std::string("%s: ") + format + "\n";
    std::printf(line.c_str(), name, bench::medianOf(values));
    const std::string spread = std::string("%s: ") + format + " to " + format + "\n";
    std::fprintf(stderr, spread.c_str(), name, *std::min_element(values.begin(), values.end()),
                 *std::max_element(values.begin(), values.end()));
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing of the user's own: anything that falls back to the app's stores finds them here.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    QCoreApplication app(argc, argv);
    int roundCount = 3;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at >= 0 && at + 1 < args.size())
        roundCount = std::max(1, args.at(at + 1).toInt());
    // The sync's and the client's lines would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("zv.*.info=false\nzv.*.debug=false"));

    std::vector<Round> rounds;
    std::string split;
    std::string steps;
    for (int r = 0; r < roundCount; ++r) {
        Round round;
        if (const QString fault = runRound(round, split, steps); !fault.isEmpty()) {
            std::fprintf(stderr, "round %d: %s\n", r + 1, qPrintable(fault));
            return 1;
        }
        std::fprintf(stderr, "round %d: into empty %.1f ms, identical %.1f ms, tombstones %.1f ms, deletions %.1f ms\n", r + 1,
                     round.intoEmptyMs, round.intoIdenticalMs, round.tombstonesMs, round.deletionsMs);
        std::fprintf(stderr, "round %d: identical pass steps, ms (longest UI wait): %s\n", r + 1, steps.c_str());
        rounds.push_back(round);
    }
    const double collectMs = hiddenCollectMs();
    if (collectMs < 0)
        return 1;

    print("pass_into_empty_ms", rounds, &Round::intoEmptyMs);
    print("pass_into_identical_ms", rounds, &Round::intoIdenticalMs);
    print("sql_statements", rounds, &Round::statements, "%.0f");
    std::fprintf(stderr, "sql_statements by first word: %s\n", split.c_str());
    print("push_bytes", rounds, &Round::pushBytes, "%.0f");
    print("tombstones_450_ms", rounds, &Round::tombstonesMs);
    print("tombstones_450_quick_ms", rounds, &Round::tombstonesQuickMs);
    print("deletions_1000_ms", rounds, &Round::deletionsMs);
    std::printf("hidden_collect_10k_ms: %.2f\n", collectMs);
    print("ui_stall_max_ms", rounds, &Round::uiStallMs);
    return 0;
}
