// The real host program driven line by line from standard input, for the two-device sync
// scenarios: each line is one JSON command ({"cmd": ..., fields}), each answer one JSON line on
// standard output after "PEER " ({"ok": true, ...} or {"ok": false, "error": ...}), in the
// order of the commands. Edits go through the repositories, the media-group actions and the
// hidden-set stores, so tombstones are queued and the change signal marked as in real use; the
// group dialogs answer what the command says. No index maintainer runs, so nothing starts a
// sync pass but the commands. The log stays on standard error.
//
// Commands: ready; add_m3u {name, url}; add_xtream {name, server, user, password};
// account_sync {push}; link_code; link_claim {code, pin}; fav_add / fav_remove {kind, id,
// playlist[, title]}; group_add {kind, name}; group_rename {kind, name, to};
// group_delete {kind, name}; member_add / member_remove {kind, group, id, playlist[, title]};
// hide / unhide {set, id[, playlist]} with set one of live_cat, vod_cat, series_cat, channel
// (no playlist: the unscoped list); pass (waits for a running pass, runs one, answers its
// outcome); pass_start (starts one and answers at once); pass_wait (the outcome of the pass
// that pass_start began); running; dump (the synced state of the current profile, playlists
// named by their server id, rows sorted, group names lower-cased, each favourite's and
// member's place in its list as "order").

#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/prefs/preferences_store.h"
#include "data/database/app_database.h"
#include "data/repositories/favourites_repository.h"
#include "data/repositories/media_groups_repository.h"
#include "data/repositories/playlist_repository.h"
#include "data/repositories/zelvonet_repository.h"
#include "features/live/live_routes.h"
#include "features/live/media_groups_ui.h"
#include "runner/host_main.h"
#include "startup/start_up.h"
#include "state/active_content.h"
#include "state/app_container.h"
#include "state/cross_device_sync.h"
#include "state/hidden_content_sets.h"
#include "state/live/media_groups_state.h"
#include "state/maker_service.h"
#include "state/memory_services.h"
#include "state/search/search_index_maintainer.h"
#include "state/state_spine.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickView>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <variant>

using namespace std::chrono_literals;

