/*
 * Takes the player into multi-view and back again. The controller checks that a live channel with
 * others to zap to is playing, asks first when the line allows one stream, suspends the session
 * and then waits for the pushed screen to be popped. Afterwards it ends the suspension, waits for
 * the panes to release their engines and has the session open its channel again. The session's
 * multi-view flag spans the time from the suspension to the screen's end and also refuses a second
 * entry. The dialog and the screen are reached through a provider.
 */
#include "features/player/player_multi_view.h"

#include "core/async/life_guard.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "features/player/multi_view_screen.h"
#include "features/player/player_log.h"
#include "features/player/player_screen_controller.h"
#include "state/playlist_health.h"
#include "widgets/popup_stage.h"

#include <QUrl>
#include <QVariantMap>

#include <stdexcept>

namespace zv {

namespace {

const QUrl kConnectionDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/MultiViewConnectionDialog.qml"));
const QUrl kScreenUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/MultiViewScreen.qml"));

// The language is read at each call, so a text follows a language change made while the player is
// open.
QString multiViewText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

QCoro::Task<bool> askInDialog(QObject *context)
{
    auto asking = askPopup(context, kConnectionDialogUrl, withRootNavigator());
    const bool yes = co_await std::move(asking);
    co_return yes;
}

// Completes when the pushed route has ended, which is what lets onMultiView treat the whole visit
// as one wait. A missing navigator or a refused push throws, and the caller then reopens the
// channel.
QCoro::Task<void> pushScreen(QObject *context, Playable playable, QList<Playable> channels)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator)
        throw std::runtime_error("no navigator for the multi-view screen");
    // The channels travel as a list of variants, a form that QML can read.
    QVariantList rows;
    for (const Playable &channel : channels)
        rows.append(QVariant::fromValue(channel));
    NavRoute *route = navigator->push(QVariant(kScreenUrl),
                                      {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)},
                                       {QStringLiteral("playable"), QVariant::fromValue(playable)},
                                       {QStringLiteral("channels"), rows}});
    if (!route)
        throw std::runtime_error("the multi-view screen could not be pushed");
    auto ending = route->ended();
    co_await std::move(ending);
}

// The panel's max_connections of the active playlist as known now; one when unknown.
qint64 activeLineConnections(ProviderContainer &container)
{
    // Two things can be absent here: the provider's value and the account inside it. An error, a
    // value still loading, no account or no stated limit all give 1, so the viewer is asked rather
    // than a second stream assumed.
    const auto account = container.read(activePlaylistAccountProvider);
    const std::optional<XtreamAccount> *known = account.hasError() ? nullptr : account.valueOrNull();
    if (!known || !*known)
        return 1;
    return (*known)->maxConnections().value_or(1);
}

} // namespace

const Provider<PlayerMultiView> playerMultiViewProvider =
    Provider<PlayerMultiView>([](Ref &) { return PlayerMultiView{&askInDialog, &pushScreen}; })
        .named("playerMultiViewProvider");

// --- the session's side ---------------------------------------------------------------------

QCoro::Task<void> PlayerSession::suspendForMultiView()
{
    // The flag goes up before the engine is told to stop, so the stop already falls within the
    // suspension.
    m_multiViewActive = true;
    qCDebug(lcPlayer) << "PLAYER_SCREEN SUPERVISION SUSPENDED — no reload permitted";
    auto stopping = m_engine->stop();
    co_await stopping;
}

void PlayerSession::endMultiView()
{
    // Lowers the flag and nothing more; opening the stream again is a separate step, since the
    // panes must let go first.
    m_multiViewActive = false;
    qCDebug(lcPlayer) << "PLAYER_SCREEN SUPERVISION RESUMED";
}

