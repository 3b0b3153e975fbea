/*
 * Drives a YouTube player inside a web page and publishes its state as signals. Commands go out
 * through the script bridge, which holds them until init has handed over the page and the page has
 * reported ready; messages come back over a channel to the event handler. Navigation requests from
 * the page are decided here too, and may load a video or open a link outside. Closing or
 * destroying the controller lets go of the channel, the bridge and the port, after which messages
 * and updates are dropped.
 */
#include "player/web/web_youtube_player_controller.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/http/public_service_hosts.h"
#include "player/web/js_bridge.h"
#include "player/web/youtube_navigation.h"
#include "player/web/youtube_player_event_handler.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

namespace zv {

Q_LOGGING_CATEGORY(lcWebYoutubePlayer, "zv.youtube.web")

namespace {

// Awaits `task` for nobody, so its failure is logged instead of lost.
template<typename T>
void youtubeDetach(QCoro::Task<T> task, const char *what)
{
    // The task is moved into the coroutine's own frame, so it lives until it finishes although
    // nobody keeps it.
    auto watching = [](QCoro::Task<T> t, const char *w) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception &error) {
            qCDebug(lcWebYoutubePlayer) << w << "failed:" << error.what();
        }
    }(std::move(task), what);
    Q_UNUSED(watching);
}

// Keeps only scheme, host and port, with no closing slash.
QString youtubeOriginText(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

QString youtubeNonce()
{
    QString text;
    // Each 32-bit number is padded to 8 hex digits, so the text is always 32 characters long.
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return text;
}

// Seconds with a fraction part, as the page's seekTo reads them: 12.0, 75.5.
QString youtubeSecondsText(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0.0;
    // Whole numbers get one decimal; from 1e15 up the shortest form is used, as for fractions.
    if (seconds == std::floor(seconds) && std::fabs(seconds) < 1e15)
        return QString::number(seconds, 'f', 1);
    return QString::number(seconds, 'g', QLocale::FloatingPointShortest);
}

double youtubeSecondsOf(const QString &text)
{
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(seconds) ? seconds : 0.0;
}

QCoro::Task<std::optional<QString>> youtubeNoResult()
{
    co_return std::nullopt;
}

} // namespace

std::unique_ptr<WebYoutubePlayerController> WebYoutubePlayerController::fromVideoId(
    const QString &videoId, const YoutubePlayerParams &params, std::unique_ptr<WebPagePort> port, Clock &clock,
    std::optional<double> startSeconds, QString pageText)
{
    std::unique_ptr<WebYoutubePlayerController> controller(
        new WebYoutubePlayerController(videoId, params, std::move(port), clock, std::move(pageText)));
    // The load starts now but waits in the bridge, so it reaches the page only after init() is
    // called and the page is ready.
    youtubeDetach(controller->loadVideoById(videoId, startSeconds), "the first load");
    return controller;
}

// The handler is made before the bridge, because the bridge's constructor asks it for the ready
// wait at once. An id "a-b" gives the player id "youtube_a_b".
WebYoutubePlayerController::WebYoutubePlayerController(const QString &videoId, const YoutubePlayerParams &params,
                                                       std::unique_ptr<WebPagePort> port, Clock &clock, QString pageText)
    : m_initialVideoId(videoId)
    , m_params(params)
    , m_refused(!isAcceptableVideoId(videoId))
    , m_playerId(QStringLiteral("youtube_") + QString(videoId).replace(QLatin1Char('-'), QLatin1Char('_')))
    , m_nonce(youtubeNonce())
    , m_baseUrl(QUrl(youtubeOriginText(PublicServiceHosts::youtubeEmbedOrigin()) + QLatin1Char('/')))
    , m_clock(clock)
    , m_pageText(std::move(pageText))
{
    m_handler = std::make_unique<YoutubePlayerEventHandler>(*this);
    m_port = std::move(port);
    if (m_port) {
        m_port->setNavigationDecider([this](const QUrl &url, WebPagePort::Request kind) { return decideNavigation(url, kind); });
        // A refused id never names a channel: the page would be written with it.
        if (!m_refused) {
            // The handler is fed only while the value is open, so a message after letGo() changes
            // nothing.
            m_port->addChannel(m_playerId, [this](const QString &message) {
                if (m_valueOpen)
                    m_handler->call(message);
            });
            m_channelAdded = true;
        }
    }
    m_bridge = std::make_unique<JsBridge>(
        [this](const QString &script) {
            // letGo() resets the port while the bridge lives on, so both script callbacks test it.
            if (m_port)
                m_port->runScript(script);
        },
        [this](const QString &script) { return m_port ? m_port->runScriptWithResult(script) : youtubeNoResult(); },
        [this] { return m_handler->readyWait(); }, m_clock);
}

