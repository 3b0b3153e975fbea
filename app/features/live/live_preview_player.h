#pragma once

#include "core/async/clock_timer.h"
#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "features/live/live_routes.h"
#include "player/mpv_player_engine.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class LineLease;
class LivePreviewHandoff;
class ProviderContainer;
class ViewRef;
class ZelvonetRepository;
struct LineBusyAnswer;

// Makes the preview's engine: libmpv in the app. libmpv cannot follow a fake clock, so tests
// that drive the preview's timers put a scripted engine here.
using LivePreviewEngineFactory = std::function<std::unique_ptr<PlayerEngine>(const MpvPlayerEngine::Config &)>;
extern const Provider<LivePreviewEngineFactory> livePreviewEngineFactoryProvider;

// The engine of the preview that started last, until exactly that engine is torn down; null
// when no preview runs. The pane's mute button applies its change to it at once. UI thread only.
PlayerEngine *activePreviewEngine();
// Completes once every preview engine on its way out has been disposed (at once when none is),
// so that a player opened next does not meet the preview's connection on a one-stream line.
QCoro::Task<void> previewEnginesReleased();

// The Live screen's note that it has just found a channel's line free, so the preview it starts
// need not ask again. `atMicros` is monotonic time on the clock the screen runs on.
struct FreeLineAnswer
{
    std::int64_t atMicros = 0;
    QString url;
};
std::optional<FreeLineAnswer> lastFreeLineAnswer();
void setLastFreeLineAnswer(std::optional<FreeLineAnswer> answer);
// True when the note is for `url` and 0 to 5 s old, taking the note either way; a note for
// another URL stays. UI thread only.
bool takeLineAnsweredFree(const QString &url, const Clock &clock);

// The small live player inside another screen: the Live tab's preview pane and the home hero.
// It plays one URL on an engine of its own, keeps within the provider's connection limit (asks
// whether the line is free, gives way to a recording or another device), stamps what is watched
// for presence, heals a frozen picture and re-opens a failed start. A change of `url` restarts
// it; the other inputs are read when a start needs them.
//
// Every timer runs on the clock of liveClockProvider, the engine comes from
// livePreviewEngineFactoryProvider and line questions go to the maker's service holder. Each
// asynchronous step checks after every wait that the player still stands and still runs the
// engine it started with. UI thread only.
class LivePreviewPlayer : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged FINAL)
    // A map of request header names to values.
    Q_PROPERTY(QVariantMap headers READ headers WRITE setHeaders NOTIFY headersChanged FINAL)
    // The channel carries its own stream URL: the engine may retry with a browser agent.
    Q_PROPERTY(bool uaFallback READ uaFallback WRITE setUaFallback NOTIFY uaFallbackChanged FINAL)
    // The channel's name: the label of the line lease, the presence stamp and the log lines.
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged FINAL)
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY playlistIdChanged FINAL)
    // The home hero's role: a lease of its own, every start asks the line, no re-opens.
    Q_PROPERTY(bool hero READ hero WRITE setHero NOTIFY heroChanged FINAL)
    Q_PROPERTY(bool allowHandoffAdoption READ allowHandoffAdoption WRITE setAllowHandoffAdoption NOTIFY
                   allowHandoffAdoptionChanged FINAL)

    Q_PROPERTY(DisplayState displayState READ displayState NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool blocked READ blocked NOTIFY stateChanged FINAL)
    // The engine whose picture the view shows, once its video view belongs in the tree.
    Q_PROPERTY(zv::PlayerEngine *videoEngine READ videoEngine NOTIFY videoEngineChanged FINAL)
    // The text key of the failure line ("err_blocked_short" or "unable_to_play").
    Q_PROPERTY(QString failureKey READ failureKey NOTIFY stateChanged FINAL)
    // The notice over the picture when the line is taken: "<name> is watching" or "<name> is
    // recording", the recording's title, and the line under them.
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString noticeRecording READ noticeRecording NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString noticeHint READ noticeHint NOTIFY stateChanged FINAL)

public:
    enum class DisplayState { Loading, Playing, Failed, WatcherNotice, RecordingNotice };
    Q_ENUM(DisplayState)

    explicit LivePreviewPlayer(QObject *parent = nullptr);
    ~LivePreviewPlayer() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QVariantMap headers() const { return m_headers; }
    void setHeaders(const QVariantMap &headers);
    bool uaFallback() const { return m_uaFallback; }
    void setUaFallback(bool on);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString &id);
    bool hero() const { return m_hero; }
    void setHero(bool on);
    bool allowHandoffAdoption() const { return m_allowAdoption; }
    void setAllowHandoffAdoption(bool on);
    // Where the muted flag is read; when none is given, homeHeroMutedProvider for the hero and
    // livePreviewMutedProvider otherwise.
    void setMutedProvider(const SettableProvider<bool> *provider) { m_mutedProvider = provider; }

    DisplayState displayState() const;
    bool ready() const { return m_ready; }
    bool failed() const { return m_failed; }
    bool blocked() const { return m_blocked; }
    bool videoAttached() const { return m_videoAttached; }
    PlayerEngine *engine() const { return m_engine.get(); }
    PlayerEngine *videoEngine() const { return m_videoAttached ? m_engine.get() : nullptr; }
    QString failureKey() const;
    const std::optional<QString> &takenBy() const { return m_takenBy; }
    const std::optional<QString> &takenRecording() const { return m_takenRecording; }
    QString noticeTitle() const;
    QString noticeRecording() const { return m_takenRecording.value_or(QString()); }
    QString noticeHint() const;
    int retryIndex() const { return m_retryIndex; }
    int hardReloads() const { return m_hardReloads; }
    bool claimed() const { return m_claimed; }
    bool holdsLease() const;

    // "Watch here": takes the line back from the recording that holds it, then announces
    // takenOver; the preview itself does not restart.
    Q_INVOKABLE void takeLineFromRecording();
    // "Don't watch": the recording notice falls back to the watcher notice.
    Q_INVOKABLE void dontWatch();

    // The player goes for good; also done by the destructor.
    void dispose();

