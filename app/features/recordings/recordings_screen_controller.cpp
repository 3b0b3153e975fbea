/*
 * Turns the values of the recording providers into the rows, banner and focus requests of the
 * recordings screen. onAttached binds a ViewRef to rebuild, which stores what is shown, builds the
 * texts through the free functions and syncs three row models. While a recording is active, a
 * one-second ticker renews the clock texts, and it renews every text when the date changes.
 * Actions take a row index into the lists of the last rebuild; they leave the rows alone and let
 * refreshed providers bring the result back through rebuild.
 */
#include "features/recordings/recordings_screen_controller.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/player/player_routes.h"
#include "features/recordings/recordings_routes.h"
#include "widgets/popup_stage.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcRecordingsScreen, "zv.recordings.screen")

using namespace std::chrono_literals;

const QUrl kRecordingsDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/RecordingsScreenDialog.qml"));
const QString kScreenDot = QStringLiteral(" · ");
constexpr qint64 kScreenGiB = 1'073'741'824;
constexpr qint64 kScreenMiB = 1'048'576;
// Free bytes from which the banner is a plain row: 3 GiB.
constexpr qint64 kScreenRoomyBytes = 3 * kScreenGiB;
constexpr auto kStoppedNoticeTime = 3s;

// Pads but never cuts: 7 gives "07", 123 stays "123".
QString screenTwoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QString screenStorageText(const QString &key)
{
    return uiText(recordingStorageKey(key));
}

} // namespace

// Whole seconds, rounded down; the hours are not padded. 3,725,000 ms is 3725 s: 3725 / 60 % 60 is
// 2 minutes, 3725 % 60 is 5 seconds and 3725 / 3600 is 1 hour, so "1:02:05".
QString recordingElapsedLabel(qint64 elapsedMs)
{
    // A clock set back after the start would give a negative span; it is held at zero.
    const qint64 seconds = std::max<qint64>(0, elapsedMs / 1000);
    const qint64 minutes = seconds / 60 % 60;
    if (seconds < 3600)
        return screenTwoDigits(minutes) + u':' + screenTwoDigits(seconds % 60);
    return QString::number(seconds / 3600) + u':' + screenTwoDigits(minutes) + u':' + screenTwoDigits(seconds % 60);
}

// Rounds down at both steps: 7199 s is 119 minutes and stays in minutes, 7200 s becomes "2h", and
// 10,799 s (179 minutes) is still "2h".
QString recordingCapacityLabel(qint64 seconds)
{
    const qint64 minutes = seconds / 60;
    if (minutes < 120)
        return QString::number(minutes) + uiText(QStringLiteral("minutes_short"));
    return QString::number(minutes / 60) + u'h';
}

QString recordingFreeLabel(qint64 bytes)
{
    // The unit is chosen from the exact byte count, before rounding: 1.5 GiB reads "1.5 GB", while
    // one byte under 1 GiB rounds up to "1024 MB".
    if (bytes >= kScreenGiB)
        return QString::number(double(bytes) / double(kScreenGiB), 'f', 1) + QStringLiteral(" GB");
    return QString::number(std::llround(double(bytes) / double(kScreenMiB))) + QStringLiteral(" MB");
}

