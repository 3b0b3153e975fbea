/*
 * Feeds the list of upcoming reminders to QML and runs the dialog opened from a row. The
 * provider's value flows through rebuild() and apply() into ReminderRowsModel, which holds the
 * entries next to their ready-made texts; a language change redoes just the texts. Cancelling
 * deletes the database row and then calls remindersWritten, leaving the model alone, so a row goes
 * away when the provider delivers a new list. Dialog and delete tasks run detached, so they work
 * on copies and check what is still alive after waiting.
 */
#include "features/guide/reminder_lists.h"

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "core/shell/device_tier.h"
#include "data/database/app_database.h"
#include "features/guide/guide_routes.h"
#include "state/guide/guide_days.h"
#include "state/live/live_clock.h"
#include "state/live/live_signals.h"
#include "state/preference_switches.h"
#include "state/sharing_placeholder.h"
#include "state/state_spine.h"
#include "widgets/popup_choice.h"
#include "widgets/popup_stage.h"

#include <QLoggingCategory>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcReminderLists, "zv.guide.reminder_lists")

const QUrl kReminderDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ReminderDialog.qml"));
const QString kCancelAction = QStringLiteral("cancel_reminder");
const QString kOpenGuideAction = QStringLiteral("open_guide");
const QString kShareAction = QStringLiteral("share_to_friend");
const QString kCloseAction = QStringLiteral("close");
const QString kDot = QStringLiteral(" · ");

} // namespace

// The order here is the order handed to the dialog. A reminder whose channel was not found gets
// just cancel and close, as the guide and the share sheet both need a channel. The strings are
// also what runDialogAction compares against, so both sides use the same constants.
QStringList reminderDialogActions(const UpcomingReminder &entry)
{
    QStringList actions{kCancelAction};
    if (entry.channel) {
        actions.append(kOpenGuideAction);
        if (shareToFriendAvailable())
            actions.append(kShareAction);
    }
    actions.append(kCloseAction);
    return actions;
}

// A flat list: a valid parent is a row, and rows have no children.
int ReminderRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ReminderRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    // Relies on m_texts having one item per entry. reset() replaces both lists together and
    // retext() changes items in place without altering the length.
    const ReminderRowTexts &texts = m_texts.at(index.row());
    switch (role) {
    case IdRole:
        return m_entries.at(index.row()).reminder.id;
    case TitleRole:
        return texts.title;
    case WhenRole:
        return texts.when;
    case ChannelNameRole:
        return texts.channelName;
    case HasChannelRole:
        return m_entries.at(index.row()).channel.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> ReminderRowsModel::roleNames() const
{
    return {{IdRole, "reminderId"}, {TitleRole, "title"}, {WhenRole, "when"}, {ChannelNameRole, "channelName"},
            {HasChannelRole, "hasChannel"}};
}

// Signals just the rows whose texts differ, so a refresh that changes one countdown redraws one
// row. Surplus items on either side are ignored.
void ReminderRowsModel::retext(QList<ReminderRowTexts> texts)
{
    for (qsizetype row = 0; row < texts.size() && row < m_texts.size(); ++row) {
        if (texts.at(row) == m_texts.at(row))
            continue;
        m_texts[row] = texts.at(row);
        Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
}

// Both lists are swapped between begin and end, so a view does not see new entries with old texts.
// Views drop their delegates on a reset, which is why apply() avoids it for unchanged entries.
void ReminderRowsModel::reset(QList<UpcomingReminder> entries, QList<ReminderRowTexts> texts)
{
    beginResetModel();
    m_entries = std::move(entries);
    m_texts = std::move(texts);
    endResetModel();
}

ReminderListState::ReminderListState(QObject *parent) : ContainerBoundController(parent)
{
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &ReminderListState::retext);
}

ReminderListState::~ReminderListState() = default;

bool ReminderListState::tvMode() const
{
    return DeviceTier::tvBox();
}

QQuickItem *ReminderListState::view() const
{
    return m_view;
}

void ReminderListState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

// Compares calendar dates, not elapsed hours: at 23:50 a start at 00:10 is already tomorrow. A
// start on an earlier date also reads as today. From two days on, the weekday is shown.
QString ReminderListState::dayLabel(const QDateTime &start, const QDateTime &now)
{
    const qint64 days = now.date().daysTo(start.date());
    if (days <= 0)
        return uiText(QStringLiteral("today"));
    if (days == 1)
        return uiText(QStringLiteral("tomorrow"));
    return englishDate(start.date(), QStringLiteral("ddd"));
}

// Whole minutes, rounded down, and not below zero: 5400 seconds give "1h 30m", 59 seconds give
// "0m", and a start in the past gives "0m" too. Days are not split off, so 26 hours read "26h 0m".
QString ReminderListState::countdown(const QDateTime &start, const QDateTime &now)
{
    const qint64 seconds = std::max<qint64>(0, now.secsTo(start));
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const QString span = hours >= 1 ? QString::number(hours) + QStringLiteral("h ") + QString::number(minutes) + u'm'
                                    : QString::number(minutes) + u'm';
    return uiText(QStringLiteral("starts_in_prefix")) + u' ' + span;
}

// The stored start is in seconds, hence the factor 1000. The row gets day and time on one line
// with the countdown below; the dialog gets the same parts on a single line, led by the channel
// name when there is a channel.
ReminderRowTexts ReminderListState::rowTexts(const UpcomingReminder &entry, const QDateTime &now)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(entry.reminder.startTime * 1000).toLocalTime();
    const QString day = dayLabel(start, now);
    const QString time = formatClockTime(start.time());
    const QString left = countdown(start, now);
    ReminderRowTexts texts;
    texts.title = entry.reminder.title;
    texts.when = day + kDot + time + u'\n' + left;
    QStringList parts{day, time, left};
    if (entry.channel) {
        texts.channelName = entry.channel->name();
        parts.prepend(texts.channelName);
    }
    texts.dialogContent = parts.join(kDot);
    return texts;
}

