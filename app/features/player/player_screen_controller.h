#pragma once

#include "core/async/clock_timer.h"
#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "data/models/epg_entry.h"
#include "features/player/live_epg_strip.h"
#include "features/player/player_launch.h"
#include "features/player/player_session.h"
#include "state/cast_compat_memory.h"
#include "state/catalog/other_versions.h"
#include "state/playlist_health.h"

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class NavRoute;
class PlayerGuideController;
class PlayerRecording;
class ViewRef;

// Which of the player's focus nodes holds the primary focus, and moving it there. The page's
// nodes are registered by label ("playerSurface", "playerControls", "errorCard"); tests stand
// in for the window.
class PlayerFocusSeat
{
public:
    virtual ~PlayerFocusSeat() = default;
    // The label of the registered node that holds the primary focus, else empty.
    virtual QString focused() const = 0;
    // False when that node is missing or cannot take focus.
    virtual bool focus(const QString &label) = 0;
};

// The full-screen player page's controller: it owns the page's session and stands for the page
// towards it, and holds the screen's own state: the keys and pointer, the controls and their
// auto-hide, the modal count, the volume and its badge, the aspect, the status layer and the
// error card. Every timer runs on the player's clock. UI thread only.
class PlayerScreenController : public zv::ContainerBoundController, public PlayerPage
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::PlayerLaunch *launch READ launch WRITE setLaunch NOTIFY launchChanged FINAL)
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged FINAL)
    Q_PROPERTY(zv::PlayerEngine *engine READ engine NOTIFY engineChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged FINAL)

    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool cursorHidden READ cursorHidden NOTIFY stateChanged FINAL)
    Q_PROPERTY(int statusLayer READ statusLayerValue NOTIFY stateChanged FINAL)
    Q_PROPERTY(int videoFit READ videoFit NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString aspectLabel READ aspectLabel NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool volumeBadgeVisible READ volumeBadgeVisible NOTIFY stateChanged FINAL)
    Q_PROPERTY(int volumeLevel READ volumeLevel NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool volumeMuted READ volumeMuted NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool recordingBadgeVisible READ recordingBadgeVisible NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString recordingBadgeText READ recordingBadgeText NOTIFY stateChanged FINAL)
    Q_PROPERTY(QVariantMap errorCard READ errorCardMap NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString shownTitle READ title NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString shownSubtitle READ shownSubtitle NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isLive READ isLive NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString clockText READ clockText NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString dateText READ dateText NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString positionText READ positionText NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString durationText READ durationText NOTIFY stateChanged FINAL)
    Q_PROPERTY(int positionSeconds READ positionSeconds NOTIFY stateChanged FINAL)
    Q_PROPERTY(int durationSeconds READ durationSeconds NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool seekEnabled READ seekEnabled NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool channelButtonsShown READ channelButtonsShown NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool previousEnabled READ previousEnabled NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY stateChanged FINAL)
    // The record button: shown while the channel on screen records, or for a live item the
    // engine can record when recording is offered; `recording` turns it into the stop button.
    Q_PROPERTY(bool recordShown READ recordShown NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool recording READ recording NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool tvMode READ tvMode CONSTANT FINAL)
    Q_PROPERTY(QString prerollMeta READ prerollMetaText NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isEpisode READ isEpisode NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isCatchup READ isCatchup NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString catchupSkipClock READ catchupSkipClock NOTIFY stateChanged FINAL)
    // The guide over the picture and the full guide page; made with the session.
    Q_PROPERTY(zv::PlayerGuideController *guide READ guide NOTIFY engineChanged FINAL)
    // A live item with a zap list: Left opens the guide over the picture.
    Q_PROPERTY(bool liveGuideAvailable READ liveGuideAvailable NOTIFY stateChanged FINAL)
    Q_PROPERTY(zv::LiveEpgStripState *epgStrip READ epgStrip CONSTANT FINAL)
    // The up-next card: shown near the end of an episode with another after it, while the item
    // plays here and no error card is up.
    Q_PROPERTY(bool upNextShown READ upNextShown NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString upNextTitle READ upNextTitle NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString upNextImage READ upNextImage NOTIFY stateChanged FINAL)
    // "NEXT EPISODE · 15s"
    Q_PROPERTY(QString upNextHeading READ upNextHeading NOTIFY stateChanged FINAL)
    // 0 Play now, 1 Dismiss, -1 neither (the controls have the keys).
    Q_PROPERTY(int upNextFocus READ upNextFocus NOTIFY stateChanged FINAL)
    // The top bar's cast button: for items a receiver on the network can reach.
    Q_PROPERTY(bool castShown READ castShown NOTIFY stateChanged FINAL)
    // The casting screen's heading: "Casting to <receiver>".
    Q_PROPERTY(QString castingHeading READ castingHeading NOTIFY stateChanged FINAL)

