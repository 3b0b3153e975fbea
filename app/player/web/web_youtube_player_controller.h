#pragma once

#include "player/web/web_page_port.h"
#include "player/web/youtube_player_controller.h"

#include "core/async/life_guard.h"

#include <QHash>

#include <memory>

namespace zv {

class Clock;
class JsBridge;
class YoutubePlayerEventHandler;

// The embedded player over a web page port: it writes the page (":/web/player.html" with its
// placeholders filled), drives the page's IFrame player through the JsBridge, reads the page's
// messages through its event handler and decides where the page may go. An id that is not a
// plain video id is refused wherever it enters: no script or page is written with it, and the
// value reports invalidParam instead. UI thread only.
class WebYoutubePlayerController final : public YoutubePlayerController
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kStopLimit{2};

    // Builds the controller and asks for `videoId` at `startSeconds`; the load goes out once the
    // page is ready. `pageText` replaces the page asset (tests).
    static std::unique_ptr<WebYoutubePlayerController> fromVideoId(const QString &videoId, const YoutubePlayerParams &params,
                                                                   std::unique_ptr<WebPagePort> port, Clock &clock,
                                                                   std::optional<double> startSeconds = std::nullopt,
                                                                   QString pageText = {});
    ~WebYoutubePlayerController() override;

    QUrl viewSource() const override;
    YoutubePlayerValue value() const override { return m_value; }
    void init() override;
    QQuickItem *webView() const override;
    QString initialVideoId() const override { return m_initialVideoId; }

    QCoro::Task<void> loadVideoById(QString videoId, std::optional<double> startSeconds = std::nullopt) override;
    QCoro::Task<void> playVideo() override;
    QCoro::Task<void> pauseVideo() override;
    QCoro::Task<void> stopVideo() override;
    QCoro::Task<void> seekTo(double seconds) override;
    QCoro::Task<void> setCaptionsEnabled(bool enabled) override;
    QCoro::Task<double> currentTime() override;
    QCoro::Task<double> duration() override;
    QCoro::Task<VideoData> videoData() override;
    QCoro::Task<void> close() override;

    // "youtube_" and the initial id, "-" as "_": the channel's name and the page's player id.
    QString playerId() const { return m_playerId; }
    // A random text the page puts in every message it posts.
    QString nonce() const { return m_nonce; }
    const YoutubePlayerParams &params() const { return m_params; }
    // The address the page is loaded with: the embed origin.
    QUrl baseUrl() const { return m_baseUrl; }
    QHash<QString, QString> placeholderValues() const;
    // Each "<<name>>" whose name is in `values` becomes its value, in one pass; others stay.
    static QString fillPlaceholders(const QString &page, const QHash<QString, QString> &values);

    // Replaces the value by its copy with `changes` and publishes it, until closed.
    void update(const YoutubePlayerValue::Changes &changes);
    void publishVideoState(const YoutubeVideoState &state);

private:
    WebYoutubePlayerController(const QString &videoId, const YoutubePlayerParams &params, std::unique_ptr<WebPagePort> port,
                               Clock &clock, QString pageText);
    bool decideNavigation(const QUrl &url, WebPagePort::Request kind);
    void letGo();

    YoutubePlayerValue m_value;
    const QString m_initialVideoId;
    const YoutubePlayerParams m_params;
    const bool m_refused;
    const QString m_playerId;
    const QString m_nonce;
    const QUrl m_baseUrl;
    Clock &m_clock;
    QString m_pageText;
    bool m_valueOpen = true;
    bool m_initStarted = false;
    bool m_closing = false;
    bool m_channelAdded = false;
    std::unique_ptr<YoutubePlayerEventHandler> m_handler;
    std::unique_ptr<WebPagePort> m_port;
    // Last: it goes first, failing what still waits while the page is still there.
    std::unique_ptr<JsBridge> m_bridge;
    LifeGuard m_life;
};

// The maker to install as youtubePlayerFactory(): each controller gets a port of its own from
// `makePort` and times its waits on `clock`.
YoutubePlayerFactory webYoutubePlayerFactory(WebPagePortFactory makePort, Clock &clock);

} // namespace zv
