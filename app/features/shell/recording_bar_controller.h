#pragma once

#include "core/async/clock_timer.h"
#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "state/recording_lines.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class Clock;
class ViewRef;

// One running recording as the bar shows it.
struct RecordingChip
{
    // A record-now's id, or a running booking's.
    qint64 id = 0;
    bool recordNow = false;
    QString channelId; // empty for a booking
    QString title;
    std::optional<QString> relayUrl;
    std::optional<qint64> startMs;
    std::optional<ActiveRecording> recording; // the record-now itself

    // What the row is made of: the clock text is not part of it.
    bool sameRow(const RecordingChip &other) const
    {
        return id == other.id && recordNow == other.recordNow && channelId == other.channelId && title == other.title
            && relayUrl == other.relayUrl && startMs == other.startMs;
    }
};

// The bar's chips. A new list resets the model only when the rows themselves change, so the
// delegate holding the keyboard focus survives the clock texts moving on.
class RecordingChipModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the recording bar")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { TitleRole = Qt::UserRole + 1, ElapsedRole, HasRelayRole, RecordNowRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_chips.size()); }
    const QList<RecordingChip> &chips() const { return m_chips; }
    // Resets when the rows differ; otherwise only the changed clock texts are announced.
    void show(QList<RecordingChip> chips, const QStringList &elapsed);

Q_SIGNALS:
    void countChanged();

private:
    QList<RecordingChip> m_chips;
    QStringList m_elapsed;
};

// The bar along the bottom of the shell's content: every running recording as a chip with its
// running time, a sheet to watch or stop it, the re-attaching of recordings begun in the
// background and, when one of those took the line the full-screen player used, closing the
// player with a word why. RecordingBar.qml lays it out. UI thread only.
class RecordingBarController : public ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)
    Q_PROPERTY(zv::RecordingChipModel *chips READ chips CONSTANT FINAL)
    Q_PROPERTY(bool tickerRunning READ tickerRunning NOTIFY tickerRunningChanged FINAL)
    // A zv::Clock; the system clock when none is given.
    Q_PROPERTY(QObject *clock READ clockObject WRITE setClockObject NOTIFY clockChanged FINAL)
    // The item popups, players and notices are shown over.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)

public:
    static constexpr std::chrono::seconds kTick{1};

    explicit RecordingBarController(QObject *parent = nullptr);
    ~RecordingBarController() override;

    // For C++ owners and tests; a QML-made controller finds the engine's container.
    void attach(ProviderContainer &container, Clock &clock);

    bool shown() const { return m_shown; }
    RecordingChipModel *chips() { return &m_chips; }
    bool tickerRunning() const { return m_ticker && m_ticker->isActive(); }
    QObject *clockObject() const { return m_clockObject; }
    void setClockObject(QObject *clock);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    // "00:59" under an hour, "1:01:05" from one hour on; a start in the future counts as now.
    static QString elapsed(qint64 startMs, qint64 nowMs);

    // Opens the watch / stop sheet of the chip at `index`; completes when its action is done.
    Q_INVOKABLE void openChip(int index);

    QCoro::Task<void> recordingActions(RecordingChip chip);
    QCoro::Task<void> releaseLineForRecording();

Q_SIGNALS:
    void shownChanged();
    void tickerRunningChanged();
    void clockChanged();
    void viewChanged();
    // Watching from the bar leaves the viewer on the Live tab afterwards.
    void liveTabRequested();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    Clock &clock() const;
    void rebuild();
    void armTicker(bool on);
    void adoptIfNeeded(int runningScheduled);
    QCoro::Task<void> adopt();
    QCoro::Task<void> watch(RecordingChip chip);
    QCoro::Task<void> stop(RecordingChip chip);
    QCoro::Task<void> showRecordingTookLineDialog(ActiveRecording recording);
    QObject *context() const;

    std::unique_ptr<ViewRef> m_ref;
    RecordingChipModel m_chips;
    QList<ActiveRecording> m_active;
    QList<ScheduledRecording> m_scheduled;
    std::unique_ptr<ClockTimer> m_ticker;
    QPointer<QObject> m_clockObject;
    Clock *m_clock = nullptr;
    QPointer<QQuickItem> m_view;
    bool m_shown = false;
    bool m_adopting = false;
    LifeGuard m_life;
};

// One question the bar asks in a popup (the sheet of a chip, the took-line dialog): what it
// shows and the viewer's choice, "watch", "stop" or "dismiss"; the first choice counts.
class RecordingBarPrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the recording bar")
    Q_PROPERTY(QString heading READ heading CONSTANT FINAL)
    Q_PROPERTY(QString body READ body CONSTANT FINAL)
    Q_PROPERTY(bool hasWatch READ hasWatch CONSTANT FINAL)

public:
    RecordingBarPrompt(QString heading, QString body, bool hasWatch, QObject *parent = nullptr)
        : QObject(parent), m_heading(std::move(heading)), m_body(std::move(body)), m_hasWatch(hasWatch)
    {
    }
    QString heading() const { return m_heading; }
    QString body() const { return m_body; }
    bool hasWatch() const { return m_hasWatch; }
    QString choice() const { return m_choice; }
    Q_INVOKABLE void choose(const QString &choice)
    {
        if (m_choice.isEmpty())
            m_choice = choice;
    }

private:
    QString m_heading;
    QString m_body;
    bool m_hasWatch = false;
    QString m_choice;
};

} // namespace zv