// Picks one of three banners from the free bytes. The capacity in seconds affects the wording, not
// the kind.
RecordingStorageBanner recordingStorageBanner(const std::optional<ScheduleTarget> &target)
{
    RecordingStorageBanner banner;
    // A missing target and a full disk give the same banner. Returning here also means the code
    // below can dereference the target.
    if (!target || target->freeBytes <= 0) {
        banner.kind = RecordingStorageBanner::Kind::NoSpace;
        banner.icon = QStringLiteral("warning");
        banner.body = screenStorageText(QStringLiteral("recording_space_none"));
        return banner;
    }
    const qint64 capacity = target->approxCapacitySeconds();
    const QString capacityLabel = recordingCapacityLabel(capacity);
    // Exactly 3 GiB already counts as roomy.
    if (target->freeBytes < kScreenRoomyBytes) {
        banner.kind = RecordingStorageBanner::Kind::Low;
        banner.icon = QStringLiteral("sd_card_alert");
        banner.title = uiText(QStringLiteral("recording_low_space_title"));
        // One pass: what a label brings in is never filled again.
        const bool room = capacity / 60 > 0;
        // Under a minute of capacity (59 / 60 is 0) the text without a time is used, so the banner
        // never promises zero minutes.
        const QString body = screenStorageText(room ? QStringLiteral("recording_low_space_body") : QStringLiteral("recording_low_space_body_full"));
        QList<std::pair<QString, QString>> fills{{QStringLiteral("%a"), recordingFreeLabel(target->freeBytes)}};
        // The body for a full disk is given no time label, so %t is filled just for the other one.
        if (room)
            fills.prepend({QStringLiteral("%t"), capacityLabel});
        banner.body = fillPlaceholders(body, fills, Occurrences::First);
        return banner;
    }
    banner.kind = RecordingStorageBanner::Kind::Room;
    banner.icon = target->removable ? QStringLiteral("usb") : QStringLiteral("storage");
    banner.title = fillPlaceholder(uiText(QStringLiteral("recording_room_title")), QStringLiteral("%a"), capacityLabel,
                                   Occurrences::First);
    banner.body = screenStorageText(QStringLiteral("recording_room_body"));
    return banner;
}

// Kept wins whatever daysLeft says, so a caller may pass any number with it. Otherwise 2 days give
// amber and 3 give an invalid colour, which leaves the choice to the view.
RecordingRetention recordingRetention(bool kept, int daysLeft)
{
    if (kept)
        return {uiText(QStringLiteral("recording_kept")), QColor::fromRgba(kRecordingKeptGreen)};
    const QString text = fillPlaceholder(uiText(QStringLiteral("recording_deletes_in")), QStringLiteral("%d"),
                                         QString::number(daysLeft), Occurrences::First);
    return {text, daysLeft <= 2 ? QColor::fromRgba(kRecordingAmber) : QColor()};
}

QString scheduledRecordingSubLine(const ScheduledRecording &booking, qint64 nowMs)
{
    const QString when = booking.isRunningNow(nowMs) ? uiText(QStringLiteral("recording_now")) : booking.stamp();
    return when + kScreenDot + booking.durationLabel();
}

QString activeRecordingSubLine(const std::optional<QString> &elapsed)
{
    const QString now = uiText(QStringLiteral("recording_now"));
    return elapsed ? now + kScreenDot + *elapsed : now;
}

QString recordingDetailsLine(const QString &stamp, const std::optional<QString> &length, const QString &size)
{
    QStringList parts{stamp};
    if (length)
        parts.append(*length);
    parts.append(size);
    return parts.join(kScreenDot);
}

// With 7, 8, 9 shown, stopping 8 (index 1) leaves 7, 9 and index 1 is now 9. Stopping 9 (index 2)
// is clamped to index 1, which is 8. An id that was not shown gives -1, clamped to the first
// banner.
std::optional<qint64> stopFocusTarget(const QList<qint64> &shown, qint64 stopped)
{
    const qsizetype at = shown.indexOf(stopped);
    QList<qint64> remaining = shown;
    remaining.removeAll(stopped);
    if (remaining.isEmpty())
        return std::nullopt;
    return remaining.at(std::clamp<qsizetype>(at, 0, remaining.size() - 1));
}

Playable recordingPlayable(const Recording &recording)
{
    Playable playable;
    playable.url = recording.path;
    playable.title = recording.name;
    playable.kind = PlayKind::vod;
    return playable;
}

// Bookings and active recordings are matched by id, so a record-now must carry the same id in both
// lists. The order of the bookings is kept.
QList<ScheduledRecording> scheduledRowsOf(const QList<ScheduledRecording> &bookings, const QList<ActiveRecording> &actives)
{
    QSet<qint64> running;
    for (const ActiveRecording &a : actives)
        running.insert(a.id);
    QList<ScheduledRecording> rows;
    for (const ScheduledRecording &b : bookings)
        if (!running.contains(b.id))
            rows.append(b);
    return rows;
}

RecordingsScreenRows::RecordingsScreenRows(QList<QByteArray> roles, QObject *parent)
    : QAbstractListModel(parent)
    , m_roles(std::move(roles))
{
}