WebYoutubePlayerController::~WebYoutubePlayerController()
{
    letGo();
}

QUrl WebYoutubePlayerController::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/YoutubePlayer.qml"));
}

void WebYoutubePlayerController::init()
{
    if (m_initStarted || m_closing)
        return;
    // Set before anything can fail, so init is tried once. After a failure the bridge is never
    // told of init, and commands that need it wait until the controller closes.
    m_initStarted = true;
    if (m_refused || !m_port)
        return;
    QString page = m_pageText;
    if (page.isEmpty()) {
        QFile asset(QStringLiteral(":/web/player.html"));
        if (!asset.open(QIODevice::ReadOnly)) {
            qCWarning(lcWebYoutubePlayer) << "the player page could not be read:" << asset.errorString();
            return;
        }
        page = QString::fromUtf8(asset.readAll());
    }
    if (!m_port->loadHtml(fillPlaceholders(page, placeholderValues()), m_baseUrl)) {
        qCWarning(lcWebYoutubePlayer) << "the player page could not be handed to the web view";
        return;
    }
    // Told only once the page is handed over, since this starts the ready limit of the commands
    // already queued.
    m_bridge->completeInit();
}

QQuickItem *WebYoutubePlayerController::webView() const
{
    QQuickItem *item = m_port ? m_port->item() : nullptr;
    // The port owns it; a view that reads it must never take it over.
    if (item)
        QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return item;
}

// The host is the base URL without its closing slash, and the channel name given here must be the
// one the constructor registered.
QHash<QString, QString> WebYoutubePlayerController::placeholderValues() const
{
    return {
        {QStringLiteral("playerId"), m_playerId},
        {QStringLiteral("pointerEvents"), pointerEventsName(m_params.pointerEvents)},
        {QStringLiteral("playerVars"), m_params.toJson()},
        {QStringLiteral("platform"), QStringLiteral("linux")},
        {QStringLiteral("host"), youtubeOriginText(m_baseUrl)},
        {QStringLiteral("videoStateUpdateInterval"), QStringLiteral("100")},
        {QStringLiteral("apiScript"), PublicServiceHosts::youtubeApiScript().toString(QUrl::FullyEncoded)},
        {QStringLiteral("nonce"), m_nonce},
    };
}

// Goes over the page once, copying the text between matches, so a value that itself contains a
// placeholder is not filled again. With host set to "h", "<<host>>/<<other>>" becomes
// "h/<<other>>": unknown names stay as they are.
QString WebYoutubePlayerController::fillPlaceholders(const QString &page, const QHash<QString, QString> &values)
{
    static const QRegularExpression placeholder(QStringLiteral("<<([a-zA-Z]+)>>"));
    QString filled;
    filled.reserve(page.size());
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(page)) {
        filled += QStringView(page).mid(from, match.capturedStart() - from);
        const auto found = values.constFind(match.captured(1));
        filled += found != values.constEnd() ? *found : match.captured(0);
        from = match.capturedEnd();
    }
    filled += QStringView(page).mid(from);
    return filled;
}