void ReminderListState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
    m_ref->listen(liveRestoreChannelFocusProvider, [this](const int *, const int &) { Q_EMIT restoreFocusRequested(); });
    // Every appearance starts from a fresh list, while the one at hand stays on screen.
    const LifeCheck alive = m_life.check();
    // The zero delay lets the attaching finish before the provider is invalidated. With this
    // object as the timer's context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, alive] {
        if (alive && m_ref)
            m_ref->invalidate(upcomingRemindersProvider);
    });
}

// Before attaching there is no m_ref, and a language change can already call retext(), so the
// system clock stands in for the live one.
QDateTime ReminderListState::nowLocal() const
{
    Clock *clock = m_ref ? m_ref->read(liveClockProvider) : nullptr;
    const qint64 nowMs = clock ? clock->nowMs() : QDateTime::currentMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(nowMs).toLocalTime();
}

void ReminderListState::rebuild()
{
    const AsyncValue<QList<UpcomingReminder>> upcoming = m_ref->watch(upcomingRemindersProvider);
    const Status before = m_status;
    const int countBefore = count();
    // An error counts just when no reload is running. During a reload the code falls through to
    // the last value if there is one, and to Loading otherwise, so a retry does not flash the
    // failure.
    if (upcoming.hasError() && !upcoming.isLoading()) {
        qCDebug(lcReminderLists) << "upcoming reminders failed:" << upcoming.errorText();
        m_rows.reset({}, {});
        m_status = Status::Failed;
    } else if (const QList<UpcomingReminder> *entries = upcoming.valueOrNull()) {
        // While a reload runs the value is still the list on screen.
        apply(*entries);
        m_status = entries->isEmpty() ? Status::Empty : Status::Rows;
    } else {
        m_status = Status::Loading;
    }
    // Emitted just when the status or the number of rows changed; changes inside the rows reach
    // the view through the model's own signals.
    if (m_status != before || count() != countBefore)
        Q_EMIT statusChanged();
}