namespace zv {
namespace {

// What the next name dialog answers.
QString &nextGroupName()
{
    // One value shared by the commands and answerName. group_add and group_rename write it just
    // before they open their dialog, and it keeps its last value until the next write.
    static QString name;
    return name;
}

// Own playlists' server ids, learnt from the account sync answers.
QHash<QString, QString> &ownServerIds()
{
    // Keyed by the local playlist id. accountSync is the only writer, so before the first
    // account_sync the map is empty and serverIdOf falls through to its "local:" form.
    static QHash<QString, QString> ids;
    return ids;
}

// State handed from pass_start to pass_wait. While started is true and outcome is empty, the pass
// has not reported yet; runStartedPass fills outcome, and pass_wait puts both back to their
// defaults.
struct StartedPass
{
    bool started = false;
    std::optional<SyncOutcome> outcome;
};

StartedPass &startedPass()
{
    static StartedPass pass;
    return pass;
}

// Only gives the dialog actions an object to pass on; the replacement dialogs at the end ignore
// it.
QObject &dialogContext()
{
    static QObject context;
    return context;
}

// Dereferenced without a check, so the app container must exist before the first call.
ProviderContainer &container()
{
    return *appContainer();
}

// A missing field and a value that is not a string both read as an empty string: {"id": "5"} gives
// "5", but {"id": 5} gives "". Ids must therefore be sent as strings.
QString field(const QJsonObject &command, const char *name)
{
    return command.value(QLatin1String(name)).toString();
}

QJsonObject outcomeJson(const SyncOutcome &o)
{
    return {{QStringLiteral("favouritesAdded"), o.favouritesAdded}, {QStringLiteral("groupsAdded"), o.groupsAdded},
            {QStringLiteral("membersAdded"), o.membersAdded},       {QStringLiteral("skipped"), o.skipped},
            {QStringLiteral("pulled"), o.pulled},                   {QStringLiteral("removed"), o.removed},
            {QStringLiteral("playlistsAdded"), QJsonArray::fromStringList(o.playlistsAdded)},
            {QStringLiteral("hiddenAdded"), o.hiddenAdded},         {QStringLiteral("ordersChanged"), o.ordersChanged}};
}

// Local playlist ids belong to one device, so a dump names playlists by server id to be comparable
// with the other device's. The lookup order matters: adopted playlists carry their server id in
// the local id, and the others need the learnt map.
QString serverIdOf(const QString &playlistId)
{
    // An empty id means no playlist and must stay empty, or it would come out as a bare "local:".
    if (playlistId.isEmpty())
        return {};
    if (const std::optional<QString> adopted = ZelvonetRepository::serverIdFor(playlistId))
        return *adopted;
    // An own playlist "abc" that no account sync has reported yet comes out as "local:abc", so it
    // is visibly unmatched rather than mistaken for a server id.
    return ownServerIds().value(playlistId, QStringLiteral("local:") + playlistId);
}

// Maps a command's set name to the preference key of its unscoped list. hiddenEdit looks names up
// here and dump walks the whole map, so an entry added here serves both.
const QHash<QString, QString> &hiddenBases()
{
    static const QHash<QString, QString> bases{{QStringLiteral("live_cat"), hiddenLiveCategoriesKey},
                                               {QStringLiteral("vod_cat"), hiddenVodCategoriesKey},
                                               {QStringLiteral("series_cat"), hiddenSeriesCategoriesKey},
                                               {QStringLiteral("channel"), hiddenChannelsKey}};
    return bases;
}

// Sorts by the rows' compact JSON text. QJsonObject writes its keys in sorted order, so equal rows
// give equal bytes and the result does not depend on the order of reading. The order is textual,
// not the one shown on screen, which is why each row carries its own "order".
QJsonArray sortedRows(QList<QJsonObject> rows)
{
    std::sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return QJsonDocument(a).toJson(QJsonDocument::Compact) < QJsonDocument(b).toJson(QJsonDocument::Compact);
    });
    QJsonArray out;
    for (const QJsonObject &row : rows)
        out.append(row);
    return out;
}

// Each row's place in its list as shown (position, then added-at), under "order": stored
// positions themselves differ between devices where they do not matter (a kind's lone
// favourite, members that share a position).
template<typename Row>
QList<QJsonObject> withOrder(QList<Row> rows, const std::function<QJsonObject(const Row &)> &toJson)
{
    // Rows (position 0, added 20), (0, 10) and (1, 5) get the orders 1, 0 and 2. The sort is
    // stable, so rows equal in both values keep the order in which they were read.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return std::pair(a.position, a.addedAt) < std::pair(b.position, b.addedAt);
    });
    QList<QJsonObject> out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = toJson(rows[i]);
        // Counts from 0 within the list passed in, so callers must pass one kind's favourites or
        // one group's members at a time.
        row.insert(QStringLiteral("order"), int(i));
        out.append(row);
    }
    return out;
}

// The comparison is exact and case-sensitive, unlike the names in a dump: a group "News" is listed
// there as "news" but must be addressed as "News". The first match wins, and no match gives
// nullopt. The arguments are taken by value because the coroutine uses them after it has
// suspended.
QCoro::Task<std::optional<MediaGroup>> groupNamed(QString kind, QString name)
{
    const std::shared_ptr<AppDatabase> db = container().read(appDatabaseProvider);
    auto profiling = CrossDeviceSync::syncProfile(*db);
    const QString profile = co_await std::move(profiling);
    auto reading = db->mediaGroupsFor(profile, kind);
    const QList<MediaGroup> groups = co_await std::move(reading);
    for (const MediaGroup &group : groups) {
        if (group.name == name)
            co_return group;
    }
    co_return std::nullopt;
}