int RecordingsScreenRows::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordingsScreenRows::data(const QModelIndex &index, int role) const
{
    // A role is Qt::UserRole plus the value's position in the row, so the order of m_roles, of the
    // values in each row and of the role enums must agree.
    const int column = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= m_rows.size() || column < 0 || column >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(column);
}

QHash<int, QByteArray> RecordingsScreenRows::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + int(i), m_roles.at(i));
    return names;
}

// Replaces one row in place without touching its key. A bad index or equal values emit nothing, so
// views are not woken for an unchanged text.
void RecordingsScreenRows::setRow(int row, QVariantList values)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row) == values)
        return;
    m_rows[row] = std::move(values);
    Q_EMIT dataChanged(index(row), index(row));
}

int RecordingsScreenRows::indexOfKey(const QVariant &key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).value(0) == key)
            return int(i);
    return -1;
}

// Brings the model to the new list in two passes: first remove the keys that went, then walk the
// new list and update, insert or reset. From A, B, C to A, C, D it removes B, compares A and C in
// place and inserts D at index 2. Keys must be unique within a list.
void RecordingsScreenRows::sync(QList<QVariantList> rows)
{
    const int before = count();
    // Keys are compared as strings, so numeric ids and file paths go through the same code.
    QSet<QString> newKeys;
    for (const QVariantList &row : rows)
        newKeys.insert(row.value(0).toString());
    // Rows that went, from the end so the indexes hold.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (newKeys.contains(m_rows.at(i).value(0).toString()))
            continue;
        // Each removal has its own begin and end pair, because the rows that went need not be
        // neighbours.
        beginRemoveRows({}, int(i), int(i));
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Taken after the removals: a key found here but not at position i has changed its place,
    // while a key not found here is new.
    QSet<QString> oldKeys;
    for (const QVariantList &row : std::as_const(m_rows))
        oldKeys.insert(row.value(0).toString());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString key = rows.at(i).value(0).toString();
        if (i < m_rows.size() && m_rows.at(i).value(0).toString() == key) {
            // Rows before i already equal the new list, so matching keys need no more than a
            // comparison of their values.
            if (m_rows.at(i) != rows.at(i)) {
                m_rows[i] = rows.at(i);
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
        } else if (!oldKeys.contains(key)) {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, rows.at(i));
            endInsertRows();
        } else {
            // Moved: the order on screen is no longer the list's.
            beginResetModel();
            // The whole list is taken over at once. The loop must end here, as rows has been moved
            // from.
            m_rows = std::move(rows);
            endResetModel();
            break;
        }
    }
    // Compared over the whole sync: one row removed and one inserted leaves the count, and this
    // signal, alone.
    if (count() != before)
        Q_EMIT countChanged();
}

// The role names stand in the order of ActiveRole, ScheduledRole and RecordingRole, and in the
// order in which syncActives and recordingRow fill the values. A new role has to be added at the
// same position in all of them.
RecordingsScreenController::RecordingsScreenController(QObject *parent)
    : ContainerBoundController(parent)
    , m_actives({"recordingId", "title", "subLine"})
    , m_scheduled({"bookingId", "title", "subLine", "running"})
    , m_recordings({"path", "name", "details", "retention", "retentionColor", "kept"})
{
    // The texts are stored in the rows as finished strings, so a new language means building them
    // again. Before the first attach there is nothing to build from.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, [this] {
        if (m_ref)
            rebuild();
    });
}

// Defined here, where ClockTimer and ViewRef are complete types; the unique_ptr members need that
// to delete them.
RecordingsScreenController::~RecordingsScreenController() = default;

void RecordingsScreenController::setEmbedded(bool embedded)
{
    if (m_embedded == embedded)
        return;
    m_embedded = embedded;
    Q_EMIT embeddedChanged();
    // firstRowAutofocus depends on m_embedded and has listChanged as its notifier.
    Q_EMIT listChanged();
}

QQuickItem *RecordingsScreenController::view() const
{
    return m_view;
}

void RecordingsScreenController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

