#include "features/onboarding/onboarding_routes.h"

#include "core/navigation/navigator.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcAddPlaylistPage, "zv.onboarding.page")

const QUrl kAddPlaylistScreenUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/AddPlaylistScreen.qml"));

// Lives on the route: the form's done and back pop the page while it is on top.
class AddPlaylistPageCloser : public QObject
{
    Q_OBJECT
public:
    explicit AddPlaylistPageCloser(NavRoute *route) : QObject(route), m_route(route) {}

public Q_SLOTS:
    void close()
    {
        if (m_route && m_route->isCurrent())
            m_route->navigator()->pop();
    }

private:
    QPointer<NavRoute> m_route;
};

void closeAddPlaylistPageWithItsForm(NavRoute *route)
{
    QQuickItem *form = route->item();
    if (!form)
        return;
    auto *closer = new AddPlaylistPageCloser(route);
    QObject::connect(form, SIGNAL(done()), closer, SLOT(close()));
    QObject::connect(form, SIGNAL(back()), closer, SLOT(close()));
}

} // namespace

QCoro::Task<void> pushAddPlaylistPage(QObject *context, QVariantMap form)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcAddPlaylistPage) << "no root navigator to show the add-playlist page on";
        co_return;
    }
    form.insert(QStringLiteral("isFromShell"), true);
    form.insert(QStringLiteral("showBack"), true);
    NavRoute *route = navigator->push(QVariant(kAddPlaylistScreenUrl), form);
    if (route->item())
        closeAddPlaylistPageWithItsForm(route);
    else
        QObject::connect(route, &NavRoute::itemChanged, route, [route] { closeAddPlaylistPageWithItsForm(route); },
                         Qt::SingleShotConnection);
    auto ending = route->ended();
    co_await std::move(ending);
}

} // namespace zv

#include "add_playlist_page.moc"
