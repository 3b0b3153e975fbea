/*
 * Clears the watch history of the current profile and passes matching removals on for the
 * account's other devices. The clearing collects the local rows, refreshes the other devices'
 * history, adds the rows that are missing locally, deletes, and then hands the removals over page
 * by page. The order matters, because the removals are built from rows that the deletion takes
 * away. A dialog over the settings page starts the work through a controller, and the life check
 * from that controller can stop it up to the moment of deletion.
 */
#include "features/settings/clear_history_flow.h"

#include "core/async/clock.h"
#include "core/error_reporting/capture_silent.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/database/app_database.h"
#include "features/settings/settings_routes.h"
#include "state/cross_device_history.h"
#include "state/home/continue_watching.h"
#include "state/state_spine.h"
#include "widgets/popup_stage.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>

namespace zv {
namespace {

// Joins the three parts that make two rows the same item, so a set can find repeats: "channel",
// "p1" and "7" give "channel|p1|7".
QString identityOf(const QString &type, const QString &playlistId, const QString &contentId)
{
    return type + QLatin1Char('|') + playlistId + QLatin1Char('|') + contentId;
}

// The split has two sides: "channel" follows the live flag and every other type, "series"
// included, follows the vod flag.
bool matchesChoice(const QString &type, bool live, bool vod)
{
    return type == QLatin1String("channel") ? live : vod;
}

// A series id is kept for the type "series" alone; with another type it is dropped even if the row
// has one.
HistoryRemoval removalOf(const QString &type, const QString &contentId, const QString &playlistId,
                         const std::optional<QString> &seriesId)
{
    HistoryRemoval removal{type, contentId, playlistId, std::nullopt};
    if (type == QLatin1String("series"))
        removal.seriesId = seriesId;
    return removal;
}

} // namespace

const Provider<HistoryClearing> historyClearingProvider =
    Provider<HistoryClearing>([](Ref &) { return HistoryClearing{}; }).named("historyClearingProvider");

QList<HistoryRemoval> otherRoomsHistoryRemovals(const QList<RemoteHistoryRow> &rows, bool live,
                                                const QList<HistoryRemoval> &collected, bool vod)
{
    // Starts with the local removals and grows with each row taken, so repeats within the remote
    // list also yield one removal. If 7 is collected and the rows hold 7, 8 and 8 of the same type
    // and playlist, the result is a single removal for 8.
    QSet<QString> seen;
    for (const HistoryRemoval &removal : collected)
        seen.insert(identityOf(removal.contentType, removal.playlistId, removal.contentId));
    QList<HistoryRemoval> added;
    for (const RemoteHistoryRow &row : rows) {
        if (!matchesChoice(row.contentType, live, vod) || row.contentId.isEmpty())
            continue;
        const QString identity = identityOf(row.contentType, row.playlistId, row.contentId);
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        // The service's rows carry no series id.
        added.append(removalOf(row.contentType, row.contentId, row.playlistId, std::nullopt));
    }
    return added;
}

// The choice, life check and options are taken by value because the work outlives the call that
// starts it. The container stays a reference and must outlive the whole run.
QCoro::Task<std::optional<int>> clearWatchHistory(ProviderContainer &ref, QString choice, LifeCheck page,
                                                  HistoryClearing options)
{
    const bool live = choice == QLatin1String("live") || choice == QLatin1String("both");
    const bool vod = choice == QLatin1String("vod") || choice == QLatin1String("both");
    // Tested ahead of any read, so a choice such as "cancel" returns at once without suspending.
    if (!live && !vod)
        co_return std::nullopt;
    Clock &clock = options.clock ? *options.clock : systemClock();
    const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);

    auto readingSettings = db->getSettings();
    const AppSetting settings = co_await std::move(readingSettings);
    // A missing profile id and an empty one both become "default"; the dereference is reached just
    // when there is a non-empty id.
    const QString profileId = settings.currentProfileId.value_or(QString()).isEmpty() ? QStringLiteral("default")
                                                                                       : *settings.currentProfileId;

    // Every matching row, not only the latest ones: a row left out here would stay on the
    // other devices.
    auto readingRows = db->recentHistory(profileId, -1);
    const QList<WatchHistoryData> rows = co_await std::move(readingRows);
    QList<HistoryRemoval> removals;
    for (const WatchHistoryData &row : rows) {
        if (matchesChoice(row.contentType, live, vod))
            removals.append(removalOf(row.contentType, row.contentId, row.playlistId, row.seriesId));
    }

    auto refreshing = refreshCrossDeviceHistoryNow(ref, clock);
    co_await std::move(refreshing);
    // The last point where the work can stop with nothing deleted. The page is not asked about
    // again, so one that closes during the deletion does not interrupt it.
    if (!page || ref.isDisposed())
        co_return std::nullopt;