void ReminderListState::apply(const QList<UpcomingReminder> &entries)
{
    const QDateTime now = nowLocal();
    QList<ReminderRowTexts> texts;
    texts.reserve(entries.size());
    for (const UpcomingReminder &entry : entries)
        texts.append(rowTexts(entry, now));
    // The same entries keep their delegates (and the focus); only their texts change.
    if (entries == m_rows.entries())
        m_rows.retext(std::move(texts));
    else
        m_rows.reset(entries, std::move(texts));
}

// The model's entries are passed back in and so compare equal, which takes the branch that renews
// the texts and keeps the delegates.
void ReminderListState::retext()
{
    apply(m_rows.entries());
}

void ReminderListState::cancel(int row)
{
    if (row < 0 || row >= m_rows.entries().size())
        return;
    detail::detachTask(cancelReminder(m_rows.entries().at(row).reminder.id), "cancel reminder");
}

// Takes the id by value, since the row may be gone before the delete ends. After the wait it
// touches no member, just locals, so it can finish even if this object is destroyed meanwhile; the
// guard covers the container in the same way. A failed delete is logged and the writing is still
// announced.
QCoro::Task<void> ReminderListState::cancelReminder(QString id)
{
    ProviderContainer *scope = container();
    if (!scope)
        co_return;
    QPointer<ProviderContainer> guard(scope);
    const std::shared_ptr<AppDatabase> db = scope->read(appDatabaseProvider);
    try {
        auto removing = db->removeReminder(id);
        co_await std::move(removing);
    } catch (const std::exception &error) {
        qCWarning(lcReminderLists) << "removing a reminder failed:" << error.what();
    }
    if (guard)
        remindersWritten(*guard);
}

// One dialog at a time. A QCoro task runs at once up to its first wait, so m_dialogOpen is set
// before this returns and a second press is refused.
void ReminderListState::openDialog(int row)
{
    if (m_dialogOpen || row < 0 || row >= m_rows.entries().size())
        return;
    detail::detachTask(askDialog(m_rows.entries().at(row), m_rows.texts().at(row)), "reminder dialog");
}

QCoro::Task<void> ReminderListState::askDialog(UpcomingReminder entry, ReminderRowTexts texts)
{
    const LifeCheck alive = m_life.check();
    m_dialogOpen = true;
    // The dialog gets a bare pointer to this object, so it must live in the coroutine until the
    // popup has closed and the value has been read.
    auto choice = std::make_unique<PopupChoice>();
    QObject *over = m_view ? static_cast<QObject *>(m_view.data()) : this;
    QVariantMap properties{{QStringLiteral("title"), texts.title},
                           {QStringLiteral("content"), texts.dialogContent},
                           {QStringLiteral("actions"), reminderDialogActions(entry)},
                           {QStringLiteral("choice"), QVariant::fromValue<QObject *>(choice.get())}};
    auto asking = askPopup(over, kReminderDialogUrl, withRootNavigator(std::move(properties)));
    const bool chose = co_await std::move(asking);
    // Must come before any member is touched, as the screen may have been destroyed while the
    // dialog was open.
    if (!alive)
        co_return;
    // Cleared before the action runs, so a long action, such as an open guide page, does not block
    // the next dialog.
    m_dialogOpen = false;
    if (!chose)
        co_return;
    auto running = runDialogAction(std::move(entry), choice->value().toString());
    co_await std::move(running);
}

// Cancelling comes first because it works without a channel; the other actions return early
// without one. "close" matches no branch and so does nothing.
QCoro::Task<void> ReminderListState::runDialogAction(UpcomingReminder entry, QString action)
{
    if (action == kCancelAction) {
        auto cancelling = cancelReminder(entry.reminder.id);
        co_await std::move(cancelling);
        co_return;
    }
    if (!entry.channel)
        co_return;
    QObject *context = m_view ? static_cast<QObject *>(m_view.data()) : this;
    if (action == kOpenGuideAction) {
        // The page opens on the channel's category with the grid's cursor on the channel.
        auto opening = openStandaloneGuideScreen(context, entry.channel->categoryId(), entry.channel->streamId());
        co_await std::move(opening);
    } else if (action == kShareAction) {
        auto sharing = showShareToFriendSheet(context, *entry.channel);
        co_await std::move(sharing);
    }
}

} // namespace zv
