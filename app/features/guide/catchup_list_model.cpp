/*
 * Opens the catch-up page of a channel and feeds its list. The model binds once it has both a
 * container and a channel; either may come first, and each arrival goes through rebind(), which
 * hands rebuild() to a fresh ViewRef. A rebuild groups the schedule by local day, flattens the
 * groups into rows and sets the status the page shows. Playing a row builds its playable
 * asynchronously, so the model checks that it, the container and the page are still there before
 * it opens the player or shows a notice.
 */
#include "features/guide/catchup_list_model.h"

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/reactive/view_ref.h"
#include "features/guide/guide_routes.h"
#include "features/player/player_routes.h"
#include "state/content_actions/playable_builders.h"
#include "state/guide/guide_days.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_clock.h"
#include "state/live/live_schedules.h"
#include "state/preference_switches.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QUrl>

#include <chrono>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcCatchup, "zv.guide.catchup")

using namespace std::chrono_literals;

const QUrl kCatchupPageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/CatchupScreen.qml"));
constexpr auto kCatchupSnackTime = 2s;

QDate catchupLocalDate(qint64 epochSeconds)
{
    return QDateTime::fromSecsSinceEpoch(epochSeconds).toLocalTime().date();
}

} // namespace

QList<CatchupDayGroup> groupCatchupByDay(const QList<EpgProgramme> &programmes, const QDate &today)
{
    QList<CatchupDayGroup> groups;
    for (const EpgProgramme &p : programmes) {
        const QString label = catchupDayLabel(catchupLocalDate(p.start()), today);
        // Only the last group is compared, which keeps the input order: labels A, A, B, A give
        // three groups of 2, 1 and 1 programmes.
        if (groups.isEmpty() || groups.last().label != label)
            groups.append(CatchupDayGroup{label, {}});
        groups.last().programmes.append(p);
    }
    return groups;
}

QString catchupTimeRange(const EpgProgramme &programme)
{
    // Each end is converted to local time by itself, so a programme running across a daylight
    // saving change shows the wall clock time in force at each end.
    const QTime start = QDateTime::fromSecsSinceEpoch(programme.start()).toLocalTime().time();
    const QTime stop = QDateTime::fromSecsSinceEpoch(programme.stop()).toLocalTime().time();
    return formatClockTime(start) + QStringLiteral(" - ") + formatClockTime(stop);
}

QCoro::Task<void> openCatchupScreen(QObject *context, LiveChannel channel)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcCatchup) << "no root navigator to show the catch-up page on";
        co_return;
    }
    NavRoute *route = navigator->push(QVariant(kCatchupPageUrl),
                                      {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)},
                                       {QStringLiteral("channel"), liveChannelVariant(channel)}});
    auto ending = route->ended();
    co_await std::move(ending);
}

CatchupListModel::CatchupListModel(QObject *parent) : QAbstractListModel(parent) {}

CatchupListModel::~CatchupListModel() = default;

void CatchupListModel::attach(ProviderContainer &container)
{
    m_container = &container;
    rebind();
}

void CatchupListModel::componentComplete()
{
    // A container given through attach() before QML completes the object wins; the engine's is
    // looked up only when there is none.
    if (m_container)
        return;
    if (ProviderContainer *found = QmlContainerLink::containerOf(this))
        attach(*found);
}

QVariant CatchupListModel::channel() const
{
    return m_channel ? liveChannelVariant(*m_channel) : QVariant();
}

void CatchupListModel::setChannel(const QVariant &channel)
{
    // A variant that holds no channel is ignored, and the channel set before stays.
    if (const std::optional<LiveChannel> given = liveChannelOf(channel))
        setChannel(*given);
}

void CatchupListModel::setChannel(const LiveChannel &channel)
{
    // Setting an equal channel again must not rebind, as that would rebuild the list under the
    // user.
    if (m_channel && *m_channel == channel)
        return;
    m_channel = channel;
    Q_EMIT channelChanged();
    rebind();
}

QQuickItem *CatchupListModel::view() const
{
    return m_view;
}

void CatchupListModel::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void CatchupListModel::rebind()
{
    // Called from both attach() and setChannel(); whichever comes first stops here, and the second
    // one does the binding.
    if (!m_container || !m_channel)
        return;
    // The new ref is built first, then the assignment destroys the old one together with the
    // callback it held for the former channel.
    m_ref = std::make_unique<ViewRef>(*m_container);
    m_ref->bind([this] { rebuild(); });
}

