#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"
#include "features/guide/guide_routes.h"
#include "player/playable.h"
#include "state/guide/guide_channel_rows.h"
#include "state/guide/guide_navigation.h"
#include "state/guide/guide_pane.h"
#include "state/guide/guide_sources.h"
#include "state/recording_lines.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class Clock;
class ClockTimer;
class GuideStatusLine;
class ViewRef;

// What openLiveGuideScreen hands its page: the caller's arguments, owned by the page's route.
class LiveGuideLaunch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by openLiveGuideScreen")

public:
    explicit LiveGuideLaunch(LiveGuideArgs args, QObject *parent = nullptr) : QObject(parent), m_args(std::move(args)) {}
    const LiveGuideArgs &args() const { return m_args; }

private:
    LiveGuideArgs m_args;
};

// The full live guide: sources, channels of the open source, seven days of the selected
// channel and the programme actions, all driven by keys (handleKey) and taps (the on…
// callbacks). It owns every index and draws through GuideOverlay, which only shows them.
// Timers run on the Live clock. UI thread only.
class LiveGuideController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject *launch READ launch WRITE setLaunch NOTIFY launchChanged FINAL)

    Q_PROPERTY(int pane READ pane NOTIFY navigationChanged FINAL)
    Q_PROPERTY(int channelIndex READ channelIndex NOTIFY navigationChanged FINAL)
    Q_PROPERTY(int day READ day NOTIFY navigationChanged FINAL)
    Q_PROPERTY(int programmeIndex READ programmeIndex NOTIFY navigationChanged FINAL)
    Q_PROPERTY(int actionIndex READ actionIndex NOTIFY navigationChanged FINAL)
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY navigationChanged FINAL)

    Q_PROPERTY(bool sourcesLoaded READ sourcesLoaded NOTIFY sourcesChanged FINAL)
    // The labels of the shown source list (all sources filtered by the category query).
    Q_PROPERTY(QStringList sourceLabels READ sourceLabels NOTIFY sourcesChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString categoryQuery READ categoryQuery NOTIFY sourcesChanged FINAL)
    Q_PROPERTY(QString channelQuery READ channelQuery NOTIFY channelsChanged FINAL)

    // The shown channels, in the shown zap's order.
    Q_PROPERTY(zv::GuideChannelListModel *channels READ channels CONSTANT FINAL)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelsChanged FINAL)
    // The open source's label; empty before one opened.
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY channelsChanged FINAL)

    // "Now" of the last change, and what depends on it: the header's clock and day tabs.
    Q_PROPERTY(qint64 nowMs READ nowMs NOTIFY navigationChanged FINAL)
    Q_PROPERTY(QString clockText READ clockText NOTIFY navigationChanged FINAL)
    // [{top, bottom}] for days 0..6.
    Q_PROPERTY(QVariantList dayTabs READ dayTabs NOTIFY navigationChanged FINAL)

    // The schedule column of the selected channel (the first while the search row is selected).
    Q_PROPERTY(QString scheduleTitle READ scheduleTitle NOTIFY scheduleChanged FINAL)
    Q_PROPERTY(QString scheduleHeading READ scheduleHeading NOTIFY scheduleChanged FINAL)
    Q_PROPERTY(bool scheduleLoading READ scheduleLoading NOTIFY scheduleChanged FINAL)
    Q_PROPERTY(bool scheduleFailed READ scheduleFailed NOTIFY scheduleChanged FINAL)
    // The text of an empty day.
    Q_PROPERTY(QString scheduleEmptyText READ scheduleEmptyText NOTIFY scheduleChanged FINAL)
    // One map per programme of the day window (guideProgrammeRowsVariant).
    Q_PROPERTY(QVariantList programmeRows READ programmeRows NOTIFY scheduleChanged FINAL)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY scheduleChanged FINAL)
    Q_PROPERTY(bool showLogos READ showLogos NOTIFY scheduleChanged FINAL)

    Q_PROPERTY(QString status READ status NOTIFY statusChanged FINAL)