public:
    // The layer over the picture, in the page's order of precedence.
    enum StatusLayerKind { None, Casting, Error, CatchupSkip, Connecting, Reconnecting, Preroll, Ring };
    Q_ENUM(StatusLayerKind)

    enum class Aspect { fit, fill, stretch };

    explicit PlayerScreenController(QObject *parent = nullptr);
    ~PlayerScreenController() override;

    PlayerLaunch *launch() const { return m_launch; }
    void setLaunch(PlayerLaunch *launch);
    QQuickItem *page() const { return m_pageItem; }
    void setPage(QQuickItem *page);
    PlayerEngine *engine() const;
    QString title() const;
    bool hasError() const;
    QString errorCode() const;
    QString errorMessage() const;

    bool controlsVisible() const override { return m_controlsVisible; }
    bool cursorHidden() const { return !m_controlsVisible && !guideOpen(); }
    int statusLayerValue() const;
    int videoFit() const;
    Aspect aspect() const { return m_aspect; }
    QString aspectLabel() const;
    bool volumeBadgeVisible() const { return m_volumeBadgeVisible; }
    int volumeLevel() const;
    bool volumeMuted() const;
    bool recordingBadgeVisible() const;
    QString recordingBadgeText() const;
    QVariantMap errorCardMap() const;
    QString shownSubtitle() const;
    bool isLive() const;
    bool isPlaying() const;
    // Taken whenever the page reads them: the overlay is laid out again on every change.
    QString clockText() const;
    QString dateText() const;
    QString positionText() const;
    QString durationText() const;
    int positionSeconds() const;
    int durationSeconds() const;
    bool seekEnabled() const { return durationSeconds() >= 1; }
    bool channelButtonsShown() const;
    bool previousEnabled() const;
    bool nextEnabled() const;
    bool recordShown() const;
    bool recording() const;
    bool tvMode() const;
    QString prerollMetaText() const;
    QString imageUrl() const;
    bool isEpisode() const;
    bool isCatchup() const;
    // The catch-up skip overlay's clock: the pending target, else the viewer's position.
    QString catchupSkipClock() const;
    bool upNextShown() const;
    QString upNextTitle() const;
    QString upNextImage() const;
    QString upNextHeading() const;
    int upNextFocus() const;
    bool castShown() const;
    QString castingHeading() const;
    // The other copies of the title the error card offers.
    const QList<TitleVersion> &cardVersions() const { return m_versions; }

    PlayerSession *session() const { return m_session.get(); }
    PlayerGuideController *guide() const { return m_guide.get(); }
    PlayerRecording *recordingOps() const { return m_recording.get(); }
    bool guideOpen() const;
    bool liveGuideAvailable() const;
    // The programme strip of the control bar's live row.
    LiveEpgStripState *epgStrip() const { return m_epgStrip.get(); }
    void setFocusSeat(std::unique_ptr<PlayerFocusSeat> seat);

    // Input.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat);
    Q_INVOKABLE void pointerMoved();
    // A hover event at `at` (scene coordinates): counts as a move only when the pointer moved.
    // The scene repeats hover events for a resting pointer as the picture changes under it,
    // and a page that opens under the pointer gets one too.
    Q_INVOKABLE void pointerAt(QPointF at);
    Q_INVOKABLE void tapped();
    Q_INVOKABLE void doubleTapped();
    Q_INVOKABLE void verticalDragEnded(double velocityY);
    // The answer to Back: the page never leaves by itself.
    Q_INVOKABLE void back();
    // Leave now: saves, stops and closes the page.
    Q_INVOKABLE void exit();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void registerFocusNode(const QString &label, QQuickItem *item);
    Q_INVOKABLE bool surfaceToControls();

    // Controls.
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void zapPrev();
    Q_INVOKABLE void zapNext();
    Q_INVOKABLE void openChannelPicker();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void cycleAspect();
    Q_INVOKABLE void errorCardAction(int action);
    Q_INVOKABLE void openLiveGuide();
    Q_INVOKABLE void openGuide();
    Q_INVOKABLE void playUpNextNow();
    Q_INVOKABLE void cancelUpNext();
    Q_INVOKABLE void shareCurrentChannel();
    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void openMultiView();

    // The same, awaitable.
    QCoro::Task<void> togglePlayPauseTask();
    QCoro::Task<void> skip(int seconds);
    QCoro::Task<void> seekToTask(Duration position);
    QCoro::Task<void> openChannelPickerTask();
    QCoro::Task<void> openSettingsTask();
    // Sets a reminder for a programme of `on`, else of the channel on screen, and says so.
    QCoro::Task<void> setEpgReminder(EpgProgramme programme, std::optional<Playable> on = std::nullopt);
    // The error card's versions sheet; a version picked closes the player and opens its page.
    QCoro::Task<void> openVersionsFromCard();
    QCoro::Task<void> shareCurrentChannelTask();
    // Asks through `asking` while it counts as one of the player's modals.
    QCoro::Task<bool> askAsModal(QCoro::Task<bool> asking);
    // Two channels side by side over the player; completes once the player has reopened.
    QCoro::Task<void> onMultiView();

    // Casting: the controls' cast button hands the item to a receiver through the cast sheet;
    // completes once the sheet has closed and the item plays on, there or here.
    Q_INVOKABLE void cast();
    QCoro::Task<void> onCast();
    // The casting screen's stop button, and Back while casting.
    Q_INVOKABLE void stopCastingAndExit();
    QCoro::Task<void> stopCastingAndExitTask();
    // What this device's decoder could not play of the item, so the sheet warns before casting
    // it. The engine of this platform never reports one.
    void markCastMiss(CastMiss miss);

    bool seekable() const;
    Duration viewerPosition() const;
    // The position the controls show: a pending catch-up target, else the viewer's.
    Duration shownPosition() const;
    bool viewerPaused() const;
    bool waitingOnSource() const;

    // PlayerPage.
    bool routeIsCurrent() const override;
    void popWith(std::optional<Playable> result) override;
    Q_INVOKABLE void keepControls() override;
    void showControls() override;
    void scheduleHide() override;
    void focusErrorCard() override;
    void snack(const QString &text) override;
    bool modalOpen() const override;
    void applyVolume() override;
    void hideControls();
    void toggleControls();