QCoro::Task<void> PlayerSession::reopenAfterMultiView()
{
    // A player that is closing must not take up the line again.
    if (!m_mounted || m_exiting)
        co_return;
    // Taken before the wait, so that the code after it can tell whether this session still exists
    // before touching a member.
    const LifeCheck alive = m_life.check();
    // The reopened stream's start is judged afresh; the ladder and a shown error stay.
    m_stallCardClears = false;
    m_sawFirstFrame = false;
    m_playbackBegan = false;
    OpenRequest request;
    request.url = m_playable.url;
    for (auto it = m_playable.headers.cbegin(); it != m_playable.headers.cend(); ++it)
        request.headers.append({it.key(), it.value()});
    request.uaFallback = m_playable.uaFallback;
    request.subtitles = m_playable.subtitles;
    std::optional<PlayerError> failure;
    try {
        auto opening = m_engine->open(request);
        co_await opening;
    } catch (const std::exception &e) {
        // The exception is captured inside the handler because std::current_exception is empty
        // once the handler has been left.
        failure = PlayerError(QStringLiteral("open_failed"), QString::fromUtf8(e.what()), std::current_exception());
    } catch (...) {
        failure = PlayerError(QStringLiteral("open_failed"), QStringLiteral("unknown error"), std::current_exception());
    }
    // A throw is handled as the engine's own error would be, never left to the caller.
    if (failure && alive && m_mounted && !m_exiting)
        onEngineError(failure);
}

// --- the player's entry ---------------------------------------------------------------------

void PlayerScreenController::openMultiView()
{
    // The button's handler cannot wait, so the task is detached and runs on its own.
    detail::detachTask(onMultiView(), "player multi-view");
}

QCoro::Task<void> PlayerScreenController::onMultiView()
{
    PlayerSession *session = m_session.get();
    if (!session || !m_container || session->multiViewActive())
        co_return;
    const LifeCheck alive = m_life.check();
    // Low-memory devices are never met here: this desktop's tier reports no memory size.
    const std::optional<LiveZapContext> &zap = session->zapContext();
    // Fewer than two zap entries leave no other channel to put beside the current one.
    if (session->playable().kind != PlayKind::live || !zap || zap->entries.size() < 2) {
        snack(multiViewText("multiview_live_only"));
        co_return;
    }
    // A copy in this frame keeps both functions usable across all the waits below.
    const PlayerMultiView multiView = m_container->read(playerMultiViewProvider);
    if (activeLineConnections(*m_container) < 2) {
        bool yes = false;
        try {
            // A dialog that throws leaves yes at false and counts as Cancel.
            auto asking = askAsModal(multiView.askOneConnection(this));
            yes = co_await std::move(asking);
        } catch (...) {
        }
        // The viewer may have left the player while the question was open, so consent alone is not
        // enough.
        if (!alive || !yes || !m_session || !m_session->mounted() || m_session->exiting())
            co_return;
    }

    keepControls();
    // The playable and the channel list are copied before the engine stops, so the screen gets
    // them as they were on entry.
    const Playable left = session->playable();
    const QList<Playable> channels = session->zapContext()->entries;
    std::exception_ptr failure;
    try {
        auto stopping = session->suspendForMultiView();
        co_await stopping;
        if (!alive)
            co_return;
        // The session began to close during the stop: the flag is lowered again and no screen is
        // pushed.
        if (!session->mounted() || session->exiting()) {
            session->endMultiView();
            co_return;
        }
        auto showing = multiView.openScreen(this, left, channels);
        co_await showing;
    } catch (...) {
        // C++ forbids co_await inside a handler, so the failure is kept and dealt with after it,
        // where the release and the reopening can be awaited.
        failure = std::current_exception();
    }
    if (!alive || m_session.get() != session)
        co_return;
    session->endMultiView();
    if (failure) {
        // Left stopped, the player would stay blank: it opens its channel again all the same.
        try {
            // Thrown again just to read its message for the log; an exception of another type is
            // passed over in silence.
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            qCWarning(lcPlayer).noquote() << QStringLiteral("MULTIVIEW failed: %1").arg(QString::fromUtf8(e.what()));
        } catch (...) {
        }
    }
    // The panes let go of their streams first, so that the line never carries three.
    auto released = multiViewEnginesReleased();
    co_await released;
    // The wait for the panes is long enough for the player to close or change its session, hence
    // the second check.
    if (!alive || m_session.get() != session)
        co_return;
    auto reopening = session->reopenAfterMultiView();
    co_await reopening;
}

} // namespace zv