// Computed from the lists of the last rebuild, so whoever changes one of them must also see to
// listChanged; rebuild compares the answer before and after.
bool RecordingsScreenController::firstRowAutofocus() const
{
    return !m_embedded && m_shownActives.isEmpty() && m_shownScheduled.isEmpty();
}

bool RecordingsScreenController::tickerRunning() const
{
    return m_ticker && m_ticker->isActive();
}

// False once the view is destroyed (the QPointer is then null), outside a window, or hidden, also
// through a hidden parent item.
bool RecordingsScreenController::shown() const
{
    return m_view && m_view->window() && m_view->isVisible();
}

// Popups and notices open over the view; without one the controller itself stands in, so the
// result is never null.
QObject *RecordingsScreenController::context()
{
    return m_view ? static_cast<QObject *>(m_view.data()) : this;
}

// The provider's clock drives every text, so elapsed times, running bookings and countdowns share
// one source. The system time is used when not attached or when there is no clock.
qint64 RecordingsScreenController::nowMs() const
{
    Clock *clock = m_ref ? m_ref->read(recordingClockProvider) : nullptr;
    return clock ? clock->nowMs() : QDateTime::currentMSecsSinceEpoch();
}

void RecordingsScreenController::onAttached(ProviderContainer &container)
{
    // Dropped first: armTicker keeps an existing ticker, so one from an earlier attach would go on
    // with the earlier container's clock.
    m_ticker.reset();
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
    // Every opening lists the folder, the bookings and the free space afresh, after the first
    // frame, while what is known already shows.
    const LifeCheck alive = m_life.check();
    // With this as the timer's context object, Qt drops the call if the controller is destroyed
    // first.
    QTimer::singleShot(0, this, [this, alive] {
        if (!alive || !m_ref)
            return;
        m_ref->invalidate(recordingsProvider);
        m_ref->invalidate(scheduledRecordingsProvider);
        m_ref->invalidate(scheduleTargetProvider);
    });
}

// Needs m_ref. The order matters: the shown lists first, then the list state, which may clear
// them, then the cached texts, then the rows, and the signals last.
void RecordingsScreenController::rebuild()
{
    // All five providers are watched on each pass, before any branch, so a change in any of them
    // leads back here even while the list is loading or failed.
    m_shownActives = m_ref->watch(activeRecordingsProvider);
    const AsyncValue<QList<ScheduledRecording>> bookings = m_ref->watch(scheduledRecordingsProvider);
    const AsyncValue<std::optional<ScheduleTarget>> target = m_ref->watch(scheduleTargetProvider);
    const AsyncValue<QSet<QString>> kept = m_ref->watch(keptRecordingsProvider);
    const AsyncValue<QList<Recording>> files = m_ref->watch(recordingsProvider);

    // Two layers fold into one: a target not yet read and a recorder without a target both become
    // none, and so the NoSpace banner.
    m_target = target.valueOrNull() ? *target.valueOrNull() : std::nullopt;
    // Unread stays distinct from empty here: an empty set means no file is kept, none means it is
    // not known yet.
    m_kept = kept.valueOrNull() ? std::optional(*kept.valueOrNull()) : std::nullopt;
    m_shownScheduled = bookings.valueOrNull() ? scheduledRowsOf(*bookings.valueOrNull(), m_shownActives) : QList<ScheduledRecording>{};

    const ListState stateBefore = m_listState;
    const bool autofocusBefore = firstRowAutofocus();
    // A value goes before an error or a load under way, so the rows stay for as long as the
    // provider still holds a list.
    if (const QList<Recording> *list = files.valueOrNull()) {
        m_shownRecordings = *list;
        // Bookings and running recordings count too: with no finished file but one booking, the
        // state is Rows.
        const bool nothing = list->isEmpty() && m_shownScheduled.isEmpty() && m_shownActives.isEmpty();
        m_listState = nothing ? ListState::Empty : ListState::Rows;
    } else {
        m_shownRecordings.clear();
        // An error that is already being retried shows as loading, not as failed.
        if (files.hasError() && !files.isLoading()) {
            // Logged on entering the failed state, not again on each rebuild within it.
            if (m_listState != ListState::Failed)
                qCDebug(lcRecordingsScreen) << "listing the recordings failed:" << files.errorText();
            m_listState = ListState::Failed;
        } else {
            m_listState = ListState::Loading;
        }
    }
    // The failed list shows alone, without banners or bookings.
    if (m_listState == ListState::Failed || m_listState == ListState::Loading) {
        // Emptied before retext and armTicker, so their row models are cleared and the ticker
        // stops as well. The row indexes of stop and cancelScheduled then match nothing.
        m_shownActives.clear();
        m_shownScheduled.clear();
    }
    // The stamps (which read the time zone) once per build, not once per tick.
    m_recordingTexts.clear();
    // Runs parallel to m_shownRecordings: recordingRow reads both at the same index, so they must
    // be filled together.
    m_recordingTexts.reserve(m_shownRecordings.size());
    for (const Recording &r : std::as_const(m_shownRecordings)) {
        // One watch per file. When a poster arrives, its change leads to another rebuild, which
        // then has the length.
        const AsyncValue<RecordingPoster> poster = m_ref->watch(recordingPosterProvider(r.path));
        m_recordingTexts.append({r.stamp(), r.sizeLabel(), poster.valueOrNull() ? poster.valueOrNull()->lengthLabel() : std::nullopt});
    }

    retext();
    armTicker(!m_shownActives.isEmpty());

    const RecordingStorageBanner banner = recordingStorageBanner(m_target);
    if (banner != m_banner) {
        m_banner = banner;
        Q_EMIT bannerChanged();
    }
    // The autofocus can change while the state stays Rows, for example when the last booking goes,
    // so both are compared.
    if (m_listState != stateBefore || firstRowAutofocus() != autofocusBefore)
        Q_EMIT listChanged();
}