// Returns at once when no pass runs. Otherwise it looks again every 20 ms, and the suspension in
// between gives the event loop back to the running pass, which a blocking wait would stall.
QCoro::Task<void> waitWhileRunning(std::shared_ptr<CrossDeviceSync> engine)
{
    // The linked-devices screen waits the same way before its own pass.
    while (engine->running())
        co_await QCoro::sleepFor(20ms);
}

// Runs detached, so it outlives the command that began it. It holds its own shared pointers for
// that reason and leaves its result in startedPass instead of returning it.
QCoro::Task<void> runStartedPass(std::shared_ptr<CrossDeviceSync> engine, std::shared_ptr<AppDatabase> db,
                                 std::shared_ptr<ZelvonetRepository> service)
{
    auto running = engine->run(db, service, false);
    startedPass().outcome = co_await std::move(running);
}

QCoro::Task<QJsonObject> dump()
{
    const std::shared_ptr<AppDatabase> db = container().read(appDatabaseProvider);
    auto profiling = CrossDeviceSync::syncProfile(*db);
    const QString profile = co_await std::move(profiling);
    QList<QJsonObject> favourites;
    for (const QString &kind : CrossDeviceSync::favouriteKinds()) {
        auto reading = db->favouritesFor(profile, kind);
        // Called once per kind, so "order" starts again at 0 for each kind.
        favourites += withOrder<Favourite>(co_await std::move(reading), [](const Favourite &f) {
            return QJsonObject{{QStringLiteral("kind"), f.contentType}, {QStringLiteral("id"), f.contentId},
                               {QStringLiteral("playlist"), serverIdOf(f.playlistId)}, {QStringLiteral("added_at"), f.addedAt},
                               {QStringLiteral("title"), f.title.value_or(QString())}};
        });
    }
    QList<QJsonObject> groups;
    QList<QJsonObject> members;
    for (const QString &kind : CrossDeviceSync::groupKinds()) {
        auto reading = db->mediaGroupsFor(profile, kind);
        for (const MediaGroup &g : co_await std::move(reading)) {
            // Normalised for the output only: " News " is reported as "news", while the stored
            // name stays as it is.
            const QString name = g.name.trimmed().toLower();
            groups.append({{QStringLiteral("kind"), kind}, {QStringLiteral("name"), name}});
            auto listing = db->groupMembersFor(g.id);
            // The lambda refers to the loop's kind and name. That holds because withOrder calls it
            // before returning and keeps no copy.
            members += withOrder<MediaGroupMember>(co_await std::move(listing), [&kind, &name](const MediaGroupMember &m) {
                return QJsonObject{{QStringLiteral("kind"), kind}, {QStringLiteral("group"), name}, {QStringLiteral("id"), m.contentId},
                                   {QStringLiteral("playlist"), serverIdOf(m.playlistId)}, {QStringLiteral("added_at"), m.addedAt}};
            });
        }
    }
    QJsonObject hidden;
    const PreferencesStore &prefs = *container().read(preferencesStoreProvider);
    for (auto it = hiddenBases().constBegin(); it != hiddenBases().constEnd(); ++it) {
        for (const QString &key : prefs.keys(it.value())) {
            QString scope;
            // The bare base key is the unscoped list and leaves scope empty. A scoped key is the
            // base, "::" and a local playlist id, so for base + "::p1" the cut at size + 2 leaves
            // "p1". Keys that merely begin with the same text are passed over.
            if (key != it.value()) {
                if (!key.startsWith(it.value() + QStringLiteral("::")))
                    continue;
                scope = serverIdOf(key.mid(it.value().size() + 2));
            }
            QStringList ids = prefs.getStringList(key).value_or(QStringList());
            // A list that was emptied again is left out, so it compares equal to one that was
            // never written.
            if (ids.isEmpty())
                continue;
            // The stored order of hidden ids is not part of the comparison, so it is evened out
            // here.
            std::sort(ids.begin(), ids.end());
            // The unscoped list appears as "live_cat|", a scoped one as "live_cat|" followed by
            // the server id.
            hidden.insert(it.key() + QStringLiteral("|") + scope, QJsonArray::fromStringList(ids));
        }
    }
    co_return QJsonObject{{QStringLiteral("favourites"), sortedRows(favourites)},
                          {QStringLiteral("groups"), sortedRows(groups)},
                          {QStringLiteral("members"), sortedRows(members)},
                          {QStringLiteral("hidden"), hidden}};
}

