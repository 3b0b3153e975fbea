/*
 * Opens the shared channel page on the root navigator and suspends the caller's coroutine until
 * the page's route ends. The channel, sender and programme travel to QML in one launch object,
 * whose parent changes from the navigator to the route once the push succeeds. Without a
 * navigator, or when the push yields no route, the coroutine completes at once and no page shows.
 */
#include "features/friends/shared_channel_screen.h"

#include "core/navigation/navigator.h"
#include "features/friends/shared_channel_controller.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcSharedChannelScreen, "zv.friends.sharedchannel.screen")

namespace zv {

namespace {

const QUrl kSharedChannelPageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/SharedChannelScreen.qml"));

} // namespace

QCoro::Task<void> openSharedChannelScreen(QObject *context, LiveChannel channel, std::optional<QString> sharedBy,
                                          std::optional<SharedProgramme> programme)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcSharedChannelScreen) << "no root navigator to open a shared channel on";
        co_return;
    }
    // Parented from the start, so QML never takes it for its own; the route owns it once pushed.
    auto *launch = new SharedChannelLaunch(std::move(channel), std::move(sharedBy), std::move(programme), navigator);
    NavRoute *route = navigator->push(QVariant(kSharedChannelPageUrl),
                                      {{QStringLiteral("launch"), QVariant::fromValue<QObject *>(launch)},
                                       {QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)}});
    // Without a route to take it over, the launch object would stay a child of the navigator for
    // as long as that lives, so it is deleted here.
    if (!route) {
        delete launch;
        co_return;
    }
    launch->setParent(route);
    auto ending = route->ended();
    co_await std::move(ending);
}

} // namespace zv
