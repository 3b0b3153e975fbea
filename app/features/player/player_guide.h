#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "data/models/epg_entry.h"
#include "player/playable.h"
#include "state/guide/guide_channel_rows.h"
#include "state/guide/guide_navigation.h"
#include "state/guide/guide_sources.h"
#include "state/recording_lines.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class ClockTimer;
class GuideStatusLine;
class NavRoute;
class PlayerScreenController;
class ProviderContainer;
class ViewRef;

// The category the full guide page opens on: none when the id is none or hidden, else the id.
std::optional<QString> guideGridCategory(const std::optional<QString> &categoryId, const QSet<QString> &hiddenLiveCategoryIds);

// The guide over the picture of the player page: sources, the channels of the zap list and the
// highlighted channel's days, with their actions, driven by the keys the page hands over while
// it is open; and the full guide page pushed from the controls. Owned by the player screen's
// controller and alive as long as it; timers run on the player's clock. UI thread only.
class PlayerGuideController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the player screen")

    // Open and there is a zap list to show.
    Q_PROPERTY(bool shown READ shown NOTIFY changed FINAL)
    Q_PROPERTY(int pane READ pane NOTIFY changed FINAL)
    Q_PROPERTY(int channelIndex READ channelIndex NOTIFY changed FINAL)
    Q_PROPERTY(int day READ day NOTIFY changed FINAL)
    Q_PROPERTY(int programmeIndex READ programmeIndex NOTIFY changed FINAL)
    Q_PROPERTY(int actionIndex READ actionIndex NOTIFY changed FINAL)
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY changed FINAL)
    Q_PROPERTY(QStringList sourceLabels READ sourceLabels NOTIFY changed FINAL)
    Q_PROPERTY(bool sourcesLoaded READ sourcesLoaded NOTIFY changed FINAL)
    Q_PROPERTY(bool sourceLoading READ sourceLoading NOTIFY changed FINAL)
    Q_PROPERTY(zv::GuideChannelListModel *channels READ channels CONSTANT FINAL)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY changed FINAL)
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY changed FINAL)
    // The content id of the item on screen: the overlay marks that channel.
    Q_PROPERTY(QString playingStreamId READ playingStreamId NOTIFY changed FINAL)
    Q_PROPERTY(qint64 nowMs READ nowMs NOTIFY changed FINAL)
    Q_PROPERTY(QString clockText READ clockText NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList dayTabs READ dayTabs NOTIFY changed FINAL)
    Q_PROPERTY(QString scheduleTitle READ scheduleTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString scheduleHeading READ scheduleHeading NOTIFY changed FINAL)
    Q_PROPERTY(bool scheduleLoading READ scheduleLoading NOTIFY changed FINAL)
    Q_PROPERTY(bool scheduleFailed READ scheduleFailed NOTIFY changed FINAL)
    Q_PROPERTY(QString scheduleEmptyText READ scheduleEmptyText NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList programmeRows READ programmeRows NOTIFY changed FINAL)
    Q_PROPERTY(bool showLogos READ showLogos NOTIFY changed FINAL)
    Q_PROPERTY(QString message READ message NOTIFY changed FINAL)
    Q_PROPERTY(bool routeOpen READ routeOpen NOTIFY changed FINAL)

