#include "features/live/live_neighbour_hooks.h"

#include "core/navigation/navigator.h"
#include "core/reactive/ref.h"
#include "data/repositories/favourites_repository.h"
#include "features/parental/adult_filter.h"
#include "state/state_spine.h"

#include <QLoggingCategory>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcLiveNeighbours, "zv.live.neighbours")

const QUrl kLiveNotAvailablePageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/LiveNotAvailablePage.qml"));

void showLiveNotAvailablePage(QObject *context, QString titleKey)
{
    auto opening = openLiveNotAvailablePage(context, std::move(titleKey));
    Q_UNUSED(opening)
}

} // namespace

QCoro::Task<void> openLiveNotAvailablePage(QObject *context, QString titleKey)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcLiveNeighbours) << "no root navigator to show" << titleKey << "on";
        co_return;
    }
    NavRoute *route = navigator->push(QVariant(kLiveNotAvailablePageUrl), {{QStringLiteral("titleKey"), titleKey}});
    auto ending = route->ended();
    co_await std::move(ending);
}

QCoro::Task<void> openLiveGuideScreen(QObject *context)
{
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("guide"));
    co_await std::move(opening);
}

QCoro::Task<void> openCatchupScreen(QObject *context, LiveChannel channel)
{
    Q_UNUSED(channel)
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("catch_up_tv"));
    co_await std::move(opening);
}

QCoro::Task<void> openRemindersPage(QObject *context)
{
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("reminders"));
    co_await std::move(opening);
}

QCoro::Task<void> openHiddenGroupsSettings(QObject *context)
{
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("manage_hidden_groups"));
    co_await std::move(opening);
}

QCoro::Task<void> openFavouritesReorder(QObject *context)
{
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("favourites"));
    co_await std::move(opening);
}

QCoro::Task<void> openRecordingsPage(QObject *context)
{
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("recordings"));
    co_await std::move(opening);
}

QCoro::Task<void> openGuideSourcesPage(QObject *context, QString playlistId)
{
    Q_UNUSED(playlistId)
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("epg_guide"));
    co_await std::move(opening);
}

QCoro::Task<void> openChannelEpgScreen(QObject *context, LiveChannel channel)
{
    Q_UNUSED(channel)
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("view_channel_epg"));
    co_await std::move(opening);
}

void showChannelContextMenu(QObject *context, LiveChannel channel)
{
    Q_UNUSED(channel)
    showLiveNotAvailablePage(context, QStringLiteral("not_available_yet"));
}

void showLiveCategoryContextMenu(QObject *context, Category category)
{
    Q_UNUSED(category)
    showLiveNotAvailablePage(context, QStringLiteral("not_available_yet"));
}

void showPlaylistEditDialog(QObject *context, QString playlistId)
{
    Q_UNUSED(playlistId)
    showLiveNotAvailablePage(context, QStringLiteral("not_available_yet"));
}

const AsyncProvider<QList<LiveChannel>> favouriteChannelsProvider =
    AsyncProvider<QList<LiveChannel>>([](Ref) -> QCoro::Task<QList<LiveChannel>> { co_return QList<LiveChannel>{}; })
        .named("favouriteChannelsProvider");

const AsyncProvider<QList<LiveChannel>> sharedWithMeChannelsProvider =
    AsyncProvider<QList<LiveChannel>>([](Ref) -> QCoro::Task<QList<LiveChannel>> { co_return QList<LiveChannel>{}; })
        .named("sharedWithMeChannelsProvider");

const AsyncProvider<QList<LiveChannel>> sharedByMeChannelsProvider =
    AsyncProvider<QList<LiveChannel>>([](Ref) -> QCoro::Task<QList<LiveChannel>> { co_return QList<LiveChannel>{}; })
        .named("sharedByMeChannelsProvider");

const Provider<int> unseenSharedChannelsProvider = Provider<int>([](Ref &) { return 0; }).named("unseenSharedChannelsProvider");

const Family<QString, AsyncProvider<QList<LiveChannel>>> liveSearchProvider =
    Family<QString, AsyncProvider<QList<LiveChannel>>>([](Ref, QString) -> QCoro::Task<QList<LiveChannel>> {
        co_return QList<LiveChannel>{};
    })
        .autoDispose()
        .named("liveSearchProvider");

std::optional<int> catalogueLiveCount(ProviderContainer &container, const QString &selectionId)
{
    Q_UNUSED(container)
    Q_UNUSED(selectionId)
    return std::nullopt;
}

const Family<QString, StreamProvider<QList<Favourite>>> favouriteRowsProvider =
    Family<QString, StreamProvider<QList<Favourite>>>([](Ref &ref, const QString &contentType, StreamSink<QList<Favourite>> sink) {
        const AsyncValue<QList<Playlist>> playlists = ref.watch(playlistsProvider);
        if (!playlists.valueOrNull())
            return; // stays loading: a row of an unknown playlist must not count meanwhile
        QSet<QString> known;
        for (const Playlist &p : *playlists.valueOrNull())
            known.insert(p.id);
        const bool adultVisible = ref.watch(adultVisibilityProvider) == AdultVisibility::visible;
        const auto repo = ref.watch(favouritesRepositoryProvider);
        auto subscription = std::make_shared<Subscription>(repo->watch(contentType).subscribe(
            [sink, known, adultVisible](const QList<Favourite> &rows) {
                QList<Favourite> kept;
                kept.reserve(rows.size());
                for (const Favourite &row : rows) {
                    if (known.contains(row.playlistId) && (adultVisible || !row.isAdult))
                        kept.append(row);
                }
                sink.add(kept);
            },
            [sink](std::exception_ptr error) { sink.addError(error); }));
        ref.onDispose([subscription] { subscription->reset(); });
    }).named("favouriteRowsProvider");

const Provider<int> recordingsCountProvider = Provider<int>([](Ref &) { return 0; }).named("recordingsCountProvider");

QCoro::Task<void> openManageMediaGroups(QObject *context, QString contentType)
{
    Q_UNUSED(contentType)
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("edit_groups"));
    co_await std::move(opening);
}

} // namespace zv
