#include "features/live/live_preview_info.h"

#include "core/async/clock.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "data/database/app_database.h"
#include "features/guide/guide_routes.h"
#include "features/live/live_neighbour_hooks.h"
#include "features/live/live_preview_pane.h"
#include "state/guide/programme_reminders.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_clock.h"
#include "state/live/live_schedules.h"
#include "state/live/live_signals.h"
#include "state/preference_switches.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"
#include "widgets/popup_choice.h"
#include "widgets/popup_stage.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcPreviewInfo, "zv.live.preview_info")

constexpr qsizetype kInfoUpcomingLimit = 300;
const QUrl kInfoActionsDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PreviewProgrammeDialog.qml"));

QString infoText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

QString infoClockText(qint64 epochSeconds)
{
    return formatClockTime(QDateTime::fromSecsSinceEpoch(epochSeconds).toLocalTime().time());
}

QCoro::Task<QString> infoAskActions(QObject *context, ProgrammeActionsAsk ask)
{
    auto *choice = new PopupChoice;
    std::unique_ptr<PopupChoice> owned(choice);
    QVariantMap properties{{QStringLiteral("title"), ask.title},
                           {QStringLiteral("content"), ask.content},
                           {QStringLiteral("remindLabel"), infoText(ask.remindKey.toLatin1().constData())},
                           {QStringLiteral("recordLabel"), ask.recordKey.isEmpty() ? QString() : infoText(ask.recordKey.toLatin1().constData())},
                           {QStringLiteral("choice"), QVariant::fromValue<QObject *>(choice)}};
    auto asking = askPopup(context, kInfoActionsDialogUrl, withRootNavigator(std::move(properties)));
    const bool chose = co_await std::move(asking);
    co_return chose ? choice->value().toString() : QString();
}

// A booking is the programme's when its title names the channel, the playlists agree where
// both are known, and it starts between the padded lead-in (and a minute more) and a minute in.
bool infoIsBookingFor(const ScheduledRecording &booking, qint64 programmeStartMs, const QString &channelName,
                      const QString &playlistId, int padBefore)
{
    const bool named = booking.title == channelName || booking.title.startsWith(channelName + QStringLiteral(" — "));
    const QString a = booking.playlistId.trimmed();
    const QString b = playlistId.trimmed();
    if (!named || (!a.isEmpty() && !b.isEmpty() && a != b))
        return false;
    const qint64 lead = (std::clamp(padBefore, 0, 60) + 1) * 60'000;
    return booking.startMs > programmeStartMs - lead && booking.startMs < programmeStartMs + 60'000;
}

} // namespace

const Provider<ProgrammeActionsAsker> programmeActionsAskerProvider =
    Provider<ProgrammeActionsAsker>([](Ref &) { return ProgrammeActionsAsker(&infoAskActions); })
        .named("programmeActionsAskerProvider");

QString compactDurationText(std::optional<qint64> seconds)
{
    const qint64 s = seconds.value_or(0);
    if (s <= 0)
        return QStringLiteral("0m");
    if (s < 60)
        return QString::number(s) + u's';
    if (s < 3600)
        return QString::number(s / 60) + u'm';
    const qint64 minutes = (s % 3600) / 60;
    if (minutes == 0)
        return QString::number(s / 3600) + u'h';
    return QString::number(s / 3600) + QStringLiteral("h ") + QString::number(minutes) + u'm';
}

QList<EpgProgramme> upcomingPreviewProgrammes(const QList<EpgProgramme> &programmes, qint64 nowMs)
{
    QList<EpgProgramme> upcoming;
    for (const EpgProgramme &programme : programmes) {
        if (programme.start() * 1000 <= nowMs)
            continue;
        upcoming.append(programme);
        if (upcoming.size() >= kInfoUpcomingLimit)
            break;
    }
    return upcoming;
}

QCoro::Task<bool> previewReminderExists(ProviderContainer &container, LiveChannel channel, EpgProgramme programme)
{
    const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
    const qint64 startMs = programme.start() * 1000;
    auto scoped = db->hasReminder(scopedReminderId(channel.playlistId().value_or(QString()), startMs, channel.streamId()));
    if (co_await std::move(scoped))
        co_return true;
    auto legacy = db->hasReminder(legacyReminderId(startMs, channel.streamId()));
    co_return co_await std::move(legacy);
}