public:
    // A source is switched to with at most this many channels.
    static constexpr int sourceChannelCap = 300;
    static constexpr std::chrono::milliseconds categoryDebounce{550};

    PlayerGuideController(ProviderContainer &container, PlayerScreenController &screen, Clock &clock,
                          QObject *parent = nullptr);
    ~PlayerGuideController() override;

    bool isOpen() const { return m_open; }
    bool shown() const;
    int pane() const { return m_nav.pane; }
    GuidePane returnPane() const { return m_nav.returnPane; }
    int channelIndex() const { return m_nav.channel; }
    int day() const { return m_nav.day; }
    int programmeIndex() const { return m_nav.programme; }
    int actionIndex() const { return m_nav.action; }
    int categoryIndex() const { return m_nav.category; }
    const std::optional<QList<GuideSource>> &sources() const { return m_sources; }
    QStringList sourceLabels() const;
    bool sourcesLoaded() const { return m_sources.has_value(); }
    bool sourceLoading() const { return m_sourceLoading; }
    GuideChannelListModel *channels() const { return m_channelsModel; }
    int channelCount() const;
    QString sourceLabel() const;
    QString playingStreamId() const;
    qint64 nowMs() const;
    QString clockText() const;
    QVariantList dayTabs() const;
    QString scheduleTitle() const;
    QString scheduleHeading() const;
    bool scheduleLoading() const { return m_scheduleLoading; }
    bool scheduleFailed() const { return m_scheduleFailed; }
    QString scheduleEmptyText() const;
    QVariantList programmeRows() const { return m_programmeRows; }
    bool showLogos() const { return m_showLogos; }
    QString message() const;
    bool routeOpen() const { return m_routeOpen; }
    // The second chip (record or cancel) is offered.
    bool recordChipShown() const { return m_recordOffered && m_canRecord; }

    // The highlighted channel's programmes of the guide day; empty while its schedule loads.
    QList<EpgProgramme> programmes() const;

    // Opens the overlay over the picture, on the zap list's current channel and source.
    void openLiveGuide();
    void closeGuide();
    // A key press or repeat while the overlay is open; every one is taken.
    void handleKey(int key);
    // Says `text` in the hint bar for 4 s.
    void say(const QString &text);
    // Puts the source's channels into the zap list. While one switch runs, the latest request
    // made meanwhile runs after it.
    QCoro::Task<void> switchSource(GuideSource source);
    // The full guide page; completes when it has closed.
    QCoro::Task<void> openGuide();
    // The page's grid handed back the channel the viewer picked.
    Q_INVOKABLE void pickFromGrid(const QVariant &playable);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadSources();
    QCoro::Task<void> runSwitch(GuideSource source);
    void syncCategoryIndex();
    void restartCategoryDebounce();
    void chooseChannel();
    void programmeAction();
    void recordAction(const EpgProgramme &programme, const Playable &on, int index, bool running);
    // The zap entry under the highlight (clamped), with its index.
    std::optional<std::pair<int, Playable>> highlighted() const;
    bool onScreen(const Playable &entry) const;
    bool mounted() const;
    const LiveZapContext *zap() const;

    void update();
    void rebind();
    void readWatched();
    void rebuildRows();

    ProviderContainer &m_container;
    PlayerScreenController &m_screen;
    Clock &m_clock;

    bool m_open = false;
    GuideNavigation m_nav;
    std::optional<QList<GuideSource>> m_sources;
    bool m_sourcesLoading = false;
    bool m_sourceLoading = false;
    std::optional<GuideSource> m_pendingSource;
    GuideChannelListModel *m_channelsModel = nullptr;
    std::unique_ptr<ClockTimer> m_categoryTimer;
    std::unique_ptr<GuideStatusLine> m_message;

    bool m_routeOpen = false;
    bool m_picked = false;
    QPointer<NavRoute> m_guideRoute;

    // What the overlay watches for the highlighted channel.
    std::unique_ptr<ViewRef> m_ref;
    std::optional<QString> m_boundKey;
    QList<EpgProgramme> m_schedule;
    bool m_scheduleLoading = false;
    bool m_scheduleFailed = false;
    QList<ScheduledRecording> m_bookings;
    QSet<QString> m_reminderSlots;
    bool m_recordingNow = false;
    bool m_canRecord = false;
    bool m_recordOffered = false;
    bool m_showLogos = true;
    int m_padBefore = 0;
    QVariantList m_programmeRows;

    LifeGuard m_life;
};

// The clock at the end of the full guide page's bar: the time over today's date, renewed every
// 20 s on the player's clock.
class GuideClockController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString timeText READ timeText NOTIFY ticked FINAL)
    Q_PROPERTY(QString dateText READ dateText NOTIFY ticked FINAL)

public:
    static constexpr std::chrono::seconds refresh{20};

    explicit GuideClockController(QObject *parent = nullptr);
    ~GuideClockController() override;

    QString timeText() const;
    // "EEE, d MMM" in English, such as "Sun, 31 Mar".
    QString dateText() const;

Q_SIGNALS:
    void ticked();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    Clock *m_clock = nullptr;
    std::unique_ptr<ClockTimer> m_timer;
};

} // namespace zv
