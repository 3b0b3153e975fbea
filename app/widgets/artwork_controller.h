#pragma once

#include "core/async/cancel_token.h"
#include "core/async/clock_timer.h"
#include "core/async/life_guard.h"
#include "core/image/artwork_loader.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace zv {

class Clock;

// The tries of one artwork element: the network image up to four times, 0.5, 1 and 1.5 s
// apart, then the software GET, then the fallback for good. The controller asks the loader
// itself, so a failed try is no failed image in the view (and no warning of the engine's);
// only a loaded picture becomes `source` (an "image://artwork/…" source that the loader then
// serves from its memory cache). Empty, dead, adult and non-http addresses show the fallback
// without a request. Destroying the controller aborts its request. UI thread only; the retry
// waits run on artworkClock().
class ArtworkController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(bool adult READ adult WRITE setAdult NOTIFY adultChanged FINAL)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged FINAL)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged FINAL)
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged FINAL)
    Q_PROPERTY(int attempt READ attempt NOTIFY stageChanged FINAL)
    // No picture is on its way (nothing to load, or every way failed): what the fallback's mark
    // stands for. False until the element is complete, so no mark is made for a picture that
    // the finished element will ask for.
    Q_PROPERTY(bool missing READ missing NOTIFY stageChanged FINAL)

public:
    enum class Stage {
        Idle,     // nothing to load: the fallback
        Network,  // a network try is loading
        Waiting,  // a network try failed; the next waits on the clock
        Software, // the network tries are spent; the plain GET is loading
        Shown,    // the picture is `source`
        GaveUp,   // every way failed: the fallback stays
    };
    Q_ENUM(Stage)

    // Network retries after the first try.
    static constexpr int kMaxAttempts = 3;
    // The wait before retry n (counted from 1) is n times this.
    static constexpr int kRetryStepMs = 500;

    explicit ArtworkController(QObject *parent = nullptr);
    ~ArtworkController() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    bool adult() const { return m_adult; }
    void setAdult(bool adult);
    int decodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int width);

    QUrl source() const { return m_source; }
    Stage stage() const { return m_stage; }
    int attempt() const { return m_attempt; }
    bool missing() const { return m_complete && (m_stage == Stage::Idle || m_stage == Stage::GaveUp); }

    // Made by QML, it starts once every input is set, so no input's default is fetched; the
    // first try of an address goes out in the next event-loop turn, with the stage Network
    // meanwhile.
    void classBegin() override;
    void componentComplete() override;

    // The view could not show `source` after all (the picture left the memory cache and could
    // not be had again): counts as a failed try. Reports of an older source are ignored.
    Q_INVOKABLE void imageFailed(const QUrl &failedSource);

    // The clock of every artwork's retry waits (tests put a FakeClock here); null restores the
    // system clock. Elements made before the change keep the clock they had.
    static void setArtworkClock(Clock *clock);
    static Clock &artworkClock();

Q_SIGNALS:
    void urlChanged();
    void adultChanged();
    void decodeWidthChanged();
    void sourceChanged();
    void stageChanged();

private:
    void restart();
    void startTry(ArtworkRoute route);
    QCoro::Task<void> runTry(ArtworkRoute route);
    void tryFailed(ArtworkRoute route);
    void enter(Stage stage, const QUrl &source = {});
    QString effectiveUrl() const;

    bool m_complete = true;
    // The first network try waits for the next turn.
    bool m_firstTryQueued = false;
    QString m_url;
    bool m_adult = false;
    int m_decodeWidth = 360;
    Stage m_stage = Stage::Idle;
    int m_attempt = 0;
    QUrl m_source;
    ArtworkRoute m_shownRoute = ArtworkRoute::Network;
    ClockTimer m_retry;
    // Cancels the try under way; replaced for each try.
    CancelSource m_cancel;
    // Tells a finished try whether it is still the current one.
    quint64 m_generation = 0;
    LifeGuard m_life;
};

} // namespace zv
