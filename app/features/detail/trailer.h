#pragma once

#include "core/text/youtube_links.h"
#include "player/web/youtube_player_controller.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// The video id in a provider's trailer field: the bare 11-character id, else the id of a
// watch, short, embed or old player link, tried in that order; none for anything else.
std::optional<QString> parseYoutubeId(const std::optional<QString> &field);

// Whether the Trailer action exists for this field: an id can be read and a player exists.
bool trailerAvailable(const std::optional<QString> &field);

// Shows the trailer of `field` in a dialog over the window of `context` and completes when it
// has closed; completes at once when no id can be read or no player exists.
QCoro::Task<void> showTrailer(QObject *context, std::optional<QString> field);

// The state of the trailer view: the player for `videoId`, made once when the view is
// complete, and `failed` once the player reported any error but none (final for this view).
// Leaving hands the player over to be closed and deleted. UI thread only.
class YoutubeTrailerViewState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString videoId READ videoId WRITE setVideoId NOTIFY videoIdChanged FINAL)
    Q_PROPERTY(QObject *controller READ controller NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QUrl playerView READ playerView NOTIFY controllerChanged FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged FINAL)

public:
    explicit YoutubeTrailerViewState(QObject *parent = nullptr);
    ~YoutubeTrailerViewState() override;

    QString videoId() const { return m_videoId; }
    // Taken before the view is complete; the player keeps the first id it was made for.
    void setVideoId(const QString &videoId);
    QObject *controller() const { return m_controller.get(); }
    QUrl playerView() const;
    bool failed() const { return m_failed; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void videoIdChanged();
    void controllerChanged();
    void failedChanged();

private:
    void start();
    void fail();

    QString m_videoId;
    std::unique_ptr<YoutubePlayerController> m_controller;
    bool m_started = false;
    bool m_failed = false;
};

} // namespace zv