// Besides running the account sync, this is the step that teaches serverIdOf the server ids of own
// playlists. A scenario needs it before a dump can name them that way.
QCoro::Task<QJsonObject> accountSync(bool push)
{
    const std::shared_ptr<ZelvonetRepository> service = container().read(zelvonetRepositoryProvider);
    const std::shared_ptr<AppDatabase> db = container().read(appDatabaseProvider);
    auto syncing = service->syncNow(push);
    const SyncResult result = co_await std::move(syncing);
    // Read after the sync, so the list shows the playlists as the sync left them.
    auto listing = db->allPlaylists();
    const QList<Playlist> local = co_await std::move(listing);
    for (const ZelvonetPlaylist &p : result.playlists) {
        // Without both ids there is no pair to learn.
        if (!p.deviceLocalId || p.id.isEmpty())
            continue;
        for (const Playlist &row : local) {
            // Only ids of rows present on this device are recorded. A repeated sync overwrites the
            // entry, so the latest answer counts.
            if (row.id == *p.deviceLocalId)
                ownServerIds().insert(row.id, p.id);
        }
    }
    QJsonArray rows;
    // Built after the loop above, so the ids just learnt already show under "server".
    for (const Playlist &row : local)
        rows.append(QJsonObject{{QStringLiteral("id"), row.id}, {QStringLiteral("name"), row.name},
                                {QStringLiteral("server"), serverIdOf(row.id)}});
    co_return QJsonObject{{QStringLiteral("linked"), result.linked}, {QStringLiteral("playlists"), rows}};
}

// Edits one hidden set through a notifier made for this single command. The notifier lives in the
// coroutine's frame, so it stays alive across the wait for the edit.
QCoro::Task<QJsonObject> hiddenEdit(QString code, QString id, QString playlistId, bool hide)
{
    const QString base = hiddenBases().value(code);
    // value() gives an empty string for an unknown set name, which would otherwise go on to form a
    // key.
    if (base.isEmpty())
        throw std::runtime_error("no such hidden set");
    ProviderContainer &c = container();
    HiddenSetServices services{c.read(preferencesStoreProvider), c.read(syncSignalProvider), c.read(pendingDeletionsProvider),
                               c.read(memoryClockProvider)};
    // An empty playlist has to become nullopt, since that is how hiddenSetKey is asked for the
    // unscoped list.
    const std::optional<QString> scope = playlistId.isEmpty() ? std::nullopt : std::optional<QString>(playlistId);
    HiddenSetNotifier set(services, hiddenSetKey(base, scope), std::nullopt, HiddenIds());
    auto editing = hide ? set.hide(id) : set.show(id);
    co_await std::move(editing);
    // Read only after the edit was awaited, so the ids are those after the change.
    co_return QJsonObject{{QStringLiteral("key"), set.key()}, {QStringLiteral("ids"), QJsonArray::fromStringList(set.state().ids())}};
}

