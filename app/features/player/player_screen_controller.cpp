#include "features/player/player_screen_controller.h"

#include "core/navigation/navigator.h"
#include "features/player/player_launch.h"

#include <QGuiApplication>

namespace zv {

PlayerScreenController::PlayerScreenController(QObject *parent) : ContainerBoundController(parent)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &PlayerScreenController::onApplicationStateChanged);
}

PlayerScreenController::~PlayerScreenController()
{
    if (m_session)
        m_session->dispose();
}

void PlayerScreenController::setLaunch(PlayerLaunch *launch)
{
    if (m_launch == launch)
        return;
    m_launch = launch;
    Q_EMIT launchChanged();
    startWhenReady();
}

void PlayerScreenController::setPage(QQuickItem *page)
{
    if (m_pageItem == page)
        return;
    m_pageItem = page;
    Q_EMIT pageChanged();
    startWhenReady();
}

void PlayerScreenController::onAttached(ProviderContainer &container)
{
    m_container = &container;
    startWhenReady();
}

void PlayerScreenController::startWhenReady()
{
    if (m_session || !m_container || !m_launch)
        return;
    m_session = std::make_unique<PlayerSession>(*m_container, m_launch->args(), *this);
    connect(m_session.get(), &PlayerSession::changed, this, &PlayerScreenController::stateChanged);
    // The view gives the route its item only after making the page, so the route may not be
    // known yet; it is looked up again whenever some route gets its item.
    if (!resolveRoute()) {
        if (Navigator *navigator = Navigator::rootNavigator())
            m_routeLookup = connect(navigator, &Navigator::routeItemsChanged, this, [this] {
                if (resolveRoute())
                    disconnect(m_routeLookup);
            });
    }
    m_session->start();
    Q_EMIT engineChanged();
    Q_EMIT stateChanged();
}

bool PlayerScreenController::resolveRoute()
{
    if (m_route)
        return true;
    m_route = route();
    if (!m_route || !m_session)
        return false;
    connect(m_route, &NavRoute::closing, m_session.get(), &PlayerSession::routeClosing);
    return true;
}

NavRoute *PlayerScreenController::route() const
{
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator || !m_pageItem)
        return nullptr;
    return navigator->routeOf(m_pageItem);
}

PlayerEngine *PlayerScreenController::engine() const
{
    return m_session ? m_session->engine() : nullptr;
}

QString PlayerScreenController::title() const
{
    return m_session ? m_session->playable().shownTitle() : QString();
}

bool PlayerScreenController::hasError() const
{
    return m_session && m_session->error();
}

QString PlayerScreenController::errorCode() const
{
    return hasError() ? m_session->error()->code() : QString();
}

QString PlayerScreenController::errorMessage() const
{
    return hasError() ? m_session->error()->message() : QString();
}

void PlayerScreenController::back()
{
    if (!m_session)
        return;
    auto leaving = m_session->exit();
    Q_UNUSED(leaving)
}

void PlayerScreenController::retry()
{
    if (!m_session)
        return;
    auto retrying = m_session->retryOpen();
    Q_UNUSED(retrying)
}

bool PlayerScreenController::routeIsCurrent() const
{
    const NavRoute *own = m_route ? m_route.data() : route();
    return own && own->isCurrent();
}

void PlayerScreenController::popWith(std::optional<Playable> result)
{
    NavRoute *own = m_route ? m_route.data() : route();
    Navigator *navigator = own ? own->navigator() : Navigator::rootNavigator();
    if (!navigator)
        return;
    if (own && !own->isCurrent())
        return; // something was pushed over the player; its own close ends it
    navigator->popWith(playerResultToVariant(result));
}

void PlayerScreenController::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (!m_session)
        return;
    switch (state) {
    case Qt::ApplicationActive:
        m_session->didChangeAppLifecycleState(AppLifecycle::resumed);
        break;
    case Qt::ApplicationInactive:
        m_session->didChangeAppLifecycleState(AppLifecycle::inactive);
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        m_session->didChangeAppLifecycleState(AppLifecycle::paused);
        break;
    }
}

} // namespace zv
