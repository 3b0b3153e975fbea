#pragma once

#include "core/text/youtube_links.h"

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

// What the embedded player reports: `error` is none while it is fine.
struct YoutubePlayerValue
{
    std::optional<QString> error;
};

// Constant player variables of the embedded player, in the order they are sent.
struct YoutubePlayerParams
{
    QList<QPair<QString, QString>> vars;
};
// Autoplay with sound, captions not forced, the page's own keys and fullscreen button off.
const YoutubePlayerParams &trailerPlayerParams();

// The controller of one embedded player: the keys drive it (YoutubeKeyPlayer), it reports its
// state on `valueChanged` (a broadcast stream; a value with an error is a failure) and shows
// itself through the QML component at `viewSource`, which gets the controller as its
// `controller` property. close() stops the video and lets go of the page; called once.
class YoutubePlayerController : public QObject, public YoutubeKeyPlayer
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QUrl viewSource() const = 0;
    virtual void close() = 0;

Q_SIGNALS:
    void valueChanged(const zv::YoutubePlayerValue &value);
};

// Makes the controller of an embedded player that loads `videoId` with `params`.
using YoutubePlayerFactory = std::function<std::unique_ptr<YoutubePlayerController>(const YoutubePlayerParams &params,
                                                                                  const QString &videoId)>;
// The process-wide maker: empty until an embedded web player is installed (tests set one).
// UI thread.
YoutubePlayerFactory &youtubePlayerFactory();
// Whether a trailer can play here at all. While it cannot, the screens offer no Trailer
// action.
bool embeddedYoutubePlayerAvailable();
// Whether the Trailer action exists for this field: an id can be read and a player exists.
bool trailerAvailable(const std::optional<QString> &field);

// Shows the trailer of `field` in a dialog over the window of `context` and completes when it
// has closed; completes at once when no id can be read or no player exists.
QCoro::Task<void> showTrailer(QObject *context, std::optional<QString> field);

// The state of the trailer view: the player for `videoId`, made once when the view is
// complete, and `failed` once the player reported any error (final for this view). Leaving
// closes the player. UI thread only.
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

Q_DECLARE_METATYPE(zv::YoutubePlayerValue)
