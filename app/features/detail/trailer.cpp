#include "features/detail/trailer.h"

#include "widgets/popup_stage.h"

#include <QRegularExpression>

namespace zv {

std::optional<QString> parseYoutubeId(const std::optional<QString> &field)
{
    if (!field)
        return std::nullopt;
    const QString text = field->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    if (bare.match(text).hasMatch())
        return text;
    static const QList<QRegularExpression> markers = {
        QRegularExpression(QStringLiteral("[?&]v=([A-Za-z0-9_-]{11})")),
        QRegularExpression(QStringLiteral("youtu\\.be/([A-Za-z0-9_-]{11})")),
        QRegularExpression(QStringLiteral("embed/([A-Za-z0-9_-]{11})")),
        QRegularExpression(QStringLiteral("/v/([A-Za-z0-9_-]{11})")),
    };
    for (const QRegularExpression &marker : markers) {
        const QRegularExpressionMatch match = marker.match(text);
        if (match.hasMatch())
            return match.captured(1);
    }
    return std::nullopt;
}

bool trailerAvailable(const std::optional<QString> &field)
{
    return embeddedYoutubePlayerAvailable() && parseYoutubeId(field).has_value();
}

QCoro::Task<void> showTrailer(QObject *context, std::optional<QString> field)
{
    const std::optional<QString> id = parseYoutubeId(field);
    if (!id || !embeddedYoutubePlayerAvailable())
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("videoId"), *id);
    QCoro::Task<bool> asked = askPopup(context, QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/TrailerDialog.qml")),
                                       withRootNavigator(std::move(properties)));
    co_await std::move(asked);
}

YoutubeTrailerViewState::YoutubeTrailerViewState(QObject *parent) : QObject(parent) {}

YoutubeTrailerViewState::~YoutubeTrailerViewState()
{
    if (m_controller) {
        m_controller->disconnect(this);
        closeAndDelete(std::move(m_controller));
    }
}

void YoutubeTrailerViewState::setVideoId(const QString &videoId)
{
    if (m_videoId == videoId || m_started)
        return;
    m_videoId = videoId;
    Q_EMIT videoIdChanged();
}

QUrl YoutubeTrailerViewState::playerView() const
{
    return m_controller ? m_controller->viewSource() : QUrl();
}

void YoutubeTrailerViewState::componentComplete()
{
    start();
}

void YoutubeTrailerViewState::start()
{
    if (m_started)
        return;
    m_started = true;
    // Only a well-formed id ever reaches a player.
    const std::optional<QString> id = parseYoutubeId(m_videoId);
    const YoutubePlayerFactory &factory = youtubePlayerFactory();
    if (!id || *id != m_videoId || !factory) {
        fail();
        return;
    }
    m_controller = factory(trailerPlayerParams(), *id);
    if (!m_controller) {
        fail();
        return;
    }
    connect(m_controller.get(), &YoutubePlayerController::valueChanged, this, [this](const YoutubePlayerValue &value) {
        if (value.error != YoutubeError::none && !m_failed)
            fail();
    });
    Q_EMIT controllerChanged();
}

void YoutubeTrailerViewState::fail()
{
    if (m_failed)
        return;
    m_failed = true;
    Q_EMIT failedChanged();
}

} // namespace zv
