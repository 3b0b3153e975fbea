#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/provider.h"
#include "data/models/epg_entry.h"
#include "player/playable.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace zv {

class Clock;
class ClockTimer;

// The question of the strip's action dialog, and its answer: "record", "remind", "share" or
// empty (cancelled or closed).
struct EpgStripActionAsk
{
    QString title;
    QString label;      // the start as the strip words it
    bool share = false; // the share button is shown
};
using EpgStripActionAsker = std::function<QCoro::Task<QString>(QObject *context, EpgStripActionAsk ask)>;
// The dialog over the window of `context`; tests script the answer.
extern const Provider<EpgStripActionAsker> epgStripActionAskerProvider;

// What the strip is given. An empty action is one that is not offered.
struct LiveEpgStripInputs
{
    QList<EpgProgramme> programmes; // the channel's schedule in start order; may hold ended ones
    bool recordAllowed = false;
    std::function<void(EpgProgramme)> onRecord;
    std::function<void(EpgProgramme)> onRemind;
    std::function<void()> onShare;
    std::function<void()> onInteract;
    // Opens the action dialog and completes when it has closed.
    std::function<QCoro::Task<QString>(EpgStripActionAsk)> ask;
};

// A live stream the engine can write to a file: not HLS (its URL before any "?" does not end
// in ".m3u8").
bool liveStreamRecordable(const Playable &item);

// The programme strip of a live channel's control bar: one programme of the schedule at a time,
// the one on air unless the viewer steps to another with Left and Right while the strip has the
// focus; OK records it or, for a future one, asks what to do. Times are taken on the clock it
// is given (the player's), in UTC, and shown in local time. UI thread only.
class LiveEpgStripState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the player page")
    Q_PROPERTY(bool hasProgrammes READ hasProgrammes NOTIFY changed FINAL)
    Q_PROPERTY(int highlighted READ highlighted NOTIFY changed FINAL)
    Q_PROPERTY(bool focused READ focused NOTIFY changed FINAL)
    Q_PROPERTY(bool onAir READ onAir NOTIFY changed FINAL)
    Q_PROPERTY(bool future READ future NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(QString timesText READ timesText NOTIFY changed FINAL)
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY changed FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY changed FINAL)
    Q_PROPERTY(QString secondLine READ secondLine NOTIFY changed FINAL)
    Q_PROPERTY(bool secondLineAccent READ secondLineAccent NOTIFY changed FINAL)
    Q_PROPERTY(bool previousDimmed READ previousDimmed NOTIFY changed FINAL)
    Q_PROPERTY(bool nextDimmed READ nextDimmed NOTIFY changed FINAL)

public:
    explicit LiveEpgStripState(QObject *parent = nullptr);
    ~LiveEpgStripState() override;

    // The clock of "now" and of the strip's own refresh; nothing refreshes before it is set.
    void setClock(Clock *clock);
    void setInputs(LiveEpgStripInputs inputs);
    // Drops the clock and the actions, keeping what is shown, for a view that outlives the page.
    void stop();
    // The strip's focus node gained or lost the focus.
    Q_INVOKABLE void setFocused(bool focused);
    // A key press (or repeat) while the strip has the focus; false passes it on.
    Q_INVOKABLE bool onKey(int key, bool autoRepeat = false);

    // The programme on air now, else the next to start, else 0.
    int nowIndex() const;
    // The local clock time of an epoch second.
    static QString formatTime(qint64 epochSeconds);
    // The start label: the clock time today (or on a past day), "Tomorrow" and the time, else
    // the short weekday and the time; calendar days of the local zone.
    QString relative(qint64 epochSeconds) const;
    // The action dialog for `programme`; completes when it has closed and its action ran.
    QCoro::Task<void> chooseAction(EpgProgramme programme);

    const QList<EpgProgramme> &programmes() const { return m_inputs.programmes; }
    bool hasProgrammes() const { return !m_inputs.programmes.isEmpty(); }
    int highlighted() const { return m_highlighted; }
    bool focused() const { return m_focused; }
    // The action dialog is open; it holds the highlight where it was.
    bool dialogOpen() const { return m_dialogOpen; }
    bool onAir() const { return m_onAir; }
    bool future() const { return m_future; }
    QString title() const { return m_title; }
    QString timesText() const { return m_timesText; }
    bool progressShown() const { return m_progressShown; }
    double progress() const { return m_progress; }
    QString secondLine() const { return m_secondLine; }
    bool secondLineAccent() const { return m_secondLineAccent; }
    bool previousDimmed() const { return m_highlighted <= 0; }
    bool nextDimmed() const { return m_highlighted >= m_inputs.programmes.size() - 1; }

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    void armRefresh();
    qint64 nowSeconds() const;
    QDateTime nowLocal() const;
    void interact() const;

    Clock *m_clock = nullptr;
    std::unique_ptr<ClockTimer> m_refresh;
    LiveEpgStripInputs m_inputs;
    bool m_built = false;
    int m_highlighted = 0;
    bool m_focused = false;
    bool m_dialogOpen = false;

    bool m_onAir = false;
    bool m_future = false;
    QString m_title;
    QString m_timesText;
    bool m_progressShown = false;
    double m_progress = 0;
    QString m_secondLine;
    bool m_secondLineAccent = false;
    LifeGuard m_life;
};

} // namespace zv
