/*
 * Turns ticked rows of a recent-channels list into history removals and keeps the state that its
 * edit page draws from. A provider watch refills the channels, while the ticks live beside them as
 * a set of identities; a removal takes the overlap of the two, deletes the history rows and then
 * sends a notice. The rows are computed afresh on each read, so code that changes the channels or
 * the ticks has to emit rowsChanged.
 */
#include "features/live/live_recents_edit.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "state/cross_device_history.h"
#include "state/live/live_recents.h"

#include <QLoggingCategory>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcRecentsEdit, "zv.live.recents_edit")

const QUrl kRecentsEditPageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/RecentChannelsEditPage.qml"));

} // namespace

QCoro::Task<int> removeLiveRecents(ProviderContainer &container, QList<LiveChannel> channels)
{
    if (channels.isEmpty())
        co_return 0;
    QList<HistoryRemoval> removals;
    removals.reserve(channels.size());
    // A channel without a playlist id goes in with an empty string in that field.
    for (const LiveChannel &channel : channels)
        removals.append(HistoryRemoval{QStringLiteral("channel"), channel.streamId(), channel.playlistId().value_or(QString())});
    auto removing = removeHistoryRows(container, std::move(removals));
    co_return co_await std::move(removing);
}

QCoro::Task<void> openLiveRecentsManageScreen(QObject *context)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcRecentsEdit) << "no root navigator to show the recents edit page on";
        co_return;
    }
    NavRoute *route = navigator->push(QVariant(kRecentsEditPageUrl),
                                      {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)}});
    auto ending = route->ended();
    co_await std::move(ending);
}

LiveRecentsEditState::LiveRecentsEditState(QObject *parent) : ContainerBoundController(parent) {}

LiveRecentsEditState::~LiveRecentsEditState() = default;

QVariantList LiveRecentsEditState::rows() const
{
    QVariantList rows;
    rows.reserve(m_channels.size());
    for (const LiveChannel &channel : m_channels) {
        const QString identity = channel.identity();
        rows.append(QVariantMap{{QStringLiteral("identity"), identity},
                                {QStringLiteral("name"), channel.name()},
                                {QStringLiteral("ticked"), m_selection.contains(identity)}});
    }
    return rows;
}

void LiveRecentsEditState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void LiveRecentsEditState::rebuild()
{
    const AsyncValue<QList<LiveChannel>> recents = m_ref->watch(recentlyWatchedChannelsProvider);
    // A reload that still carries a value or an error does not bring the loading state back.
    m_loading = recents.isLoading() && !recents.hasValue() && !recents.hasError();
    // A failed list reads as empty.
    m_channels = recents.hasError() ? QList<LiveChannel>{} : recents.valueOr({});
    Q_EMIT rowsChanged();
}

void LiveRecentsEditState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void LiveRecentsEditState::toggle(const QString &identity)
{
    if (m_busy)
        return;
    // QSet::remove tells whether the identity was there, so one call both unticks a row and shows
    // when to tick it.
    if (!m_selection.remove(identity))
        m_selection.insert(identity);
    Q_EMIT rowsChanged();
}

void LiveRecentsEditState::removeSelected()
{
    detail::detachTask(runRemoval(), "recents removal");
}

QCoro::Task<void> LiveRecentsEditState::runRemoval()
{
    if (m_busy || m_selection.isEmpty() || !m_ref)
        co_return;
    // Ticks can outlive their rows when the list is refilled, so the ticked channels still listed
    // are the ones taken. With A and B ticked but only B listed, B is removed, the notice counts
    // 1, and success clears both ticks.
    QList<LiveChannel> taken;
    for (const LiveChannel &channel : m_channels)
        if (m_selection.contains(channel.identity()))
            taken.append(channel);
    if (taken.isEmpty())
        co_return;
    // Taken before the await: the page may be gone when the removal ends, and then no member may
    // be touched.
    const LifeCheck alive = m_life.check();
    setBusy(true);
    // Counted before the list is moved away below. The notice reports this number of channels, not
    // the row count the removal answers.
    const int count = int(taken.size());
    bool failed = false;
    try {
        auto removing = removeLiveRecents(m_ref->container(), std::move(taken));
        co_await std::move(removing);
    } catch (const std::exception &error) {
        qCWarning(lcRecentsEdit) << "removing recent channels failed:" << error.what();
        failed = true;
    }
    if (!alive)
        co_return;
    // A failed removal keeps the ticks, so pressing Remove again retries it.
    setBusy(false);
    if (failed)
        co_return;
    m_selection.clear();
    Q_EMIT rowsChanged();
    QString text = AppStrings::translate(LocaleController::instance().language(), QStringLiteral("live_recents_removed_n"));
    // The first "{n}" is replaced, three characters long; a translation without it is shown as it
    // stands.
    const qsizetype at = text.indexOf(QStringLiteral("{n}"));
    if (at >= 0)
        text.replace(at, 3, QString::number(count));
    Q_EMIT removed(text);
}

} // namespace zv