public:
    // A source is opened with at most this many channels.
    static constexpr int sourceChannelCap = 300;
    static constexpr int categoryPreviewMs = 550;

    explicit LiveGuideController(QObject *parent = nullptr);
    ~LiveGuideController() override;

    QObject *launch() const { return m_launch; }
    void setLaunch(QObject *launch);
    // For C++ owners and tests: set before attaching.
    void setArgs(LiveGuideArgs args);

    int pane() const { return m_nav.pane; }
    int channelIndex() const { return m_nav.channel; }
    int day() const { return m_nav.day; }
    int programmeIndex() const { return m_nav.programme; }
    int actionIndex() const { return m_nav.action; }
    int categoryIndex() const { return m_nav.category; }
    GuidePane returnPane() const { return m_nav.returnPane; }

    bool sourcesLoaded() const { return m_sources.has_value(); }
    QList<GuideSource> shownSources() const;
    QStringList sourceLabels() const;
    bool busy() const { return m_busy; }
    QString categoryQuery() const { return m_categoryQuery; }
    QString channelQuery() const { return m_channelQuery; }

    GuideChannelListModel *channels() const { return m_channelsModel; }
    int channelCount() const { return int(m_shownZap.size()); }
    QString sourceLabel() const { return m_sourceLabel; }
    const QList<LiveChannel> &shownChannels() const { return m_shownChannels; }
    const QList<Playable> &shownZap() const { return m_shownZap; }
    const QList<LiveChannel> &sourceChannels() const { return m_sourceChannels; }

    qint64 nowMs() const { return m_nowMs; }
    QString clockText() const;
    QVariantList dayTabs() const;

    QString scheduleTitle() const;
    QString scheduleHeading() const;
    bool scheduleLoading() const { return m_scheduleLoading; }
    bool scheduleFailed() const { return m_scheduleFailed; }
    QString scheduleEmptyText() const;
    QVariantList programmeRows() const { return m_programmeRows; }
    bool canRecord() const { return m_canRecord; }
    bool showLogos() const { return m_showLogos; }
    // The selected channel's programmes of the selected day, as loaded now.
    QList<EpgProgramme> dayWindow() const;

    QString status() const;

    // A key press or repeat; true for every one (the guide takes all keys).
    Q_INVOKABLE bool handleKey(int key, int modifiers = 0, bool isRepeat = false);

    // Taps on the overlay.
    Q_INVOKABLE void onDay(int day);
    Q_INVOKABLE void onCategory(int index);
    Q_INVOKABLE void onChannel(int index);
    Q_INVOKABLE void onProgramme(int index);
    Q_INVOKABLE void onAction(int index);
    Q_INVOKABLE void onBack();

    // The on-screen keyboard's text after each change (editQueryRequested opened it).
    Q_INVOKABLE void setCategoryQuery(const QString &text);
    Q_INVOKABLE void setChannelQuery(const QString &text);

    // Opens a source now, or after the running opening when one runs (the latest request
    // made meanwhile wins).
    void requestSource(const GuideSource &source);

Q_SIGNALS:
    void launchChanged();
    void navigationChanged();
    void sourcesChanged();
    void busyChanged();
    void channelsChanged();
    void scheduleChanged();
    void statusChanged();
    // The page should pop its route.
    void closeRequested();
    // The page should open the on-screen keyboard on the category (or channel) query and feed
    // its text back through setCategoryQuery / setChannelQuery.
    void editQueryRequested(bool channels, const QString &text, const QString &hint, const QString &label);
    // A source's channels were taken in.
    void sourceOpened(const QString &label);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    QCoro::Task<void> loadSources();
    QCoro::Task<void> openFirstSource();
    QCoro::Task<void> runOpening(GuideSource source);
    QCoro::Task<void> playTask(int position);
    QCoro::Task<void> chipTask(int chip);

    void say(const QString &text);
    void close();
    void play(int position);
    void runChip(int chip);
    void editQuery(bool channels);
    void restartCategoryPreview();
    void openCategoryRow(int index);
    void syncCategoryIndex();
    void applyChannelFilter();
    void primeLogos();

    // Re-reads the clock and tells the view; every state change ends here.
    void changed();
    void rebindSchedule();
    void readSchedule();
    void rebuildRows();
    int selectedPosition() const;
    std::optional<LiveChannel> selectedChannel() const;

    QObject *m_launch = nullptr;
    LiveGuideArgs m_args;

    // Search rows above the categories and channels; OK on the day tabs does nothing.
    GuideNavigation m_nav{GuideNavigationOptions{.searchRows = true, .datesOkOpensProgrammes = false, .isOkKey = {}}};

    std::optional<QList<GuideSource>> m_sources;
    bool m_busy = false;
    std::optional<GuideSource> m_pending;
    QString m_categoryQuery;
    QString m_channelQuery;

    QList<LiveChannel> m_sourceChannels;
    QList<Playable> m_sourceZap;
    bool m_hasSourceZap = false;
    QString m_sourceLabel;
    std::optional<QString> m_sourceKey;
    QList<LiveChannel> m_shownChannels;
    QList<Playable> m_shownZap;
    GuideChannelListModel *m_channelsModel = nullptr;

    qint64 m_nowMs = 0;
    QString m_primedRange;

    // What the schedule column watches for the selected channel.
    std::optional<QString> m_boundKey;
    QList<EpgProgramme> m_schedule;
    bool m_scheduleLoading = false;
    bool m_scheduleFailed = false;
    QList<ScheduledRecording> m_bookings;
    QSet<QString> m_reminderSlots;
    bool m_recordingNow = false;
    bool m_canRecord = false;
    bool m_showLogos = true;
    int m_padBefore = 0;
    QVariantList m_programmeRows;

    Clock *m_clock = nullptr;
    std::unique_ptr<ClockTimer> m_categoryTimer;
    std::unique_ptr<GuideStatusLine> m_status;
    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