    // A refresh that is still loading or has no value counts as an empty list: the clearing then
    // goes on with the local rows alone.
    const auto others = ref.read(crossDeviceHistoryProvider);
    const QList<RemoteHistoryRow> otherRows = others.hasValue() && !others.isLoading() ? *others.valueOrNull()
                                                                                        : QList<RemoteHistoryRow>{};
    // Kept as a list of its own because its size is part of the count returned at the end.
    const QList<HistoryRemoval> otherRemovals = otherRoomsHistoryRemovals(otherRows, live, removals, vod);
    removals.append(otherRemovals);

    auto clearing = db->clearHistory(profileId, live, vod);
    const int deleted = co_await std::move(clearing);

    HistoryClearing::Remove remove = options.remove ? options.remove : HistoryClearing::Remove(removeHistoryRows);
    // With 4500 removals the pages start at 0, 2000 and 4000, the last holding 500. An empty list
    // makes no call, and a disposed container ends the loop between pages.
    for (qsizetype at = 0; at < removals.size() && !ref.isDisposed(); at += HistoryClearing::kPage) {
        // Caught page by page, so a failure does not keep the later pages from being handed over.
        try {
            auto handing = remove(ref, removals.mid(at, HistoryClearing::kPage));
            co_await std::move(handing);
        } catch (...) {
            // The local rows are gone either way; publishing is best effort.
        }
    }
    // Makes both home lists load again, since they may still hold rows that were just deleted.
    if (!ref.isDisposed()) {
        ref.invalidate(continueWatchingProvider);
        ref.invalidate(recentlyWatchedVodProvider);
    }
    // Rows known both here and remotely were filtered out above and count once: 12 deleted and 3
    // found elsewhere give 15.
    co_return deleted + static_cast<int>(otherRemovals.size());
}

ClearHistoryController::ClearHistoryController(QObject *parent) : ContainerBoundController(parent) {}

ClearHistoryController::~ClearHistoryController() = default;

void ClearHistoryController::clear(const QString &choice)
{
    ProviderContainer *ref = container();
    if (!ref || m_running)
        return;
    // Set before the work starts, because the clearing runs inside this call until its first wait
    // and may even finish there, as it does for "cancel".
    m_running = true;
    Q_EMIT runningChanged();
    // The lambda captures nothing: it is a temporary, and a coroutine that resumed later would
    // find its captures gone. Parameters live in the coroutine's own frame.
    [](ClearHistoryController *self, LifeCheck alive, QCoro::Task<std::optional<int>> work) -> QCoro::Task<void> {
        std::optional<int> count;
        try {
            count = co_await std::move(work);
        } catch (...) {
            // A failure leaves the count empty, so the controller becomes idle again below without
            // announcing a result.
            captureSilent(std::current_exception(), {}, QStringLiteral("clear history"));
        }
        // Must come before any use of self, which may have been destroyed during the wait.
        if (!alive)
            co_return;
        self->m_running = false;
        Q_EMIT self->runningChanged();
        if (count)
            Q_EMIT self->cleared(historyClearedText(*count));
    }(this, m_life.check(), clearWatchHistory(*ref, choice, m_life.check(), ref->read(historyClearingProvider)));
}

void openClearHistory(QObject *context, ProviderContainer &container)
{
    auto *page = qobject_cast<QQuickItem *>(context);
    if (!page)
        return;
    // Has no parent until the dialog exists, which is why the failure branch below deletes it by
    // hand.
    auto *controller = new ClearHistoryController();
    controller->attach(container);
    QVariantMap properties = withRootNavigator();
    properties.insert(QStringLiteral("controller"), QVariant::fromValue(controller));
    properties.insert(QStringLiteral("page"), QVariant::fromValue(page));
    QObject *dialog = makePopup(popupStageFor(context), settingsPageUrl(QStringLiteral("ClearHistoryDialog")), properties);
    if (!dialog) {
        delete controller;
        return;
    }
    // The page owns the dialog and the dialog owns the controller, so the controller's life check
    // ends with the page.
    controller->setParent(dialog);
    // The page's life bounds the clearing: a page gone during the refresh clears nothing.
    dialog->setParent(page);
    // It destroys itself once answered and done.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
    QMetaObject::invokeMethod(dialog, "open");
}

QString historyClearedText(int count)
{
    return fillPlaceholder(AppStrings::translate(LocaleController::instance().language(), QStringLiteral("clear_history_done")),
                           QStringLiteral("{n}"), QString::number(count), Occurrences::First);
}

} // namespace zv
