#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "features/recordings/recording_library.h"
#include "player/playable.h"
#include "state/recording_lines.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QQuickItem;

namespace zv {

class ClockTimer;
class ViewRef;

// The recordings screen: the running record-nows with their clocks, the bookings and the
// finished files, under a banner that tells how much recording time the disk still holds.
// It owns no recording state: every list comes from the recording providers and is refreshed by
// invalidating them after an action. UI thread only.

// The colours the screen names.
inline constexpr QRgb kRecordingAmber = 0xFFFFB020;      // a retention line about to run out
inline constexpr QRgb kRecordingStorageAmber = 0xFFE0A33A; // the storage boxes
inline constexpr QRgb kRecordingKeptGreen = 0xFF1DB954;
inline constexpr QRgb kRecordingRunningRed = 0xFFE23B3B;

// "59:59" under an hour, else "1:00:05"; a negative span reads "00:00".
QString recordingElapsedLabel(qint64 elapsedMs);
// "95min" below 120 minutes, else whole hours, "3h".
QString recordingCapacityLabel(qint64 seconds);
// "2.4 GB" from 1 GiB, else whole MiB, "612 MB".
QString recordingFreeLabel(qint64 bytes);

// What the storage banner shows for the recorder's target (none: no target, or still read).
struct RecordingStorageBanner
{
    enum class Kind { NoSpace, Low, Room };
    Kind kind = Kind::NoSpace;
    QString icon;
    QString title; // empty for NoSpace
    QString body;
    bool operator==(const RecordingStorageBanner &) const = default;
};
RecordingStorageBanner recordingStorageBanner(const std::optional<ScheduleTarget> &target);

// A finished recording's retention line: "Kept" in green, else the days left, amber at 2 or less.
struct RecordingRetention
{
    QString text;
    QColor color; // invalid: the palette's third text colour
    bool operator==(const RecordingRetention &) const = default;
};
RecordingRetention recordingRetention(bool kept, int daysLeft);

// "Recording now · 1h 30m" while the booking runs, else "14-12-26 · 21:05 · 1h 30m".
QString scheduledRecordingSubLine(const ScheduledRecording &booking, qint64 nowMs);
// "Recording now", then " · " and the clock when there is one.
QString activeRecordingSubLine(const std::optional<QString> &elapsed);
// "05-03-25 · 21:07 · 42m 07s · 1024 MB" from a recording's stamp, length and size label: the
// length left out when there is none.
QString recordingDetailsLine(const QString &stamp, const std::optional<QString> &length, const QString &size);

// Where the focus goes once `stopped` of the banners shown as `shown` has stopped: the stop
// button of the banner that moved into its place (or the last one); none: the first finished row.
std::optional<qint64> stopFocusTarget(const QList<qint64> &shown, qint64 stopped);

// The local file played as a film from its start.
Playable recordingPlayable(const Recording &recording);

// The bookings shown as rows: a record-now is also a booking and shows once, as its banner.
QList<ScheduledRecording> scheduledRowsOf(const QList<ScheduledRecording> &bookings, const QList<ActiveRecording> &actives);

// Rows under a key (their first role): a new list with the same keys only changes the rows'
// data, so the delegates, and the focus in them, stay; rows that went or came are removed or
// inserted one by one. Only a change of order resets.
class RecordingsScreenRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    RecordingsScreenRows(QList<QByteArray> roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    // Each row holds one value per role, its key first.
    void sync(QList<QVariantList> rows);
    // One row's values, its key unchanged.
    void setRow(int row, QVariantList values);
    // The index of the row with this key, or -1.
    Q_INVOKABLE int indexOfKey(const QVariant &key) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QList<QVariantList> m_rows;
};

class RecordingsScreenController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged FINAL)
    // The item the dialogs and the snack bar open over; its being visible in a window is what
    // "still shown" means after an action.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    Q_PROPERTY(ListState listState READ listState NOTIFY listChanged FINAL)
    Q_PROPERTY(zv::RecordingsScreenRows *actives READ actives CONSTANT FINAL)
    Q_PROPERTY(zv::RecordingsScreenRows *scheduled READ scheduled CONSTANT FINAL)
    Q_PROPERTY(zv::RecordingsScreenRows *recordings READ recordings CONSTANT FINAL)
    // Standalone with nothing running or booked, the first finished row takes the focus.
    Q_PROPERTY(bool firstRowAutofocus READ firstRowAutofocus NOTIFY listChanged FINAL)
    Q_PROPERTY(bool tickerRunning READ tickerRunning NOTIFY tickerRunningChanged FINAL)
    Q_PROPERTY(BannerKind bannerKind READ bannerKind NOTIFY bannerChanged FINAL)
    Q_PROPERTY(QString bannerIcon READ bannerIcon NOTIFY bannerChanged FINAL)
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY bannerChanged FINAL)
    Q_PROPERTY(QString bannerBody READ bannerBody NOTIFY bannerChanged FINAL)
    Q_PROPERTY(QColor bannerTone READ bannerTone CONSTANT FINAL)
    Q_PROPERTY(QString pcNote READ pcNote CONSTANT FINAL)

