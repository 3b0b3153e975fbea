#pragma once

#include "player/web/youtube_player_controller.h"

#include <QStringList>

#include <memory>

namespace zv::test {

// What a FakeYoutubePlayerController was asked, kept apart so it outlives the controller.
struct FakeYoutubeCalls
{
    QStringList calls;
    int closes = 0;
    int inits = 0;
};

// A controller that records every call and publishes what the test gives it, at once (the real
// one queues). Commands complete at once; currentTime answers `time`.
class FakeYoutubePlayerController final : public YoutubePlayerController
{
    Q_OBJECT
public:
    explicit FakeYoutubePlayerController(std::shared_ptr<FakeYoutubeCalls> calls = std::make_shared<FakeYoutubeCalls>(),
                                         QString initialVideoId = {});

    QUrl viewSource() const override { return m_viewSource; }
    YoutubePlayerValue value() const override { return m_value; }
    void init() override;
    QQuickItem *webView() const override { return m_webView; }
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

    void setViewSource(const QUrl &source) { m_viewSource = source; }
    void setWebView(QQuickItem *item) { m_webView = item; }
    void setTime(double seconds) { m_time = seconds; }
    // Replaces the value and publishes it.
    void publish(const YoutubePlayerValue &value);
    void report(YoutubeError error) { publish(m_value.copyWith({.error = error})); }
    void reportState(PlayerState state) { publish(m_value.copyWith({.playerState = state})); }

    const FakeYoutubeCalls &calls() const { return *m_calls; }

private:
    std::shared_ptr<FakeYoutubeCalls> m_calls;
    QString m_initialVideoId;
    QUrl m_viewSource{QStringLiteral("qrc:/nowhere.qml")};
    QQuickItem *m_webView = nullptr;
    YoutubePlayerValue m_value;
    double m_time = 0.0;
};

} // namespace zv::test