void CatchupListModel::rebuild()
{
    // The channel is dereferenced without a test because rebind() binds this callback only once a
    // channel is set, and no method here clears it again.
    const AsyncValue<QList<EpgProgramme>> list = m_ref->watch(catchupScheduleProvider(m_channel->streamId()));
    Clock *clock = m_ref->read(liveClockProvider);
    // Today is worked out once per rebuild, so headings that depend on it do not move at midnight
    // by themselves but with the next rebuild.
    const QDate today = QDateTime::fromMSecsSinceEpoch(clock->nowMs()).toLocalTime().date();

    Status status = Status::ready;
    QList<CatchupDayGroup> groups;
    // The error is tested first: a schedule with an error shows as failed, with no rows, even if
    // it carries a value too.
    if (list.hasError())
        status = Status::failed;
    else if (!list.hasValue())
        status = Status::loading;
    else if (list.valueOrNull()->isEmpty())
        status = Status::empty;
    else
        groups = groupCatchupByDay(*list.valueOrNull(), today);

    // Groups and rows are replaced inside one reset because each row holds an index into the
    // groups; data() would look up a wrong or missing group if one changed without the other.
    beginResetModel();
    m_groups = std::move(groups);
    m_rows.clear();
    // Two groups with 2 and 1 programmes become the rows (0, p), (0, p), (1, p), in list order.
    for (int g = 0; g < m_groups.size(); ++g)
        for (const EpgProgramme &p : std::as_const(m_groups.at(g).programmes))
            m_rows.append({g, p});
    endResetModel();
    // Signalled after the reset, so whoever reacts to the new status already finds the rows that
    // belong to it.
    if (status != m_status) {
        m_status = status;
        Q_EMIT statusChanged();
    }
}

QString CatchupListModel::statusText() const
{
    switch (m_status) {
    case Status::loading:
        return QStringLiteral("loading");
    case Status::failed:
        return QStringLiteral("failed");
    case Status::empty:
        return QStringLiteral("empty");
    case Status::ready:
        break;
    }
    return QStringLiteral("ready");
}

int CatchupListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is itself a row, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CatchupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const auto &[group, programme] = m_rows.at(index.row());
    switch (role) {
    case DayRole:
        // Two groups may share a label; the index keeps them apart as sections.
        return QString::number(group) + u'\n' + m_groups.at(group).label;
    case TimeRangeRole:
        return catchupTimeRange(programme);
    case TitleRole:
        return programme.title();
    default:
        return {};
    }
}

QHash<int, QByteArray> CatchupListModel::roleNames() const
{
    return {{DayRole, "day"}, {TimeRangeRole, "timeRange"}, {TitleRole, "title"}};
}

void CatchupListModel::play(int row)
{
    detail::detachTask(playRow(row), "catch-up play");
}

QCoro::Task<void> CatchupListModel::playRow(int row)
{
    // The row number comes from QML and may be older than the last reset, so it is checked against
    // the rows as they are now.
    if (row < 0 || row >= m_rows.size() || !m_channel || !m_container)
        co_return;
    // What is needed after the wait is taken before it: the life check and the container pointer
    // tell whether both still exist, and the programme is a copy because a rebuild may replace the
    // rows meanwhile.
    const LifeCheck alive = m_life.check();
    const QPointer<ProviderContainer> container = m_container;
    // Remembers whether there was a page at the start. A model used without one may go on, while
    // one that had a page stops when the page is gone.
    const bool hadView = m_view;
    const EpgProgramme programme = m_rows.at(row).second;
    std::optional<Playable> playable;
    try {
        auto building = buildCatchupPlayable(*container, *m_channel, programme);
        playable = co_await std::move(building);
    } catch (const std::exception &error) {
        // A failed build is logged and leaves the playable empty, so it ends in the same notice as
        // a build that yields none.
        qCWarning(lcCatchup) << "building the catch-up playable failed:" << error.what();
    }
    // The life check has to stand first: once the model is gone, reading m_view would touch a
    // destroyed object. A page that still exists but has left its window counts as closed.
    if (!alive || !container || container->isDisposed() || (hadView && (!m_view || !m_view->window())))
        co_return;
    QObject *over = m_view ? static_cast<QObject *>(m_view.data()) : this;
    if (!playable) {
        container->read(playerSnackProvider)(over, uiText(unableToPlayKey), kCatchupSnackTime);
        co_return;
    }
    const LivePlayerOpener opener = container->read(livePlayerOpenerProvider);
    auto opening = opener(over, *container, std::move(*playable), OpenPlayerOptions{});
    co_await std::move(opening);
}

} // namespace zv