Q_SIGNALS:
    void urlChanged();
    void headersChanged();
    void uaFallbackChanged();
    void labelChanged();
    void playlistIdChanged();
    void heroChanged();
    void allowHandoffAdoptionChanged();
    void stateChanged();
    // Only when the engine to show changes: a new engine gets a new video view.
    void videoEngineChanged();
    void takenOver();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    struct Detached;

    bool shown() const { return m_container && !m_disposed; }
    bool noticeShowing() const { return m_takenBy.has_value(); }
    // The engine of start `generation` still runs here.
    bool isCurrent(quint64 generation) const { return shown() && m_engine && m_generation == generation; }
    bool streamIsOnActiveLine() const;
    std::shared_ptr<ZelvonetRepository> service() const;

    void start();
    QCoro::Task<void> runStart(quint64 generation, bool knownFree);
    QCoro::Task<LineBusyAnswer> askLine(bool probing, bool bounded);
    void applyVolume();
    void startTimeout();
    void onTick();
    void onEngineError(const std::optional<PlayerError> &error);
    void failStart();
    void checkLineTaken();
    QCoro::Task<void> askLineTaken(quint64 generation);
    void checkFreeze();
    QCoro::Task<void> runFreezeCheck(quint64 generation);
    void showTakenAndTearDown(const LineBusyAnswer &answer);
    void startClaimingLine();
    void stampWatching();
    void releaseLine();
    void scheduleRetry();
    QCoro::Task<void> reopen(QString url, QString reason);
    bool reopenIsStale(const QString &url) const;
    void onRecordingsChanged(bool aRecordingEnded);
    QCoro::Task<void> probeDelivery();
    QCoro::Task<void> runTakeLine();
    void publishHandoff();
    void withdrawHandoff();
    // Back to no picture, no failure and no notice.
    void clearShownState();
    void restartForUrl();
    void shutDown();
    Detached detach();
    static QCoro::Task<void> teardown(Detached detached, Clock &clock);
    static void teardownDetached(Detached detached, Clock &clock);
    void setNotice(const LineBusyAnswer &answer);
    void changed();

    QString m_url;
    QVariantMap m_headers;
    bool m_uaFallback = false;
    QString m_label;
    QString m_playlistId;
    bool m_hero = false;
    bool m_allowAdoption = false;
    const SettableProvider<bool> *m_mutedProvider = nullptr;

    QPointer<ProviderContainer> m_container;
    std::unique_ptr<ViewRef> m_ref;
    Clock *m_clock = nullptr;
    LifeGuard m_life;
    bool m_disposed = false;
    bool m_restartQueued = false;
    QString m_startedUrl;    // the URL of the running start
    quint64 m_generation = 0; // one per start

    std::unique_ptr<PlayerEngine> m_engine;
    QMetaObject::Connection m_errorSub;
    QMetaObject::Connection m_tickSub;
    std::unique_ptr<ClockTimer> m_startTimer;
    bool m_ready = false;
    bool m_failed = false;
    bool m_parked = false; // a libmpv engine is never handed off, so never set here
    std::shared_ptr<LivePreviewHandoff> m_handoff;
    std::unique_ptr<ClockTimer> m_retryTimer;
    int m_retryIndex = 0;
    bool m_blocked = false;
    std::unique_ptr<ClockTimer> m_freezeTimer;
    int m_checkTicks = 0;
    int m_hardReloads = 0;
    qint64 m_framesAtReload = 0;
    std::optional<std::int64_t> m_lastHardReloadAt; // monotonic microseconds
    std::optional<std::int64_t> m_lastBusyAskAt;
    std::unique_ptr<ClockTimer> m_claimTimer;
    std::unique_ptr<ClockTimer> m_stampTimer;
    bool m_claimed = false;
    QString m_claimedLabel; // the key of this preview's presence stamp
    std::shared_ptr<LineLease> m_lease;
    std::optional<QString> m_takenBy;
    std::optional<QString> m_takenRecording;
    std::unique_ptr<ClockTimer> m_lineCheckTimer;
    bool m_videoAttached = false;
    PlayerEngine *m_shownEngine = nullptr; // the videoEngine last announced
};

} // namespace zv
