/*
 * Carries out the opening and the removal of a continue-watching entry. Opening refreshes the
 * other devices' history, takes a fresher copy of the entry if there is one, checks its playlist
 * and then goes to the player or the series page. Removal asks first, deletes the history rows and
 * invalidates continueWatchingProvider so that the list is built again. Both are coroutines that
 * hold `context` and `ref` without owning them, so they check that these still exist before using
 * them after an await. The clock and the question come from providers and can be replaced there.
 */
#include "features/home/continue_actions.h"

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/provider_container.h"
#include "core/text/title_match.h"
#include "features/detail/detail_routes.h"
#include "features/player/player_routes.h"
#include "state/caller_alive.h"
#include "state/content_actions/playable_builders.h"
#include "state/cross_device_history.h"
#include "state/state_spine.h"
#include "widgets/popup_stage.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

#include <chrono>

Q_LOGGING_CATEGORY(lcHomeContinue, "zv.home.continue")

namespace zv {

namespace {

using namespace std::chrono_literals;

// Uses `ref` at once, so a caller coming back from an await has to check `mounted` first.
void continueSnack(QObject *context, ProviderContainer &ref, const QString &text)
{
    ref.read(playerSnackProvider)(context, text, 4s);
}

// Title and body are taken by value because the coroutine suspends while the dialog is open, when
// references to the caller's strings could dangle.
QCoro::Task<bool> askContinueRemoveDialog(QObject *context, QString title, QString body)
{
    QVariantMap properties = withRootNavigator({
        {QStringLiteral("title"), title},
        {QStringLiteral("body"), body},
    });
    auto asking = askPopup(context, QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ContinueRemoveDialog.qml")), std::move(properties));
    co_return co_await std::move(asking);
}

// For the log lines only: "null" keeps an unknown position apart from a real 0.
QString secondsText(const std::optional<qint64> &secs)
{
    return secs ? QString::number(*secs) : QStringLiteral("null");
}

} // namespace

const Provider<Clock *> continueClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("continueClockProvider");

const Provider<ContinueRemoveAsk> continueRemoveAskProvider =
    Provider<ContinueRemoveAsk>([](Ref &) -> ContinueRemoveAsk { return askContinueRemoveDialog; }).named("continueRemoveAskProvider");

// The series is looked at before the film, as in continueRemovalOf(). An entry with neither has an
// empty title.
QString continueTitleOf(const ContinueItem &entry)
{
    if (entry.series)
        return displayTitle(entry.series->name());
    if (entry.movie)
        return displayTitle(entry.movie->name());
    return {};
}

HistoryRemoval continueRemovalOf(const ContinueItem &entry)
{
    // A series gives its id twice, the second time in the last field, which a film leaves at its
    // default. A missing playlist becomes an empty string, and an entry with neither series nor
    // film yields a default removal.
    if (entry.series) {
        const QString id = entry.series->seriesId();
        return HistoryRemoval{QStringLiteral("series"), id, entry.series->playlistId().value_or(QString()), id};
    }
    if (entry.movie)
        return HistoryRemoval{QStringLiteral("movie"), entry.movie->streamId(), entry.movie->playlistId().value_or(QString())};
    return {};
}

QCoro::Task<void> _openContinue(QObject *context, ProviderContainer &ref, ContinueItem entry)
{
    // Has to be made before the first await, while both are known to exist.
    const CallerAlive mounted(context, ref);
    // A position another device published a moment ago should win over the card's.
    auto refreshing = refreshCrossDeviceHistoryNow(ref, *ref.read(continueClockProvider));
    co_await std::move(refreshing);
    if (!mounted)
        co_return;

    // Looked up only after the refresh, so that a position fetched just now can be found.
    if (const std::optional<ContinueItem> fresher = _freshestContinueItem(ref, entry)) {
        qCInfo(lcHomeContinue).noquote() << QStringLiteral("CWFRESH \"%1\" %2s -> %3s from=%4")
                                            .arg(continueTitleOf(entry), secondsText(entry.resumeSecs),
                                                 secondsText(fresher->resumeSecs), fresher->fromDevice.value_or(QStringLiteral("null")));
        // The whole entry is replaced, not just its position. Title, device and playlist are
        // therefore read below this point; read earlier, they could belong to the old copy.
        entry = *fresher;
    }

    const QString title = continueTitleOf(entry);
    const QString device = entry.fromDevice.value_or(QString());
    // Only a known list that lacks the id stops the opening. An entry without a playlist id goes
    // on, and so does one whose playlists have no value yet, as nothing then proves the playlist
    // absent.
    if (entry.playlistId && !entry.playlistId->isEmpty()) {
        const AsyncValue<QList<Playlist>> playlists = ref.read(playlistsProvider);
        if (const QList<Playlist> *known = playlists.valueOrNull()) {
            const bool held = std::any_of(known->cbegin(), known->cend(),
                                          [&](const Playlist &playlist) { return playlist.id == *entry.playlistId; });
            if (!held) {
                // The text stands in English, as the other devices' names do.
                continueSnack(context, ref,
                              fillPlaceholders(QStringLiteral("{title} is on a playlist this device does not have. Add it in "
                                                              "Settings to carry on from {device}."),
                                               {{QStringLiteral("{title}"), title}, {QStringLiteral("{device}"), device}}));
                co_return;
            }
        }
    }

    if (entry.movie) {
        auto building = buildVodPlayable(ref, *entry.movie);
        std::optional<Playable> playable = co_await std::move(building);
        if (!mounted)
            co_return;
        // No playable means the film could not be built: the user is told and the player stays
        // closed.
        if (!playable) {
            continueSnack(context, ref, uiText(QStringLiteral("unable_to_play")));
            co_return;
        }
        // A local film starts where this device's history left it; another device's position
        // is only on the entry.
        const bool remote = entry.fromDevice.has_value();
        // A remote entry at 754 seconds starts the film at 754. A remote one at 0 or without a
        // position, and a local one at any position, keep the start that buildVodPlayable() set.
        const bool override = remote && entry.resumeSecs && *entry.resumeSecs >= 1;
        if (override)
            *playable = playable->copyWith(PlayableChanges{.startAt = std::chrono::seconds(*entry.resumeSecs)});
        // Logged before the player opens, because the playable is moved into openPlayer() and its
        // startAt must be read first.
        qCInfo(lcHomeContinue).noquote()
            << QStringLiteral("CWOPEN \"%1\" movie isRemote=%2 resume=%3s override=%4 from=%5 pid=%6 id=%7 startAt=%8s")
                   .arg(title, remote ? QStringLiteral("true") : QStringLiteral("false"), secondsText(entry.resumeSecs),
                        override ? QStringLiteral("true") : QStringLiteral("false"), entry.fromDevice.value_or(QStringLiteral("null")),
                        entry.movie->playlistId().value_or(QString()), entry.movie->streamId(),
                        QString::number(std::chrono::duration_cast<std::chrono::seconds>(playable->startAt).count()));
        auto opening = openPlayer(context, ref, std::move(*playable));
        co_await std::move(opening);
        co_return;
    }

    if (entry.series) {
        const bool remote = entry.fromDevice.has_value();
        qCInfo(lcHomeContinue).noquote() << QStringLiteral("CWOPEN \"%1\" isRemote=%2 ep=%3 resume=%4s from=%5 pid=%6")
                                            .arg(title, remote ? QStringLiteral("true") : QStringLiteral("false"),
                                                 entry.episodeId.value_or(QStringLiteral("null")), secondsText(entry.resumeSecs),
                                                 entry.fromDevice.value_or(QStringLiteral("null")),
                                                 entry.series->playlistId().value_or(QString()));
        // Only another device's position needs telling: the page finds this device's own.
        SeriesDetailArgs args{*entry.series, std::nullopt, std::nullopt, QString()};
        // For a local entry both fields stay empty. For a remote one they are passed as they are,
        // so either can still be missing.
        if (remote) {
            args.resumeEpisodeId = entry.episodeId;
            args.resumeSeconds = entry.resumeSecs;
        }
        auto opening = openSeriesDetail(context, std::move(args));
        co_await std::move(opening);
    }
}

// The entry is a copy, so the one asked about is the one removed, even if the list changes while
// the dialog is open.
QCoro::Task<void> _removeFromContinue(QObject *context, ProviderContainer &ref, ContinueItem entry)
{
    const CallerAlive mounted(context, ref);
    const QString title = continueTitleOf(entry);
    const ContinueRemoveAsk ask = ref.read(continueRemoveAskProvider);
    auto asking = ask(context, uiText(QStringLiteral("continue_remove_title")),
                      fillPlaceholder(uiText(QStringLiteral("continue_remove_body")), QStringLiteral("{title}"), title));
    const bool confirmed = co_await std::move(asking);
    // A refusal and a vanished caller end alike: nothing has been deleted yet, so nothing needs
    // refreshing.
    if (!confirmed || !mounted)
        co_return;

    // `mounted` also turns false when only the context is gone. The list must still be refreshed
    // if the page closes during the deletion, so the container is watched on its own; `mounted`
    // then decides only about the notice.
    const QPointer<ProviderContainer> owner(&ref);
    auto removing = removeHistoryRows(ref, {continueRemovalOf(entry)});
    try {
        co_await std::move(removing);
    } catch (const std::exception &error) {
        // Caught here so that a failed deletion ends in a notice instead of an exception leaving
        // the coroutine.
        qCWarning(lcHomeContinue) << "removal from continue watching failed:" << error.what();
        // Rows deleted before the failing one are gone all the same.
        if (owner && !owner->isDisposed())
            ref.invalidate(continueWatchingProvider);
        if (mounted)
            continueSnack(context, ref, uiText(QStringLiteral("something_went_wrong")));
        co_return;
    }
    if (!owner || owner->isDisposed())
        co_return;
    // Comes before the notice and does not depend on it: this is what makes the removed entry
    // disappear from lists that watch the provider.
    ref.invalidate(continueWatchingProvider);
    if (mounted)
        continueSnack(context, ref, fillPlaceholder(uiText(QStringLiteral("continue_removed")), QStringLiteral("{title}"), title));
}

} // namespace zv