QHash<QString, QString> RecordingsScreenController::syncActives(qint64 now)
{
    // The clocks by file path, so a file still being written shows its running length.
    QHash<QString, QString> elapsed;
    QList<QVariantList> rows;
    for (const ActiveRecording &a : std::as_const(m_shownActives)) {
        std::optional<QString> label;
        // Without a start time the banner has no clock, and a file of that recording keeps its
        // usual length text.
        if (a.startedAtMs) {
            label = recordingElapsedLabel(now - *a.startedAtMs);
            if (!a.filePath.isEmpty())
                elapsed.insert(a.filePath, *label);
        }
        // Key first, then the values in the order of ActiveRole.
        rows.append({QVariant::fromValue(a.id), a.title, activeRecordingSubLine(label)});
    }
    m_actives.sync(std::move(rows));
    QList<QVariantList> bookings;
    for (const ScheduledRecording &b : std::as_const(m_shownScheduled))
        bookings.append({QVariant::fromValue(b.id), b.title, scheduledRecordingSubLine(b, now), b.isRunningNow(now)});
    m_scheduled.sync(std::move(bookings));
    return elapsed;
}

QVariantList RecordingsScreenController::recordingRow(qsizetype i, qint64 now, const QHash<QString, QString> &elapsed) const
{
    const Recording &r = m_shownRecordings.at(i);
    const RecordingTexts &texts = m_recordingTexts.at(i);
    // No countdown before the kept set is read.
    const bool isKept = !m_kept || m_kept->contains(r.path);
    // A file found here is being written, so its running clock takes the place of the poster's
    // length, even when one is known.
    const auto running = elapsed.constFind(r.path);
    const QString details = recordingDetailsLine(texts.stamp, running != elapsed.cend() ? std::optional(*running) : texts.length, texts.size);
    // The 0 for a kept file is never shown, since recordingRetention ignores the days then.
    const RecordingRetention retention = recordingRetention(isKept, isKept ? 0 : daysUntilAutoDelete(r.modified, now));
    return {r.path, r.name, details, retention.text, retention.color, isKept};
}