// Commands up to dump return an object of their own. The edits below them fall through to the end,
// where "passRunning" is added. Any failure is thrown as an exception, which runOne turns into the
// error answer.
QCoro::Task<QJsonObject> execute(QJsonObject command)
{
    ProviderContainer &c = container();
    const QString cmd = field(command, "cmd");
    const std::shared_ptr<CrossDeviceSync> engine = c.read(crossDeviceSyncProvider);
    const std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
    const std::shared_ptr<ZelvonetRepository> service = c.read(zelvonetRepositoryProvider);

    if (cmd == QLatin1String("ready")) {
        // The settings read is awaited before registration begins, so the two do not overlap.
        auto settling = db->getSettings();
        co_await std::move(settling);
        auto registering = service->ensureRegistered();
        const LinkInfo link = co_await std::move(registering);
        // An empty device key counts as not registered, even when a device id is present.
        co_return QJsonObject{{QStringLiteral("device"), link.deviceId}, {QStringLiteral("registered"), !link.deviceKey.isEmpty()}};
    }
    if (cmd == QLatin1String("add_m3u")) {
        auto adding = c.read(playlistRepositoryProvider)->addM3u(std::nullopt, field(command, "url"), field(command, "name"));
        const Playlist added = co_await std::move(adding);
        co_return QJsonObject{{QStringLiteral("id"), added.id}};
    }
    if (cmd == QLatin1String("add_xtream")) {
        auto adding = c.read(playlistRepositoryProvider)
                          ->addXtream(field(command, "name"), field(command, "password"), field(command, "server"), field(command, "user"));
        const Playlist added = co_await std::move(adding);
        co_return QJsonObject{{QStringLiteral("id"), added.id}};
    }
    if (cmd == QLatin1String("account_sync")) {
        // A missing "push", or one that is not a boolean, counts as true.
        auto syncing = accountSync(command.value(QLatin1String("push")).toBool(true));
        co_return co_await std::move(syncing);
    }
    if (cmd == QLatin1String("link_code")) {
        auto asking = service->deviceLinkCode(false);
        const std::optional<LinkCode> code = co_await std::move(asking);
        if (!code)
            throw std::runtime_error("no link code");
        co_return QJsonObject{{QStringLiteral("code"), code->code}, {QStringLiteral("pin"), code->pin}};
    }
    if (cmd == QLatin1String("link_claim")) {
        auto claiming = service->deviceLinkClaim(field(command, "code"), field(command, "pin"));
        const QString name = co_await std::move(claiming);
        co_return QJsonObject{{QStringLiteral("name"), name}};
    }
    if (cmd == QLatin1String("pass")) {
        // Waits for an idle engine first, so that the outcome answered belongs to the pass begun
        // here.
        auto waiting = waitWhileRunning(engine);
        co_await std::move(waiting);
        auto running = engine->run(db, service, false);
        const SyncOutcome outcome = co_await std::move(running);
        co_return outcomeJson(outcome);
    }
    if (cmd == QLatin1String("pass_start")) {
        auto waiting = waitWhileRunning(engine);
        co_await std::move(waiting);
        // Must come before the start: a coroutine may run at once and store its outcome before
        // detachTask returns, and a later reset would wipe it. The reset also drops an earlier
        // outcome that nobody collected.
        startedPass() = StartedPass{true, std::nullopt};
        detail::detachTask(runStartedPass(engine, db, service), "started sync pass");
        co_return QJsonObject{{QStringLiteral("running"), engine->running()}};
    }
    if (cmd == QLatin1String("pass_wait")) {
        // Each started pass can be collected once. A second pass_wait without a new pass_start
        // ends here.
        if (!startedPass().started)
            throw std::runtime_error("no pass was started");
        while (!startedPass().outcome)
            co_await QCoro::sleepFor(20ms);
        // Copied out first, because the next line clears the place it came from.
        const SyncOutcome outcome = *startedPass().outcome;
        startedPass() = StartedPass{};
        co_return outcomeJson(outcome);
    }
    if (cmd == QLatin1String("running"))
        co_return QJsonObject{{QStringLiteral("running"), engine->running()}};
    if (cmd == QLatin1String("dump")) {
        auto dumping = dump();
        co_return co_await std::move(dumping);
    }

    QJsonObject answer;
    const QString kind = field(command, "kind");
    if (cmd == QLatin1String("fav_add")) {
        FavouriteItem item;
        item.contentType = kind;
        item.contentId = field(command, "id");
        item.playlistId = field(command, "playlist");
        // A title is set only when the command has the field, so "no title" and an empty title can
        // both be tested.
        if (command.contains(QLatin1String("title")))
            item.title = field(command, "title");
        auto adding = c.read(favouritesRepositoryProvider)->add(item);
        co_await std::move(adding);
    } else if (cmd == QLatin1String("fav_remove")) {
        auto removing = c.read(favouritesRepositoryProvider)->remove(kind, field(command, "id"), field(command, "playlist"));
        co_await std::move(removing);
    } else if (cmd == QLatin1String("group_add")) {
        // Has to be set before the prompt begins, since answerName reads it when the action asks
        // for a name.
        nextGroupName() = field(command, "name");
        auto creating = promptCreateMediaGroup(&dialogContext(), c, kind);
        const std::optional<QString> id = co_await std::move(creating);
        // An empty "group" means that the action returned no id.
        answer.insert(QStringLiteral("group"), id.value_or(QString()));
    } else if (cmd == QLatin1String("group_rename") || cmd == QLatin1String("group_delete") || cmd == QLatin1String("member_add")
               || cmd == QLatin1String("member_remove")) {
        // Member commands name the group in "group", the group commands in "name": {"cmd":
        // "member_add", "group": "News"} but {"cmd": "group_delete", "name": "News"}.
        const bool memberEdit = cmd.startsWith(QLatin1String("member_"));
        auto finding = groupNamed(kind, field(command, memberEdit ? "group" : "name"));
        const std::optional<MediaGroup> group = co_await std::move(finding);
        if (!group)
            throw std::runtime_error("no such group");
        if (cmd == QLatin1String("group_rename")) {
            // The lookup above used the old name from "name"; only the dialog's answer carries the
            // new one.
            nextGroupName() = field(command, "to");
            auto renaming = renameMediaGroup(&dialogContext(), c, *group);
            answer.insert(QStringLiteral("renamed"), co_await std::move(renaming));
        } else if (cmd == QLatin1String("group_delete")) {
            auto deleting = deleteMediaGroup(&dialogContext(), c, *group);
            answer.insert(QStringLiteral("deleted"), co_await std::move(deleting));
        } else if (cmd == QLatin1String("member_add")) {
            GroupMemberItem item;
            item.groupId = group->id;
            item.contentId = field(command, "id");
            item.playlistId = field(command, "playlist");
            if (command.contains(QLatin1String("title")))
                item.title = field(command, "title");
            auto adding = c.read(mediaGroupsRepositoryProvider)->addMember(item);
            co_await std::move(adding);
        } else {
            // Removal goes through the confirming action, which confirmMemberRemoval answers with
            // yes, while member_add calls the repository directly.
            auto removing = confirmRemoveMember(&dialogContext(), c, field(command, "id"), group->id, group->name,
                                                field(command, "playlist"), field(command, "title"));
            co_await std::move(removing);
        }
    } else if (cmd == QLatin1String("hide") || cmd == QLatin1String("unhide")) {
        auto editing = hiddenEdit(field(command, "set"), field(command, "id"), field(command, "playlist"), cmd == QLatin1String("hide"));
        // Replaces the whole answer, so "passRunning" can only be inserted after this branch.
        answer = co_await std::move(editing);
    } else {
        throw std::runtime_error("unknown command");
    }
    // Whether the edit landed while a pass was running.
    answer.insert(QStringLiteral("passRunning"), engine->running());
    co_return answer;
}