QCoro::Task<bool> togglePreviewReminder(ProviderContainer &container, LiveChannel channel, EpgProgramme programme)
{
    const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
    const qint64 startMs = programme.start() * 1000;
    const QString id = scopedReminderId(channel.playlistId().value_or(QString()), startMs, channel.streamId());
    auto asking = previewReminderExists(container, channel, programme);
    if (co_await std::move(asking)) {
        // Both forms go, so an older row never outlives the one that replaced it.
        auto removing = db->removeReminder(id);
        co_await std::move(removing);
        auto removingLegacy = db->removeReminder(legacyReminderId(startMs, channel.streamId()));
        co_await std::move(removingLegacy);
        remindersWritten(container);
        co_return false;
    }
    auto reading = db->getSettings();
    const AppSetting settings = co_await std::move(reading);
    RemindersCompanion row;
    row.id = id;
    row.profileId = settings.currentProfileId.value_or(QStringLiteral("default"));
    row.channelId = channel.streamId();
    row.startTime = programme.start();
    row.title = programme.title();
    auto adding = db->addReminder(row);
    co_await std::move(adding);
    remindersWritten(container);
    co_return true;
}

PreviewInfoState::PreviewInfoState(QObject *parent) : ContainerBoundController(parent) {}

PreviewInfoState::~PreviewInfoState() = default;

void PreviewInfoState::setChannelInput(QVariant &slot, const QVariant &channel)
{
    if (slot == channel)
        return;
    slot = channel;
    Q_EMIT inputsChanged();
    rebind();
}

void PreviewInfoState::setChannel(const QVariant &channel)
{
    setChannelInput(m_channel, channel);
}

void PreviewInfoState::setBrowsedChannel(const QVariant &channel)
{
    setChannelInput(m_browsed, channel);
}

void PreviewInfoState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT inputsChanged();
}

QString PreviewInfoState::channelName() const
{
    return m_shown ? m_shown->name() : QString();
}

QString PreviewInfoState::channelIdentity() const
{
    return m_shown ? m_shown->identity() : QString();
}

std::optional<LiveChannel> PreviewInfoState::followed() const
{
    if (std::optional<LiveChannel> browsed = liveChannelOf(m_browsed))
        return browsed;
    return liveChannelOf(m_channel);
}

void PreviewInfoState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    rebind();
}