// Reads the time once and passes it on, so banners, bookings and files all show the same moment.
void RecordingsScreenController::retext()
{
    const qint64 now = nowMs();
    const QHash<QString, QString> elapsed = syncActives(now);
    QList<QVariantList> rows;
    rows.reserve(m_shownRecordings.size());
    for (qsizetype i = 0; i < m_shownRecordings.size(); ++i)
        rows.append(recordingRow(i, now, elapsed));
    m_recordings.sync(std::move(rows));
    // The local date these countdowns were worked out for; tick compares against it.
    m_retextedDay = QDateTime::fromMSecsSinceEpoch(now).date();
    m_growing = elapsed;
}

// Refreshes the texts that depend on time without asking any provider for new lists. Bookings are
// included, as one may start or stop running between two ticks.
void RecordingsScreenController::tick()
{
    const qint64 now = nowMs();
    // A new day may shorten every countdown.
    if (QDateTime::fromMSecsSinceEpoch(now).date() != m_retextedDay) {
        retext();
        return;
    }
    const QHash<QString, QString> elapsed = syncActives(now);
    // Only the files being written (now or until this tick) show a clock.
    for (qsizetype i = 0; i < m_shownRecordings.size(); ++i) {
        const QString &path = m_shownRecordings.at(i).path;
        // A path found in m_growing alone had a clock until the last tick; one more rewrite
        // replaces it with the file's length.
        if (elapsed.contains(path) || m_growing.contains(path))
            m_recordings.setRow(int(i), recordingRow(i, now, elapsed));
    }
    // Replaced after the loop, which still needs the earlier set.
    m_growing = elapsed;
}

// Safe to repeat with the same value: a ticker that exists is left running, so a rebuild does not
// restart its second. The signal goes out just when the running state really changed.
void RecordingsScreenController::armTicker(bool on)
{
    const bool was = tickerRunning();
    if (!on) {
        m_ticker.reset();
    } else if (!m_ticker) {
        Clock *clock = m_ref->read(recordingClockProvider);
        m_ticker = std::make_unique<ClockTimer>(clock ? *clock : systemClock());
        // Only the clock texts change: the rows keep their delegates and the focus.
        m_ticker->startPeriodic(1s, [this] { tick(); });
    }
    if (tickerRunning() != was)
        Q_EMIT tickerRunningChanged();
}

// Passes on copies of the recording and of the ids as they stand at the press, because a rebuild
// may replace both lists before the stop has finished.
void RecordingsScreenController::stop(int row)
{
    if (row < 0 || row >= m_shownActives.size())
        return;
    QList<qint64> ids;
    for (const ActiveRecording &a : std::as_const(m_shownActives))
        ids.append(a.id);
    detail::detachTask(stopOne(m_shownActives.at(row), std::move(ids)), "stop a recording");
}

QCoro::Task<void> RecordingsScreenController::stopOne(ActiveRecording recording, QList<qint64> shownIds)
{
    ProviderContainer *scope = container();
    if (!scope)
        co_return;
    const LifeCheck alive = m_life.check();
    // The container may go away during the await; the QPointer is then null where the plain
    // pointer would dangle.
    QPointer<ProviderContainer> guard(scope);
    auto stopping = stopRecordNow(*scope, recording);
    co_await std::move(stopping);
    // If the screen was left in the meantime, neither the focus nor the notice may move to it.
    if (!alive || !guard || !shown())
        co_return;
    // Worked out from the ids at the press, which still include the stopped one; its old position
    // decides which banner is next.
    const std::optional<qint64> next = stopFocusTarget(shownIds, recording.id);
    Q_EMIT focusRequested(next ? QStringLiteral("rec-stop-") + QString::number(*next) : QStringLiteral("recordings-first-row"));
    // Without a snack function the recording is stopped all the same, just without a notice.
    if (const PlayerSnack show = guard->read(playerSnackProvider))
        show(context(), uiText(QStringLiteral("recording_stopped")) + kScreenDot + recording.title, kStoppedNoticeTime);
}

