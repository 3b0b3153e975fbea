#include "features/root/diag_auto_play.h"

#include "core/async/clock.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/shell/desktop_exit.h"
#include "features/player/player_routes.h"
#include "player/pb_format.h"
#include "player/playback_diag.h"

#include <QQuickWindow>

#include <algorithm>

namespace zv {

namespace {

bool g_started = false;

DiagAutoPlayController::Opener &opener()
{
    static DiagAutoPlayController::Opener o;
    return o;
}

std::function<void()> &quitter()
{
    static std::function<void()> q;
    return q;
}

std::chrono::seconds secondsFrom(const QProcessEnvironment &env, const char *name, int fallback, int low, int high)
{
    bool ok = false;
    const int n = env.value(QString::fromLatin1(name)).trimmed().toInt(&ok);
    return std::chrono::seconds(ok ? std::clamp(n, low, high) : fallback);
}

QCoro::Task<void> runThenQuit(Clock *clock, std::chrono::seconds runFor)
{
    co_await clock->sleep(runFor);
    PlaybackDiag::out(QString::fromUtf8("PBDIAG autoplay: %1s up — quitting").arg(runFor.count()));
    if (quitter())
        quitter()();
    else
        exitApp();
}

} // namespace

std::optional<DiagAutoPlayConfig> diagAutoPlayFromEnv(const QProcessEnvironment &env, bool allowed)
{
    if (!allowed)
        return std::nullopt;
    const QString url = env.value(QStringLiteral("ZELVOVIEW_DIAG_PLAY_URL")).trimmed();
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        return std::nullopt;
    return DiagAutoPlayConfig{url, secondsFrom(env, "ZELVOVIEW_DIAG_PLAY_SECONDS", 60, 5, 3600),
                              secondsFrom(env, "ZELVOVIEW_DIAG_PLAY_DELAY", 5, 0, 600)};
}

const std::optional<DiagAutoPlayConfig> &diagAutoPlayEnvConfig()
{
    static const std::optional<DiagAutoPlayConfig> config =
        diagAutoPlayFromEnv(QProcessEnvironment::systemEnvironment(), true);
    return config;
}

Playable diagAutoPlayItem(const QString &url)
{
    Playable item;
    item.url = url;
    item.title = QStringLiteral("Playback diagnostics");
    item.kind = PlayKind::episode;
    return item;
}

bool DiagAutoPlayGate::configured()
{
    return diagAutoPlayEnvConfig().has_value();
}

DiagAutoPlayController::DiagAutoPlayController(QObject *parent) : ContainerBoundController(parent), m_config(diagAutoPlayEnvConfig()) {}

DiagAutoPlayController::~DiagAutoPlayController() = default;

void DiagAutoPlayController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
    if (m_waiting)
        watchFrames();
}

void DiagAutoPlayController::setOpenerForTests(Opener o)
{
    opener() = std::move(o);
}

void DiagAutoPlayController::setQuitForTests(std::function<void()> quit)
{
    quitter() = std::move(quit);
}

void DiagAutoPlayController::resetForTests()
{
    g_started = false;
}

bool DiagAutoPlayController::started()
{
    return g_started;
}

void DiagAutoPlayController::onAttached(ProviderContainer &)
{
    if (!m_config || g_started || m_waiting)
        return;
    m_waiting = true;
    watchFrames();
}

void DiagAutoPlayController::watchFrames()
{
    disconnect(m_windowWatch);
    disconnect(m_frameWatch);
    if (!m_view)
        return;
    m_windowWatch = connect(m_view, &QQuickItem::windowChanged, this, [this] { watchFrames(); });
    if (QQuickWindow *window = m_view->window())
        m_frameWatch = connect(window, &QQuickWindow::frameSwapped, this, &DiagAutoPlayController::afterFirstFrame,
                               Qt::QueuedConnection);
}

void DiagAutoPlayController::afterFirstFrame()
{
    if (!m_waiting || !m_config)
        return;
    m_waiting = false;
    disconnect(m_windowWatch);
    disconnect(m_frameWatch);
    Clock *clock = m_clock ? m_clock : &systemClock();
    detail::detachTask(waitThenGo(QPointer<DiagAutoPlayController>(this), clock, m_config->delay), "diagnostics autoplay");
}

QCoro::Task<void> DiagAutoPlayController::waitThenGo(QPointer<DiagAutoPlayController> self, Clock *clock,
                                                      std::chrono::seconds delay)
{
    co_await clock->sleep(delay);
    // The delay is not cancelled when the wrapper goes; the open then does not happen.
    if (self)
        self->go();
}

void DiagAutoPlayController::go()
{
    if (g_started || !m_config || !m_view || !container())
        return;
    g_started = true;
    const DiagAutoPlayConfig config = *m_config;
    PlaybackDiag::out(QString::fromUtf8("PBDIAG autoplay: opening host=%1 container=%2 for %3s")
                          .arg(pbHost(config.url), pbContainer(config.url))
                          .arg(config.runFor.count()));
    Playable item = diagAutoPlayItem(config.url);
    if (opener())
        detail::detachTask(opener()(m_view, *container(), std::move(item)), "diagnostics autoplay");
    else
        detail::detachTask(openPlayer(m_view, *container(), std::move(item)), "diagnostics autoplay");
    Clock *clock = m_clock ? m_clock : &systemClock();
    detail::detachTask(runThenQuit(clock, config.runFor), "diagnostics autoplay");
}

} // namespace zv