QCoro::Task<void> WebYoutubePlayerController::loadVideoById(QString videoId, std::optional<double> startSeconds)
{
    if (!isAcceptableVideoId(videoId)) {
        qCDebug(lcWebYoutubePlayer) << "a video id that is not a plain id was refused";
        // A refused id shows up as an error in the published value; the task itself ends normally.
        update({.error = YoutubeError::invalidParam});
        co_return;
    }
    // A missing, infinite or NaN start is sent as null, since JSON has no such numbers.
    const QJsonValue start = startSeconds && std::isfinite(*startSeconds) ? QJsonValue(*startSeconds) : QJsonValue(QJsonValue::Null);
    auto running = m_bridge->run(QStringLiteral("loadVideoById"),
                                 JsBridge::Fields{{QStringLiteral("videoId"), videoId},
                                                  {QStringLiteral("startSeconds"), start},
                                                  {QStringLiteral("endSeconds"), QJsonValue(QJsonValue::Null)}});
    co_await std::move(running);
}

QCoro::Task<void> WebYoutubePlayerController::playVideo()
{
    return m_bridge->run(QStringLiteral("playVideo"));
}

QCoro::Task<void> WebYoutubePlayerController::pauseVideo()
{
    return m_bridge->run(QStringLiteral("pauseVideo"));
}

QCoro::Task<void> WebYoutubePlayerController::stopVideo()
{
    return m_bridge->run(QStringLiteral("stopVideo"));
}

QCoro::Task<void> WebYoutubePlayerController::seekTo(double seconds)
{
    // Sent through eval, so it waits for ready but not for init; 75.5 gives "player.seekTo(75.5,
    // true)".
    return m_bridge->eval(QStringLiteral("player.seekTo(%1, true)").arg(youtubeSecondsText(seconds)));
}

QCoro::Task<void> WebYoutubePlayerController::setCaptionsEnabled(bool enabled)
{
    const QString method = enabled ? QStringLiteral("loadModule") : QStringLiteral("unloadModule");
    // The one argument fills both %1 places. Each call has its own try, so a failure on the first
    // module does not skip the second.
    return m_bridge->eval(QStringLiteral("try{player.%1('captions')}catch(e){};try{player.%1('cc')}catch(e){};").arg(method));
}

QCoro::Task<double> WebYoutubePlayerController::currentTime()
{
    // A failed script gives 0, but a closed bridge or a timeout still throws to the caller;
    // duration() does the same.
    auto running = m_bridge->runWithResult(QStringLiteral("getCurrentTime"));
    co_return youtubeSecondsOf(co_await std::move(running));
}

QCoro::Task<double> WebYoutubePlayerController::duration()
{
    auto running = m_bridge->runWithResult(QStringLiteral("getDuration"));
    co_return youtubeSecondsOf(co_await std::move(running));
}

QCoro::Task<VideoData> WebYoutubePlayerController::videoData()
{
    auto running = m_bridge->evalWithResult();
    const QString text = co_await std::move(running);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // A failed script arrives as an empty text, which is no JSON object, so it throws here.
    if (!document.isObject())
        throw YoutubePlayerError("the page's video data is not a JSON object");
    const std::optional<VideoData> data = VideoData::fromMap(document.object().toVariantMap());
    if (!data)
        throw YoutubePlayerError("the page's video data has a field of the wrong type");
    co_return *data;
}

