#pragma once

#include "core/text/youtube_links.h"
#include "player/web/youtube_player_params.h"
#include "player/web/youtube_player_value.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQuickItem;

namespace zv {

// The failure of a player command: the page did not become ready in time, or the controller
// closed while the command waited.
class YoutubePlayerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The controller of one embedded player. Its owner builds it for a video id, shows it through
// the QML component at viewSource() (which gets it as its `controller` property), drives it
// with the commands and queries below, watches the two signals, and closes it when leaving.
// Both signals are queued: they reach listeners after the call that published them, in
// publication order, and a listener connected later gets no earlier value. Nothing is
// published once close() has completed. UI thread only.
class YoutubePlayerController : public QObject, public YoutubeKeyPlayer
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the embedded player's factory")
    Q_PROPERTY(QQuickItem *webView READ webView CONSTANT FINAL)
    Q_PROPERTY(QString initialVideoId READ initialVideoId CONSTANT FINAL)
    Q_PROPERTY(QUrl thumbnailUrl READ thumbnailUrl CONSTANT FINAL)
    Q_PROPERTY(QUrl thumbnailSource READ thumbnailSource CONSTANT FINAL)

public:
    using QObject::QObject;

    virtual QUrl viewSource() const = 0;
    virtual YoutubePlayerValue value() const = 0;
    // Loads the page; the view calls it once, when it is first shown. Later calls do nothing.
    Q_INVOKABLE virtual void init() = 0;
    // The view of the page, owned by the controller; null in fakes.
    virtual QQuickItem *webView() const = 0;
    // The id the controller was made for; never changes.
    virtual QString initialVideoId() const = 0;
    // The webp, high thumbnail of the initial id.
    QUrl thumbnailUrl() const;
    // The same through the app's artwork loader, for an Image.
    QUrl thumbnailSource() const;

    virtual QCoro::Task<void> loadVideoById(QString videoId, std::optional<double> startSeconds = std::nullopt) = 0;
    virtual QCoro::Task<void> stopVideo() = 0;
    virtual QCoro::Task<void> setCaptionsEnabled(bool enabled) = 0;
    virtual QCoro::Task<double> duration() = 0;
    virtual QCoro::Task<VideoData> videoData() = 0;
    // Stops the video, lets go of the page and ends both signals; called once by the owner.
    virtual QCoro::Task<void> close() = 0;

    bool isRunning() const override;

Q_SIGNALS:
    void valueChanged(const zv::YoutubePlayerValue &value);
    void videoStateChanged(const zv::YoutubeVideoState &state);
};

// Closes `controller` and deletes it once closed, so an owner that goes away first (a view's
// state in its destructor) still lets the page stop cleanly.
void closeAndDelete(std::unique_ptr<YoutubePlayerController> controller);

// Makes the controller of an embedded player that loads `videoId` with `params`.
using YoutubePlayerFactory = std::function<std::unique_ptr<YoutubePlayerController>(const YoutubePlayerParams &params,
                                                                                  const QString &videoId)>;
// The process-wide maker: empty until an embedded web player is installed (tests set one).
// UI thread.
YoutubePlayerFactory &youtubePlayerFactory();
// Whether a video can play embedded here at all. While it cannot, the screens offer no trailer.
bool embeddedYoutubePlayerAvailable();

} // namespace zv
