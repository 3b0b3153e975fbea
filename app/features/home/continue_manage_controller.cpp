#include "features/home/continue_manage_controller.h"

#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/view_ref.h"
#include "features/home/continue_actions.h"
#include "state/cross_device_history.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>
#include <QPointer>

#include <chrono>

Q_DECLARE_LOGGING_CATEGORY(lcHomeContinue)

namespace zv {

ContinueManageController::ContinueManageController(QObject *parent) : ContainerBoundController(parent) {}

ContinueManageController::~ContinueManageController()
{
    *m_alive = false;
}

QString ContinueManageController::keyOf(const ContinueItem &entry)
{
    if (entry.series)
        return QStringLiteral("s|") + entry.series->playlistId().value_or(QString()) + u'|' + entry.series->seriesId();
    if (entry.movie)
        return QStringLiteral("m|") + entry.movie->playlistId().value_or(QString()) + u'|' + entry.movie->streamId();
    return QStringLiteral("m||");
}

QString ContinueManageController::removeLabel() const
{
    if (m_busy)
        return uiText(QStringLiteral("please_wait"));
    return fillPlaceholder(uiText(QStringLiteral("continue_remove_selected")), QStringLiteral("{n}"),
                           QString::number(m_selected.size()));
}

void ContinueManageController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void ContinueManageController::rebuild()
{
    const AsyncValue<QList<ContinueItem>> list = m_ref->watch(continueWatchingProvider);
    if (const QList<ContinueItem> *entries = list.valueOrNull()) {
        m_entries = *entries;
        m_phase = m_entries.isEmpty() ? Phase::Empty : Phase::List;
    } else if (m_phase == Phase::Loading && !list.isLoading()) {
        // Failed with nothing shown yet: the empty text.
        m_phase = Phase::Empty;
    } else {
        // Reloading, or a failed reload: the previous list stays.
        return;
    }
    makeRows();
}

void ContinueManageController::makeRows()
{
    m_rows.clear();
    m_rows.reserve(m_entries.size());
    for (const ContinueItem &entry : std::as_const(m_entries)) {
        const QString key = keyOf(entry);
        m_rows.append(QVariantMap{
            {QStringLiteral("key"), key},
            {QStringLiteral("title"), continueTitleOf(entry)},
            {QStringLiteral("subtitle"), entry.subtitle()},
            {QStringLiteral("device"), entry.fromDevice.value_or(QString())},
            {QStringLiteral("selected"), m_selected.contains(key)},
        });
    }
    Q_EMIT rowsChanged();
}

void ContinueManageController::toggle(int index)
{
    if (m_busy || index < 0 || index >= m_entries.size())
        return;
    const QString key = keyOf(m_entries[index]);
    if (!m_selected.remove(key))
        m_selected.insert(key);
    makeRows();
    Q_EMIT selectionChanged();
}

void ContinueManageController::removeSelected()
{
    if (m_busy || m_selected.isEmpty())
        return;
    detail::detachTask(removeSelectedNow(), "continue watching removal");
}

QCoro::Task<void> ContinueManageController::removeSelectedNow()
{
    ProviderContainer *owner = container();
    if (!owner || m_busy)
        co_return;
    // A ticked key whose entry has left the list counts on the button but is not removed.
    QList<ContinueItem> picked;
    for (const ContinueItem &entry : std::as_const(m_entries))
        if (m_selected.contains(keyOf(entry)))
            picked.append(entry);
    if (picked.isEmpty())
        co_return;
    m_busy = true;
    Q_EMIT selectionChanged();

    QList<HistoryRemoval> removals;
    removals.reserve(picked.size());
    for (const ContinueItem &entry : std::as_const(picked))
        removals.append(continueRemovalOf(entry));
    const std::shared_ptr<bool> alive = m_alive;
    const QPointer<ProviderContainer> ref(owner);
    bool failed = false;
    try {
        auto removing = removeHistoryRows(*owner, std::move(removals));
        co_await std::move(removing);
    } catch (const std::exception &error) {
        qCWarning(lcHomeContinue) << "removal of" << picked.size() << "entries failed:" << error.what();
        failed = true;
    }
    // Rows that went before a failure are gone all the same, so the lists are read again.
    if (ref && !ref->isDisposed()) {
        ref->invalidate(continueWatchingProvider);
        ref->invalidate(recentlyWatchedVodProvider);
    }
    if (!*alive || !ref || ref->isDisposed())
        co_return;
    m_busy = false;
    using namespace std::chrono_literals;
    if (failed) {
        // The ticks stay for another try.
        Q_EMIT selectionChanged();
        ref->read(playerSnackProvider)(this, uiText(QStringLiteral("something_went_wrong")), 4s);
        co_return;
    }
    m_selected.clear();
    makeRows();
    Q_EMIT selectionChanged();
    ref->read(playerSnackProvider)(this,
                                   fillPlaceholder(uiText(QStringLiteral("continue_removed_n")), QStringLiteral("{n}"),
                                                   QString::number(picked.size())),
                                   4s);
}

} // namespace zv