// Prefixed, so a line that a library writes to standard output is told apart.
void answer(const QJsonObject &reply)
{
    // Compact JSON escapes line breaks inside strings, so one answer is exactly one line.
    std::printf("PEER %s\n", QJsonDocument(reply).toJson(QJsonDocument::Compact).constData());
    // Standard output to a pipe is buffered in blocks. Without the flush the driver could wait for
    // an answer that is still in the buffer.
    std::fflush(stdout);
}

// Commands run one after the other, each answered when it ends.
class CommandReader : public QObject
{
public:
    CommandReader() : m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readInput(); });
    }

private:
    // Reads once per activation, so it takes what is there and does not block for more; the
    // notifier fires again if bytes remain. A command counts only once its newline has arrived.
    void readInput()
    {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // Zero is the end of input, a negative value an error. The notifier must be switched off,
        // since a closed input stays readable and would fire without end. Commands already queued
        // still run.
        if (got <= 0) {
            // The driver is gone: nothing more will come.
            m_notifier.setEnabled(false);
            return;
        }
        m_buffer.append(chunk, got);
        qsizetype end = 0;
        // If a chunk ends in the middle of a command, the complete lines are queued and the rest
        // waits in m_buffer for the next read. Blank lines are dropped and get no answer.
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end).trimmed();
            m_buffer.remove(0, end + 1);
            if (!line.isEmpty())
                m_queue.append(line);
        }
        pump();
    }

    // Called after each read and after each finished command. A call while a command runs does
    // nothing, because the end of that command calls it again.
    void pump()
    {
        if (m_busy || m_queue.isEmpty())
            return;
        // Set before the start, because a command that never suspends ends inside detachTask and
        // clears the flag there. Setting it afterwards would leave the queue stuck.
        m_busy = true;
        detail::detachTask(runOne(this, m_queue.takeFirst()), "peer command");
    }

    // Takes the line by value, since the queue entry is gone by the time the coroutine resumes.
    static QCoro::Task<void> runOne(CommandReader *reader, QByteArray line)
    {
        QJsonParseError error{};
        const QJsonDocument parsed = QJsonDocument::fromJson(line, &error);
        QJsonObject reply;
        try {
            // Malformed JSON gives a null document, so it ends here too. The check sits inside the
            // try so that a bad line still gets its answer and the answers stay in step with the
            // commands.
            if (!parsed.isObject())
                throw std::runtime_error("not a JSON object");
            auto executing = execute(parsed.object());
            reply = co_await std::move(executing);
            reply.insert(QStringLiteral("ok"), true);
        } catch (const std::exception &e) {
            // Builds a new object, so an error answer holds no fields of a half-made reply.
            reply = QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QString::fromUtf8(e.what())}};
        }
        answer(reply);
        reader->m_busy = false;
        // Goes through the event loop instead of calling pump directly, so a long run of commands
        // that never suspend does not nest ever deeper. If new input starts a command first, this
        // call finds m_busy set and returns. With reader as context, the call is dropped when the
        // reader is destroyed.
        QTimer::singleShot(0, reader, [reader] { reader->pump(); });
    }

    QSocketNotifier m_notifier;
    // Bytes after the last newline seen, the start of a command still to be completed.
    QByteArray m_buffer;
    QList<QByteArray> m_queue;
    // True from the start of a command until its answer is written; this alone keeps commands from
    // overlapping.
    bool m_busy = false;
};

// Ignores the dialog's arguments and returns a filled optional, even when the name is empty.
QCoro::Task<std::optional<QString>> answerName(QObject *, QString, QString)
{
    co_return nextGroupName();
}

QCoro::Task<bool> confirmDelete(QObject *, QString)
{
    co_return true;
}

QCoro::Task<bool> confirmMemberRemoval(QObject *, QString, QString)
{
    co_return true;
}

} // namespace
} // namespace zv

// Both overrides are registered before runHost, so they are in place when start-up begins.
int main(int argc, char *argv[])
{
    // No index maintainer, so no automatic sync: only the commands run passes, and their
    // outcomes are theirs alone.
    zv::addStartUpOverride(zv::searchIndexMaintainerProvider.overrideWithValue(std::monostate{}));
    zv::addStartUpOverride(zv::mediaGroupDialogsProvider.overrideWithValue(
        zv::MediaGroupDialogs{&zv::answerName, &zv::confirmDelete, &zv::confirmMemberRemoval}));
    return zv::host::runHost(argc, argv, [](QQuickView &window) {
        // The reader is created only when the host hands over its window, so no input is read
        // before that. The window owns it and deletes it.
        auto *reader = new zv::CommandReader;
        reader->setParent(&window);
    });
}