Q_SIGNALS:
    void launchChanged();
    void pageChanged();
    void engineChanged();
    void stateChanged();
    void snackRequested(const QString &text);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void startWhenReady();
    NavRoute *route() const;
    bool resolveRoute();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onSessionChanged();
    void watchItem();
    void bindEpgStrip();
    QCoro::Task<QString> askEpgStripAction(EpgStripActionAsk ask);
    void changed() { Q_EMIT stateChanged(); }

    bool focusedOn(const QString &label) const;
    bool upNextKey(int key, bool autoRepeat);
    bool pcPlayerKey(int key, bool modifierDown, bool autoRepeat);
    bool pcZapKey(int key);
    bool remoteKey(int key, bool autoRepeat);
    void setVolume(const class PcVolume &volume);
    template<typename T>
    QCoro::Task<T> withModal(QCoro::Task<T> action);
    QCoro::Task<void> runSeek(Duration position);

    QPointer<PlayerLaunch> m_launch;
    QPointer<QQuickItem> m_pageItem;
    ProviderContainer *m_container = nullptr;
    std::unique_ptr<PlayerSession> m_session;
    std::unique_ptr<ViewRef> m_ref;
    std::unique_ptr<PlayerFocusSeat> m_focus;
    std::unique_ptr<LiveEpgStripState> m_epgStrip;
    std::unique_ptr<ViewRef> m_stripRef;
    QPointer<NavRoute> m_route;
    QMetaObject::Connection m_routeLookup;
    LifeGuard m_life;
    Clock *m_clock = nullptr;

    bool m_controlsVisible = false;
    std::unique_ptr<ClockTimer> m_hideTimer;
    int m_modalDepth = 0;
    std::unique_ptr<PlayerGuideController> m_guide;
    std::unique_ptr<PlayerRecording> m_recording;
    Aspect m_aspect = Aspect::fit;
    bool m_volumeBadgeVisible = false;
    std::unique_ptr<ClockTimer> m_volumeBadgeTimer;
    std::optional<QPointF> m_lastPointer;
    bool m_seekRunning = false;
    std::optional<Duration> m_pendingSeek;

    // From the holders the page watches.
    QString m_watchedKey;
    PlaylistHealth m_health = PlaylistHealth::ok;
    std::optional<qint64> m_recordStartedAtMs;
    bool m_recordNowRuns = false;
    bool m_canRecord = false;
    QList<TitleVersion> m_versions;
    bool m_versionsOpen = false;
};

} // namespace zv
