#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "features/home/short_clips.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace zv {

class Clock;
class ClockTimer;
class YoutubePlayerController;
struct YoutubePlayerValue;

// The shorts player's reel: the clips, the one embedded player that plays the current clip,
// and what the keys and the wheel do. Made with its clips and start index, it makes the player
// when attached and closes it when destroyed. A step loads the next clip in the same player
// and ignores the old clip's end for 900 ms; a clip that ends plays again from the start.
// Wheel and trackpad scrolls step once per burst: a step needs more than 250 ms of quiet
// since the last scroll. Times run on shortsClockProvider's clock. UI thread only.
//
//     ShortsPlayerController { clips: feed; startIndex: 2 }
//     Keys.onPressed: (event) => event.accepted = reel.handleKey(event.key)
class ShortsPlayerController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // Maps with "id", "title" and "channel", in feed order; taken before it is attached.
    Q_PROPERTY(QVariantList clips READ clipMaps WRITE setClips NOTIFY clipsChanged FINAL)
    Q_PROPERTY(int startIndex READ startIndex WRITE setStartIndex NOTIFY startIndexChanged FINAL)
    // A zv::Clock for tests (a TestClock's `clock`); null is shortsClockProvider's.
    Q_PROPERTY(QObject *clock READ clockObject WRITE setClockObject NOTIFY clockChanged FINAL)
    Q_PROPERTY(int index READ index NOTIFY indexChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY clipsChanged FINAL)
    // "<index + 1> / <count>".
    Q_PROPERTY(QString position READ position NOTIFY indexChanged FINAL)
    Q_PROPERTY(QString hint READ hint NOTIFY indexChanged FINAL)
    Q_PROPERTY(QString channel READ channel NOTIFY indexChanged FINAL)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY indexChanged FINAL)
    Q_PROPERTY(QUrl thumb READ thumb NOTIFY indexChanged FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged FINAL)
    Q_PROPERTY(bool switching READ switching NOTIFY switchingChanged FINAL)
    // The embedded player and the QML view that shows it; null while there is none.
    Q_PROPERTY(QObject *controller READ controller NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QUrl playerView READ playerView NOTIFY controllerChanged FINAL)

public:
    static constexpr std::chrono::milliseconds kSwitchingTime{900};
    static constexpr std::chrono::milliseconds kWheelQuiet{250};

    explicit ShortsPlayerController(QObject *parent = nullptr);
    ~ShortsPlayerController() override;

    QVariantList clipMaps() const;
    void setClips(const QVariantList &clips);
    void setClips(QList<ShortClip> clips);
    int startIndex() const { return m_startIndex; }
    void setStartIndex(int index);
    QObject *clockObject() const { return m_clockObject; }
    void setClockObject(QObject *clock);

    int index() const { return m_index; }
    int count() const { return int(m_clips.size()); }
    QString position() const;
    QString hint() const;
    QString channel() const;
    QString displayTitle() const;
    QUrl thumb() const;
    bool playing() const { return m_playing; }
    bool switching() const { return m_switching; }
    bool restarting() const { return m_restarting; }
    QObject *controller() const;
    YoutubePlayerController *player() const { return m_player.get(); }
    QUrl playerView() const;

    // A key-down or its repeat; true when the reel handled it (Left and Right too, which do
    // nothing). Back keys pass on.
    Q_INVOKABLE bool handleKey(int key);
    // A wheel or trackpad scroll in Qt's angle units (positive y: away from the user, up the
    // reel); true when it was vertical, stepped or not.
    Q_INVOKABLE bool wheel(double deltaX, double deltaY);
    // The next clip (+1) or the previous (-1); nothing past either end.
    Q_INVOKABLE void step(int direction);
    Q_INVOKABLE void toggle();

Q_SIGNALS:
    void clipsChanged();
    void startIndexChanged();
    void clockChanged();
    void indexChanged();
    void playingChanged();
    void switchingChanged();
    void controllerChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    Clock *clock() const;
    void start();
    void setPlaying(bool playing);
    void setSwitching(bool switching);
    void onValue(const YoutubePlayerValue &value);
    QCoro::Task<void> restart();
    QCoro::Task<void> flip();

    QList<ShortClip> m_clips;
    int m_startIndex = 0;
    int m_index = 0;
    bool m_started = false;
    bool m_playing = true;
    bool m_switching = false;
    bool m_restarting = false;
    // Monotonic microseconds of the last scroll; none yet at the start.
    std::int64_t m_lastWheel = -1;
    QPointer<QObject> m_clockObject;
    std::unique_ptr<YoutubePlayerController> m_player;
    std::unique_ptr<ClockTimer> m_switchTimer;
    LifeGuard m_life;
};

} // namespace zv