void PreviewInfoState::rebind()
{
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void PreviewInfoState::rebuild()
{
    m_shown = followed();
    m_now.reset();
    m_upcoming.clear();
    m_remainingText.clear();
    m_progress = -1;
    m_rows.clear();
    if (m_shown) {
        const QList<EpgProgramme> programmes = m_ref->watch(channelFullScheduleProvider(m_shown->streamId())).valueOr({});
        const qint64 nowMs = m_ref->read(liveClockProvider)->nowMs();
        if (!programmes.isEmpty()) {
            const ChannelEpg epg = ChannelEpg::fromProgrammes(programmes, nowMs);
            m_now = epg.now;
            if (const std::optional<qint64> left = epg.secondsLeft(nowMs))
                m_remainingText = compactDurationText(std::max<qint64>(0, *left)) + QStringLiteral(" left");
            m_progress = epg.progress(nowMs).value_or(-1);
        }
        m_upcoming = upcomingPreviewProgrammes(programmes, nowMs);
        for (const EpgProgramme &programme : m_upcoming)
            m_rows.append(QVariantMap{{QStringLiteral("start"), infoClockText(programme.start())},
                                      {QStringLiteral("title"), programme.title()}});
    }
    Q_EMIT infoChanged();
}

QObject *PreviewInfoState::dialogContext()
{
    return m_view ? static_cast<QObject *>(m_view.data()) : this;
}

void PreviewInfoState::openChannelEpg()
{
    if (m_shown)
        detail::detachTask(openChannelEpgScreen(dialogContext(), *m_shown), "channel guide page");
}

void PreviewInfoState::openActions(int index)
{
    detail::detachTask(runActions(index), "programme actions");
}

void PreviewInfoState::restoreChannelFocus()
{
    if (m_ref)
        pulse(m_ref->container(), liveRestoreChannelFocusProvider);
}

QCoro::Task<void> PreviewInfoState::runActions(int index)
{
    if (!m_ref || !m_shown || index < 0 || index >= m_upcoming.size() || m_busy)
        co_return;
    const LifeCheck alive = m_life.check();
    ProviderContainer &container = m_ref->container();
    const LiveChannel channel = *m_shown;
    const EpgProgramme programme = m_upcoming.at(index);
    m_busy = true;
    const auto done = qScopeGuard([this, alive] {
        if (alive)
            m_busy = false;
    });

    bool reminded = false;
    try {
        auto asking = previewReminderExists(container, channel, programme);
        reminded = co_await std::move(asking);
    } catch (const std::exception &error) {
        qCWarning(lcPreviewInfo) << "reminder lookup failed:" << error.what();
    }
    if (!alive)
        co_return;
    const int padBefore = container.read(recordPaddingProvider).before;
    const QList<ScheduledRecording> bookings = container.read(scheduledRecordingsProvider).valueOr({});
    const bool booked = std::any_of(bookings.cbegin(), bookings.cend(), [&](const ScheduledRecording &booking) {
        return infoIsBookingFor(booking, programme.start() * 1000, channel.name(), channel.playlistId().value_or(QString()),
                                padBefore);
    });
    ProgrammeActionsAsk ask;
    ask.title = programme.title();
    ask.content = channel.name() + QStringLiteral(" · ") + infoClockText(programme.start());
    ask.remindKey = reminded ? QStringLiteral("cancel_reminder") : QStringLiteral("remind_me");
    if (booked || container.read(canRecordProvider))
        ask.recordKey = booked ? QStringLiteral("cancel_recording") : QStringLiteral("record_short");

    const ProgrammeActionsAsker askActions = container.read(programmeActionsAskerProvider);
    auto answering = askActions(dialogContext(), ask);
    const QString answer = co_await std::move(answering);
    if (!alive)
        co_return;
    Q_EMIT actionsClosed();

    if (answer == QLatin1String("remind")) {
        try {
            auto toggling = togglePreviewReminder(container, channel, programme);
            const bool set = co_await std::move(toggling);
            if (alive)
                Q_EMIT notice(infoText(set ? "reminder_set" : "reminder_removed"));
        } catch (const std::exception &error) {
            qCWarning(lcPreviewInfo) << "reminder change failed:" << error.what();
        }
    } else if (answer == QLatin1String("record")) {
        // The recorder that books and cancels recordings is not built yet: nothing is booked.
        Q_EMIT notice(infoText("recording_failed"));
    }
}

void PreviewScheduleState::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    Q_EMIT layoutChanged();
    reveal();
}

void PreviewScheduleState::setRowCount(int count)
{
    count = std::max(0, count);
    if (m_rowCount == count)
        return;
    m_rowCount = count;
    Q_EMIT rowsChanged();
    // A refreshed list of the same channel keeps the cursor where it can.
    setCursorAndOffset(std::clamp(m_cursor, 0, std::max(0, count - 1)), std::min(m_offset, maxOffset()));
}

void PreviewScheduleState::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    Q_EMIT rowsChanged();
    setCursorAndOffset(0, 0);
}

double PreviewScheduleState::maxOffset() const
{
    return std::max(0, (m_rowCount - visibleRows()) * rowHeight());
}

void PreviewScheduleState::setCursorAndOffset(int cursor, double offset)
{
    if (m_cursor == cursor && m_offset == offset)
        return;
    m_cursor = cursor;
    m_offset = offset;
    Q_EMIT cursorChanged();
}

bool PreviewScheduleState::down()
{
    if (m_cursor >= m_rowCount - 1)
        return false;
    setCursorAndOffset(m_cursor + 1, m_offset);
    reveal();
    return true;
}

bool PreviewScheduleState::up()
{
    if (m_cursor <= 0)
        return false;
    setCursorAndOffset(m_cursor - 1, m_offset);
    reveal();
    return true;
}

void PreviewScheduleState::moveTo(int row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    setCursorAndOffset(row, m_offset);
    reveal();
}

void PreviewScheduleState::reveal()
{
    const double top = double(m_cursor) * rowHeight();
    double offset = m_offset;
    if (offset > top)
        offset = top;
    else
        offset = std::max(offset, std::clamp(double(m_cursor - (visibleRows() - 1)) * rowHeight(), 0.0, maxOffset()));
    setCursorAndOffset(m_cursor, offset);
}

} // namespace zv