QCoro::Task<void> WebYoutubePlayerController::close()
{
    // A second close returns at once, without waiting for the first to finish.
    if (m_closing)
        co_return;
    m_closing = true;
    // The controller may be deleted while the stop is awaited; this check outlives it and is read
    // before any member is touched again.
    const LifeCheck alive = m_life.check();
    // A page that never reported ready has no player to stop, so it is not waited for.
    if (m_port && m_bridge->isInitCompleted() && m_handler->isReady()) {
        try {
            // Goes straight to the port with its own short limit. A failure or timeout is only
            // logged, and letting go follows either way.
            auto stopping = withTimeout(m_port->runScriptWithResult(QStringLiteral("player.stopVideo();")),
                                        std::chrono::duration_cast<std::chrono::milliseconds>(kStopLimit), m_clock);
            co_await std::move(stopping);
        } catch (const std::exception &error) {
            qCDebug(lcWebYoutubePlayer) << "stopping on close:" << error.what();
        }
        if (!alive)
            co_return;
    }
    letGo();
}

// Runs from close() and again from the destructor, so each step tests that its object is still
// there. The channel is removed while the port exists, and the bridge is closed before the port
// goes, so waiting commands fail instead of running.
void WebYoutubePlayerController::letGo()
{
    m_closing = true;
    if (m_port && m_channelAdded)
        m_port->removeChannel(m_playerId);
    m_channelAdded = false;
    if (m_bridge)
        m_bridge->close();
    m_port.reset();
    if (m_handler)
        m_handler->closeVideoState();
    m_valueOpen = false;
}

bool WebYoutubePlayerController::decideNavigation(const QUrl &url, WebPagePort::Request kind)
{
    const YoutubeNavigationDecision decision = decideYoutubeNavigation(
        url, kind, {m_baseUrl, PublicServiceHosts::youtubeEmbedOrigin(), PublicServiceHosts::youtubeApiScript()});
    switch (decision.action) {
    case YoutubeNavigationDecision::Action::none:
        break;
    case YoutubeNavigationDecision::Action::loadVideo:
        // The page needs its answer now, so the load is started and not awaited. The action and
        // the answer are separate: allow is returned whichever case ran.
        youtubeDetach(loadVideoById(decision.videoId), "a link's load");
        break;
    case YoutubeNavigationDecision::Action::openExternally:
        // The launcher may be empty; the link is then not opened.
        if (const YoutubeLauncher &launch = youtubeLauncher())
            youtubeDetach(launch(decision.url), "opening a link");
        break;
    }
    if (!decision.allow)
        qCDebug(lcWebYoutubePlayer) << "the page was kept from going to" << url.scheme() << url.host();
    return decision.allow;
}

void WebYoutubePlayerController::update(const YoutubePlayerValue::Changes &changes)
{
    if (!m_valueOpen)
        return;
    m_value = m_value.copyWith(changes);
    // Each signal carries its own copy, so two updates in a row are delivered as two values and
    // not as the last one twice. Being queued, the signal reaches listeners after the caller's
    // step is done, and is dropped if the controller is destroyed first.
    const YoutubePlayerValue published = m_value;
    QMetaObject::invokeMethod(this, [this, published] { Q_EMIT valueChanged(published); }, Qt::QueuedConnection);
}

YoutubePlayerFactory webYoutubePlayerFactory(WebPagePortFactory makePort, Clock &clock)
{
    // The clock is held by reference and must outlive the factory and each controller it makes.
    // Without a port maker, or when it gives no port, the caller gets null.
    return [makePort = std::move(makePort), &clock](const YoutubePlayerParams &params,
                                                     const QString &videoId) -> std::unique_ptr<YoutubePlayerController> {
        std::unique_ptr<WebPagePort> port = makePort ? makePort() : nullptr;
        if (!port)
            return nullptr;
        return WebYoutubePlayerController::fromVideoId(videoId, params, std::move(port), clock);
    };
}

void WebYoutubePlayerController::publishVideoState(const YoutubeVideoState &state)
{
    // Depends on the handler's own open state and not on m_valueOpen, and the handler may not be
    // set yet.
    if (!m_handler || !m_handler->isVideoStateOpen())
        return;
    QMetaObject::invokeMethod(this, [this, state] { Q_EMIT videoStateChanged(state); }, Qt::QueuedConnection);
}

} // namespace zv
