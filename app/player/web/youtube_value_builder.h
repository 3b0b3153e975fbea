#pragma once

#include "player/web/youtube_player_controller.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The part of a view that follows a player's value: it exposes the value it was last rebuilt
// from and rebuilds (emits valueChanged) only when `rebuildWhen` holds for the previous and
// the new value. A new controller is followed from its current value on, without a rebuild;
// values that come while the builder is not `active` (off screen) only become the previous
// value. UI thread only.
class YoutubeValueBuilder : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(zv::YoutubePlayerController *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(RebuildWhen rebuildWhen READ rebuildWhen WRITE setRebuildWhen NOTIFY rebuildWhenChanged FINAL)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged FINAL)
    Q_PROPERTY(int playerState READ playerState NOTIFY valueChanged FINAL)
    Q_PROPERTY(bool notStarted READ notStarted NOTIFY valueChanged FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY valueChanged FINAL)
    Q_PROPERTY(double playbackRate READ playbackRate NOTIFY valueChanged FINAL)
    Q_PROPERTY(QString playbackQuality READ playbackQuality NOTIFY valueChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY valueChanged FINAL)
    Q_PROPERTY(int rebuilds READ rebuilds NOTIFY valueChanged FINAL)

public:
    enum class RebuildWhen { PlayerStateChanged, ErrorChanged, Always };
    Q_ENUM(RebuildWhen)

    explicit YoutubeValueBuilder(QObject *parent = nullptr);
    ~YoutubeValueBuilder() override;

    YoutubePlayerController *controller() const { return m_controller; }
    void setController(YoutubePlayerController *controller);
    RebuildWhen rebuildWhen() const { return m_rebuildWhen; }
    void setRebuildWhen(RebuildWhen when);
    bool active() const { return m_active; }
    void setActive(bool active);

    // The value the part was last built from.
    const YoutubePlayerValue &built() const { return m_built; }
    int playerState() const { return int(m_built.playerState); }
    // Unknown or unStarted: the player has not shown a picture yet.
    bool notStarted() const;
    bool failed() const { return m_built.error != YoutubeError::none; }
    double playbackRate() const { return m_built.playbackRate; }
    QString playbackQuality() const { return m_built.playbackQuality.value_or(QString()); }
    QString title() const { return m_built.metaData.title; }
    int rebuilds() const { return m_rebuilds; }

    static bool shouldRebuild(RebuildWhen when, const YoutubePlayerValue &previous, const YoutubePlayerValue &next);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void controllerChanged();
    void rebuildWhenChanged();
    void activeChanged();
    void valueChanged();

private:
    void subscribe(bool build);
    void received(const YoutubePlayerValue &value);

    QPointer<YoutubePlayerController> m_controller;
    QPointer<YoutubePlayerController> m_subscribed;
    QMetaObject::Connection m_connection;
    RebuildWhen m_rebuildWhen = RebuildWhen::PlayerStateChanged;
    bool m_active = true;
    bool m_complete = false;
    bool m_everSubscribed = false;
    YoutubePlayerValue m_previous;
    YoutubePlayerValue m_built;
    int m_rebuilds = 0;
};

} // namespace zv