public:
    enum class ListState { Loading, Failed, Empty, Rows };
    Q_ENUM(ListState)
    enum class BannerKind { NoSpace, Low, Room };
    Q_ENUM(BannerKind)

    // Roles of the three row models, by their keys.
    enum ActiveRole { ActiveId, ActiveTitle, ActiveSubLine };
    enum ScheduledRole { ScheduledId, ScheduledTitle, ScheduledSubLine, ScheduledRunning };
    enum RecordingRole { RecordingPath, RecordingName, RecordingDetails, RecordingRetentionText, RecordingRetentionColor,
                         RecordingKept };

    explicit RecordingsScreenController(QObject *parent = nullptr);
    ~RecordingsScreenController() override;

    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);
    QQuickItem *view() const;
    void setView(QQuickItem *view);
    ListState listState() const { return m_listState; }
    RecordingsScreenRows *actives() { return &m_actives; }
    RecordingsScreenRows *scheduled() { return &m_scheduled; }
    RecordingsScreenRows *recordings() { return &m_recordings; }
    bool firstRowAutofocus() const;
    bool tickerRunning() const;
    BannerKind bannerKind() const { return BannerKind(int(m_banner.kind)); }
    QString bannerIcon() const { return m_banner.icon; }
    QString bannerTitle() const { return m_banner.title; }
    QString bannerBody() const { return m_banner.body; }
    QColor bannerTone() const { return QColor::fromRgba(kRecordingStorageAmber); }
    QString pcNote() const { return desktopRecordingNeedsApp(); }

    Q_INVOKABLE void stop(int row);
    Q_INVOKABLE void cancelScheduled(int row);
    Q_INVOKABLE void play(int row);
    Q_INVOKABLE void deleteRecording(int row);
    Q_INVOKABLE void toggleKept(int row);

Q_SIGNALS:
    void embeddedChanged();
    void viewChanged();
    void listChanged();
    void bannerChanged();
    void tickerRunningChanged();
    // After a stop: the focus node to take the focus after the next frame, "rec-stop-<id>" or
    // "recordings-first-row".
    void focusRequested(const QString &node);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    // Every row's texts anew.
    void retext();
    // A ticker second: the clocks only.
    void tick();
    // The banners' and bookings' rows; answers the clocks of the files being written.
    QHash<QString, QString> syncActives(qint64 now);
    QVariantList recordingRow(qsizetype i, qint64 now, const QHash<QString, QString> &elapsed) const;
    void armTicker(bool on);
    bool shown() const;
    QObject *context();
    qint64 nowMs() const;
    QCoro::Task<void> stopOne(ActiveRecording recording, QList<qint64> shown);
    QCoro::Task<void> askCancel(ScheduledRecording booking);
    QCoro::Task<void> askDelete(Recording recording);
    QCoro::Task<bool> confirm(QString titleKey, QString content, QString dismissKey, QString confirmKey);

    bool m_embedded = false;
    QPointer<QQuickItem> m_view;
    ListState m_listState = ListState::Loading;
    RecordingStorageBanner m_banner;
    RecordingsScreenRows m_actives;
    RecordingsScreenRows m_scheduled;
    RecordingsScreenRows m_recordings;

    // What the last build showed, for the actions and the ticker's new texts.
    QList<ActiveRecording> m_shownActives;
    QList<ScheduledRecording> m_shownScheduled;
    QList<Recording> m_shownRecordings;
    // What a file's row shows that no clock changes.
    struct RecordingTexts
    {
        QString stamp;
        QString size;
        std::optional<QString> length;
    };
    QList<RecordingTexts> m_recordingTexts;
    // The files whose rows showed a clock at the last retext or tick.
    QHash<QString, QString> m_growing;
    QDate m_retextedDay;
    std::optional<QSet<QString>> m_kept;
    std::optional<ScheduleTarget> m_target;

    bool m_dialogOpen = false;
    std::unique_ptr<ClockTimer> m_ticker;
    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