// Answers true just for a yes given while the controller is alive. The texts are taken by value,
// so they last across the await.
QCoro::Task<bool> RecordingsScreenController::confirm(QString titleKey, QString content, QString dismissKey, QString confirmKey)
{
    const LifeCheck alive = m_life.check();
    // Set before the popup is awaited, so a second press on cancel or delete finds it and opens no
    // second dialog.
    m_dialogOpen = true;
    QVariantMap properties{{QStringLiteral("title"), uiText(titleKey)},
                           {QStringLiteral("content"), content},
                           {QStringLiteral("dismissLabel"), uiText(dismissKey)},
                           {QStringLiteral("confirmLabel"), uiText(confirmKey)}};
    auto asking = askPopup(context(), kRecordingsDialogUrl, withRootNavigator(std::move(properties)));
    const bool yes = co_await std::move(asking);
    // m_dialogOpen is a member, so it must not be touched once the controller is gone.
    if (!alive)
        co_return false;
    m_dialogOpen = false;
    co_return yes;
}

void RecordingsScreenController::cancelScheduled(int row)
{
    if (m_dialogOpen || row < 0 || row >= m_shownScheduled.size())
        return;
    // The booking is copied into the task: while the dialog is open a rebuild may shift the rows,
    // and the same index could then mean another booking.
    detail::detachTask(askCancel(m_shownScheduled.at(row)), "cancel a booking");
}

QCoro::Task<void> RecordingsScreenController::askCancel(ScheduledRecording booking)
{
    const LifeCheck alive = m_life.check();
    auto asking = confirm(QStringLiteral("cancel_recording"), booking.title, QStringLiteral("keep"), QStringLiteral("cancel_it"));
    const bool yes = co_await std::move(asking);
    ProviderContainer *scope = container();
    if (!yes || !alive || !scope)
        co_return;
    QPointer<ProviderContainer> guard(scope);
    // Holding the shared pointer keeps this service alive through the cancel, even if the provider
    // builds another.
    const std::shared_ptr<ScheduleService> service = scope->read(scheduleServiceProvider);
    auto cancelling = service->cancel(booking.id);
    co_await std::move(cancelling);
    // Needs the container, not the screen: a booking cancelled just before the screen closed is
    // still refreshed for other watchers.
    if (guard)
        guard->invalidate(scheduledRecordingsProvider);
}

void RecordingsScreenController::deleteRecording(int row)
{
    if (m_dialogOpen || row < 0 || row >= m_shownRecordings.size())
        return;
    // Copied for the same reason as in cancelScheduled: the file deleted is the one named in the
    // dialog, wherever its row is by then.
    detail::detachTask(askDelete(m_shownRecordings.at(row)), "delete a recording");
}

QCoro::Task<void> RecordingsScreenController::askDelete(Recording recording)
{
    const LifeCheck alive = m_life.check();
    auto asking = confirm(QStringLiteral("delete_recording"), recording.name, QStringLiteral("cancel"), QStringLiteral("delete"));
    const bool yes = co_await std::move(asking);
    ProviderContainer *scope = container();
    if (!yes || !alive || !scope)
        co_return;
    QPointer<ProviderContainer> guard(scope);
    const std::shared_ptr<RecordingService> service = scope->read(recordingServiceProvider);
    // A refused delete is not reported: after the refresh the file is simply still listed.
    auto deleting = service->deleteRecording(recording.path);
    co_await std::move(deleting);
    if (!guard)
        co_return;
    guard->invalidate(recordingsProvider);
    // A deleted file frees space, so the target behind the storage banner is read again too.
    guard->invalidate(scheduleTargetProvider);
}

void RecordingsScreenController::toggleKept(int row)
{
    ProviderContainer *scope = container();
    if (!scope || row < 0 || row >= m_shownRecordings.size())
        return;
    const QString path = m_shownRecordings.at(row).path;
    // The same rule as in recordingRow, so the press turns round what the row shows. While the
    // kept set is unread, the row shows as kept and a press releases it.
    const bool isKept = !m_kept || m_kept->contains(path);
    // m_kept is not changed here; the invalidation inside brings the new set through rebuild.
    setRecordingKept(*scope, path, !isKept);
}

void RecordingsScreenController::play(int row)
{
    ProviderContainer *scope = container();
    if (!scope || row < 0 || row >= m_shownRecordings.size())
        return;
    // The recording goes over as a Playable of its own, so later changes to the rows do not affect
    // the player.
    detail::detachTask(openPlayer(context(), *scope, recordingPlayable(m_shownRecordings.at(row))), "play a recording");
}

} // namespace zv
