#include "features/sync/remote_presence.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "core/reactive/view_ref.h"
#include "core/text/title_match.h"
#include "core/theme/zelvo_colors.h"
#include "data/line_id.h"
#include "data/repositories/playlist_repository.h"
#include "state/caller_alive.h"
#include "state/maker_service.h"
#include "state/parental/adult_filter.h"
#include "state/playlist_health.h"
#include "state/playlist_style.h"
#include "state/state_spine.h"
#include "widgets/popup_stage.h"

#include <QLoggingCategory>

#include <algorithm>
#include <map>

Q_LOGGING_CATEGORY(lcRemotePresence, "zv.sync.presence")

namespace zv {

namespace {

const QUrl kTakeOverDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/TakeOverLineDialog.qml"));

// How long a presence read waits for the active playlist's account before it counts the line
// as a one-stream line.
constexpr std::chrono::seconds kAccountWait{3};

QString trimmedText(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

QList<RemotePresence> currentPresences(ProviderContainer &ref)
{
    return ref.read(remotePresenceProvider).valueOr({});
}

LocalLineKeys currentLineKeys(ProviderContainer &ref)
{
    return ref.read(localLineKeysProvider).valueOr({});
}

QList<RemotePresence> holdersAmong(const QList<RemotePresence> &presences, const LocalLineKeys &keys, const QString &playlistId)
{
    if (presences.isEmpty() || playlistId.trimmed().isEmpty())
        return {};
    const std::optional<QString> key = lineKeyOfPlaylist(keys, playlistId);
    if (!key)
        return {};
    QList<RemotePresence> holders;
    for (const RemotePresence &presence : presences)
        if (presence.lineKey == *key)
            holders.append(presence);
    return holders;
}

QCoro::Task<std::optional<QString>> lineKeyOfRow(std::shared_ptr<PlaylistRepository> playlists, Playlist playlist)
{
    auto resolving = playlists->resolveXtreamConfig(playlist);
    const std::optional<XtreamConfig> config = co_await std::move(resolving);
    QString address;
    QString user;
    if (config) {
        address = !config->base.trimmed().isEmpty() ? config->base : playlist.serverUrl.value_or(QString());
        user = config->username;
    } else {
        auto reading = playlists->getCreds(playlist.id);
        const std::optional<XtreamCreds> creds = co_await std::move(reading);
        address = creds && !trimmedText(creds->m3uUrl).isEmpty() ? *creds->m3uUrl : playlist.serverUrl.value_or(QString());
    }
    const std::optional<LineId> line = lineIdFor(address, user);
    if (!line || line->key.isEmpty())
        co_return std::nullopt;
    co_return line->key;
}

QCoro::Task<LocalLineKeys> buildLocalLineKeys(Ref ref)
{
    auto listing = ref.watch(playlistsProvider.future());
    const QList<Playlist> playlists = co_await std::move(listing);
    const std::shared_ptr<PlaylistRepository> repository = ref.watch(playlistRepositoryProvider);
    LocalLineKeys keys;
    for (const Playlist &playlist : playlists) {
        try {
            auto keying = lineKeyOfRow(repository, playlist);
            const std::optional<QString> key = co_await std::move(keying);
            if (key)
                keys.append(LocalLineKey{playlist.id, *key});
        } catch (...) {
            // A playlist whose key cannot be had is left out; the others still count.
        }
    }
    co_return keys;
}

// The active playlist's connection limit, when the panel tells one.
QCoro::Task<int> activeLineLimit(Ref ref, Clock &clock)
{
    try {
        auto reading = ref.read(activePlaylistAccountProvider.future(), kAccountWait, clock);
        const std::optional<XtreamAccount> account = co_await std::move(reading);
        const std::optional<qint64> most = account ? account->maxConnections() : std::nullopt;
        if (most && *most > 0)
            co_return int(std::min<qint64>(*most, 1'000));
    } catch (...) {
    }
    co_return 1;
}

// One read of the presence list. The first read of a build watches the line keys, so a change
// of playlists starts the stream anew.
QCoro::Task<QList<RemotePresence>> readPresences(Ref ref, bool firstRead)
{
    const std::shared_ptr<ZelvonetRepository> service = ref.read(zelvonetRepositoryProvider);
    auto listing = service->deviceLinkList();
    const QList<LinkedDevice> devices = co_await std::move(listing);
    if (!ref.isCurrent())
        co_return {};
    std::optional<LocalLineKeys> keys;
    if (firstRead) {
        auto keying = ref.watch(localLineKeysProvider.future());
        keys = co_await std::move(keying);
    } else {
        auto keying = ref.read(localLineKeysProvider.future());
        keys = co_await std::move(keying);
    }
    if (devices.isEmpty() || keys->isEmpty() || !ref.isCurrent())
        co_return {};

    const QList<Playlist> playlists = ref.read(playlistsProvider).valueOr({});
    QString activeId;
    for (const Playlist &playlist : playlists)
        if (playlist.isActive) {
            activeId = playlist.id;
            break;
        }
    std::optional<int> activeLimit;
    // Asked only when a device is on the active playlist's line.
    const std::optional<QString> activeKey = activeId.isEmpty() ? std::nullopt : lineKeyOfPlaylist(*keys, activeId);
    if (activeKey) {
        bool onActiveLine = false;
        for (const LinkedDevice &device : devices)
            onActiveLine = onActiveLine || device.lineKey == activeKey || device.recordingLineKey == activeKey;
        if (onActiveLine) {
            auto asking = activeLineLimit(ref, *ref.read(makerServiceClockProvider));
            activeLimit = co_await std::move(asking);
            if (!ref.isCurrent())
                co_return {};
        }
    }

    const QList<RemoteHistoryRow> history = ref.read(crossDeviceHistoryProvider).valueOr({});
    PresenceLookups lookups;
    lookups.colourIndex = [ref](const QString &id) { return ref.read(playlistColourIndexProvider(id)); };
    lookups.icon = [ref](const QString &id) { return ref.read(playlistIconProvider(id)); };
    lookups.lineLimit = [activeId, activeLimit](const QString &id) {
        return !activeId.isEmpty() && id == activeId ? activeLimit.value_or(1) : 1;
    };
    co_return presencesFrom(devices, *keys, history, lookups);
}

QCoro::Task<void> pollPresences(Ref ref, StreamSink<QList<RemotePresence>> sink)
{
    Clock *clock = nullptr;
    try {
        clock = ref.read(makerServiceClockProvider);
    } catch (...) {
        co_return;
    }
    for (bool first = true; sink.isCurrent(); first = false) {
        QList<RemotePresence> presences;
        try {
            auto reading = readPresences(ref, first);
            presences = co_await std::move(reading);
        } catch (...) {
            qCDebug(lcRemotePresence) << "presence read failed:" << describeError(std::current_exception());
        }
        if (!sink.isCurrent())
            co_return;
        sink.add(presences);
        auto waiting = clock->sleep(kPresencePollEvery);
        co_await std::move(waiting);
    }
}

} // namespace

std::optional<QString> lineKeyOfPlaylist(const LocalLineKeys &keys, const QString &playlistId)
{
    const QString id = playlistId.trimmed();
    for (const LocalLineKey &entry : keys)
        if (entry.playlistId.trimmed() == id)
            return entry.lineKey;
    return std::nullopt;
}

const AsyncProvider<LocalLineKeys> localLineKeysProvider =
    AsyncProvider<LocalLineKeys>([](Ref ref) { return buildLocalLineKeys(std::move(ref)); })
        .autoDispose()
        .named("localLineKeysProvider");

const AsyncProvider<QList<RemotePresence>> remotePresenceProvider =
    StreamProvider<QList<RemotePresence>>([](Ref &ref, StreamSink<QList<RemotePresence>> sink) {
        detail::detachTask(pollPresences(ref, std::move(sink)), "presence poll");
    })
        .autoDispose()
        .named("remotePresenceProvider");

QColor presenceColour(int colourIndex)
{
    const int size = int(playlistPalette.size());
    return QColor::fromRgba(playlistPalette.at(std::size_t(((colourIndex % size) + size) % size)));
}

QList<RemotePresence> presencesFrom(const QList<LinkedDevice> &devices, const LocalLineKeys &keys,
                                    const QList<RemoteHistoryRow> &history, const PresenceLookups &lookups)
{
    // Lines in the order their first presence came.
    QStringList lineOrder;
    QHash<QString, QList<RemotePresence>> byLine;
    for (const LinkedDevice &device : devices) {
        if (!device.live || trimmedText(device.lineScope) == LineId::urlScope)
            continue;
        const QString recordingTitle = trimmedText(device.nowRecording);
        const QString watchingTitle = trimmedText(device.nowWatching);
        const bool recording = !recordingTitle.isEmpty();
        const QString title = recording ? recordingTitle : watchingTitle;
        if (title.isEmpty())
            continue;
        const QString lineKey = recording && device.recordingLineKey ? *device.recordingLineKey : device.lineKey.value_or(QString());
        if (lineKey.isEmpty())
            continue;
        const auto local = std::find_if(keys.cbegin(), keys.cend(), [&](const LocalLineKey &k) { return k.lineKey == lineKey; });
        if (local == keys.cend())
            continue;

        RemotePresence presence;
        presence.deviceName = device.name;
        presence.title = title;
        presence.playlistId = local->playlistId;
        presence.lineKey = lineKey;
        presence.recording = recording;
        bool historyAdult = false;
        for (const RemoteHistoryRow &row : history) {
            if (row.contentType == QLatin1String("channel") && row.playlistId == local->playlistId && row.title.trimmed() == title) {
                presence.channelId = row.contentId;
                historyAdult = row.isAdult;
                break;
            }
        }
        presence.colour = presenceColour(lookups.colourIndex ? lookups.colourIndex(local->playlistId) : 0);
        presence.icon = lookups.icon ? lookups.icon(local->playlistId) : std::nullopt;
        presence.adult = historyAdult || isAdultTitleStrict(title);
        if (!byLine.contains(lineKey))
            lineOrder.append(lineKey);
        byLine[lineKey].append(presence);
    }

    QList<RemotePresence> kept;
    for (const QString &line : std::as_const(lineOrder)) {
        const QList<RemotePresence> &group = byLine[line];
        const int limit = lookups.lineLimit ? lookups.lineLimit(group.first().playlistId) : 1;
        if (group.size() >= limit)
            kept.append(group);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const RemotePresence &a, const RemotePresence &b) {
        if (a.recording != b.recording)
            return a.recording;
        return a.deviceName < b.deviceName;
    });
    return kept;
}

QList<RemotePresence> remoteHoldersOfLine(ProviderContainer &ref, const QString &playlistId)
{
    return holdersAmong(currentPresences(ref), currentLineKeys(ref), playlistId);
}

std::optional<RemotePresence> roomHoldingLine(const ViewRef &ref, const QString &playlistId)
{
    const QList<RemotePresence> presences = ref.watch(remotePresenceProvider).valueOr({});
    const LocalLineKeys keys = ref.watch(localLineKeysProvider).valueOr({});
    const QList<RemotePresence> holders = holdersAmong(presences, keys, playlistId);
    if (holders.isEmpty())
        return std::nullopt;
    return holders.first();
}

bool lineHeldByAnotherRoom(ProviderContainer &ref, const QString &playlistId)
{
    const QList<RemotePresence> presences = currentPresences(ref);
    if (presences.isEmpty())
        return false;
    const std::optional<QString> key = playlistId.trimmed().isEmpty() ? std::nullopt : lineKeyOfPlaylist(currentLineKeys(ref), playlistId);
    if (!key)
        return true;
    return std::any_of(presences.cbegin(), presences.cend(), [&](const RemotePresence &p) { return p.lineKey == *key; });
}

QList<Playlist> uncontendedPlaylists(ProviderContainer &ref)
{
    const QList<Playlist> playlists = ref.read(playlistsProvider).valueOr({});
    const QList<RemotePresence> presences = currentPresences(ref);
    if (presences.isEmpty())
        return playlists;
    const LocalLineKeys keys = currentLineKeys(ref);
    QList<Playlist> free;
    for (const Playlist &playlist : playlists) {
        const QString key = lineKeyOfPlaylist(keys, playlist.id).value_or(QString());
        if (std::none_of(presences.cbegin(), presences.cend(), [&](const RemotePresence &p) { return p.lineKey == key; }))
            free.append(playlist);
    }
    return free;
}

PendingLineCheck startLineCheck(ProviderContainer &ref, QString playlistId)
{
    const std::shared_ptr<ZelvonetRepository> service = ref.read(zelvonetRepositoryProvider);
    Clock &clock = *ref.read(makerServiceClockProvider);
    // The service is kept alive for as long as its question runs.
    auto asking = [](std::shared_ptr<ZelvonetRepository> service, LineBusyQuery query) -> QCoro::Task<LineBusyAnswer> {
        auto asking = service->lineBusy(std::move(query));
        co_return co_await std::move(asking);
    }(service, LineBusyQuery{playlistId, true, false});
    return PendingLineCheck(std::move(playlistId), std::move(asking), clock);
}

QString takeOverShownTitle(const RemotePresence &holder)
{
    if (holder.recording || holder.channelId)
        return holder.title;
    return displayTitle(holder.title);
}

QString takeOverLineMessage(const QString &deviceName, bool titleHidden, bool recording, const QString &shownTitle)
{
    const QString verb = recording ? QStringLiteral("recording") : QStringLiteral("watching");
    QString message = deviceName + QStringLiteral(" is ") + verb;
    if (!titleHidden && !shownTitle.trimmed().isEmpty())
        message += QLatin1Char(' ') + shownTitle;
    return message + QStringLiteral(" on this playlist.");
}

TakeOverPrompt takeOverPrompt(const RemotePresence &holder, bool titleHidden, const QStringList &alternatives)
{
    TakeOverPrompt prompt;
    prompt.title = holder.recording ? QStringLiteral("Recording in another room") : QStringLiteral("Someone else is watching");
    prompt.message = takeOverLineMessage(holder.deviceName, titleHidden, holder.recording, takeOverShownTitle(holder));
    prompt.hint = holder.recording ? QStringLiteral("Watching it here will stop that recording, and the part not yet written is lost.")
                                   : QStringLiteral("You can take it over — that room will stop.");
    if (!alternatives.isEmpty())
        prompt.freeNow = QStringLiteral("Free right now: ") + alternatives.join(QStringLiteral(", "));
    prompt.icon = holder.icon.value_or(QString());
    prompt.colour = holder.colour;
    prompt.danger = holder.recording;
    return prompt;
}

const Provider<TakeOverConfirmer> takeOverConfirmerProvider =
    Provider<TakeOverConfirmer>([](Ref &) -> TakeOverConfirmer { return {}; }).named("takeOverConfirmerProvider");

const Provider<TakeOverDialog> takeOverDialogProvider =
    Provider<TakeOverDialog>([](Ref &) -> TakeOverDialog { return showTakeOverLineDialog; }).named("takeOverDialogProvider");

QCoro::Task<bool> showTakeOverLineDialog(QObject *context, TakeOverPrompt prompt)
{
    auto asking = askPopup(context, kTakeOverDialogUrl,
                           withRootNavigator({{QStringLiteral("title"), prompt.title},
                                              {QStringLiteral("message"), prompt.message},
                                              {QStringLiteral("hint"), prompt.hint},
                                              {QStringLiteral("freeNow"), prompt.freeNow},
                                              {QStringLiteral("icon"), prompt.icon},
                                              {QStringLiteral("iconColour"), prompt.colour},
                                              {QStringLiteral("danger"), prompt.danger}}));
    const bool takeOver = co_await std::move(asking);
    co_return takeOver;
}

QCoro::Task<bool> confirmTakeOverLine(QObject *context, ProviderContainer &ref, QString playlistId,
                                      std::optional<PendingLineCheck> check)
{
    if (const TakeOverConfirmer confirm = ref.read(takeOverConfirmerProvider)) {
        auto asking = confirm(std::move(playlistId), std::move(check));
        co_return co_await std::move(asking);
    }
    const CallerAlive alive(context, ref);

    std::optional<RemotePresence> holder;
    if (const QList<RemotePresence> holders = remoteHoldersOfLine(ref, playlistId); !holders.isEmpty()) {
        holder = holders.first();
    } else {
        if (!check || !check->isFor(playlistId))
            check.emplace(startLineCheck(ref, playlistId));
        auto answering = check->answer();
        const std::optional<LineBusyAnswer> answer = co_await std::move(answering);
        if (!answer || !answer->busy)
            co_return true;
        if (!alive)
            co_return false;
        RemotePresence fromAnswer;
        fromAnswer.deviceName = answer->watcher.isEmpty() ? QStringLiteral("Another device") : answer->watcher;
        fromAnswer.title = answer->recording;
        fromAnswer.playlistId = playlistId.trimmed();
        fromAnswer.colour = ZelvoColors::accent();
        fromAnswer.recording = !answer->recording.isEmpty();
        holder = fromAnswer;
    }

    const bool titleHidden = (holder->adult || isAdultTitleStrict(holder->title))
                          && ref.read(adultVisibilityProvider) == AdultVisibility::hidden;
    QStringList alternatives;
    for (const Playlist &playlist : uncontendedPlaylists(ref)) {
        if (alternatives.size() == kTakeOverAlternatives)
            break;
        if (playlist.id.trimmed() != playlistId.trimmed())
            alternatives.append(playlist.name);
    }
    const TakeOverDialog ask = ref.read(takeOverDialogProvider);
    auto asking = ask(context, takeOverPrompt(*holder, titleHidden, alternatives));
    const bool takeOver = co_await std::move(asking);
    co_return takeOver && alive;
}

} // namespace zv
