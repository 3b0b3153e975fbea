#include "features/live/live_neighbour_hooks.h"

#include "core/navigation/navigator.h"
#include "core/reactive/ref.h"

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

} // namespace zv
