#include "features/live/live_neighbour_hooks.h"

#include "core/navigation/navigator.h"
#include "core/navigation/not_available_page.h"
#include "core/reactive/ref.h"
#include "core/reactive/view_ref.h"
#include "data/database/query_stream.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/favourites_repository.h"
#include "features/recordings/recordings_routes.h"
#include "features/settings/settings_routes.h"
#include "state/active_content.h"
#include "state/catalog/catalogue_statistics.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_lists.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QUrl>

#include <memory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcLiveNeighbours, "zv.live.neighbours")

// Pushes a settings page on the root navigator and finishes when it closes.
QCoro::Task<void> openLiveSettingsPage(QString page)
{
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcLiveNeighbours) << "no root navigator to show" << page << "on";
        co_return;
    }
    NavRoute *route = navigator->push(QVariant(settingsPageUrl(page)));
    auto ending = route->ended();
    co_await std::move(ending);
}

} // namespace

QCoro::Task<void> openHiddenGroupsSettings(QObject *context)
{
    Q_UNUSED(context)
    auto opening = openLiveSettingsPage(QStringLiteral("LiveCategoriesSection"));
    co_await std::move(opening);
}

QCoro::Task<void> openFavouritesReorder(QObject *context)
{
    auto opening = openNotAvailablePage(context, QStringLiteral("favourites"));
    co_await std::move(opening);
}

QCoro::Task<void> openRecordingsPage(QObject *context)
{
    auto opening = openRecordingsScreen(context);
    co_await std::move(opening);
}

QCoro::Task<void> openGuideSourcesPage(QObject *context)
{
    Q_UNUSED(context)
    auto opening = openLiveSettingsPage(QStringLiteral("EpgSourcesScreen"));
    co_await std::move(opening);
}

std::optional<int> catalogueLiveCount(const ViewRef &ref, const QString &selectionId)
{
    const AsyncValue<CatalogueStats> stats = ref.watch(liveCatalogueStatsProvider);
    const CatalogueStats *value = stats.valueOrNull();
    if (!value)
        return std::nullopt;
    return static_cast<int>(selectionId.isEmpty() ? value->total : value->forId(selectionId));
}

const Provider<int> recordingsCountProvider = Provider<int>([](Ref &ref) {
                                                 const AsyncValue<QList<Recording>> recordings = ref.watch(recordingsProvider);
                                                 if (recordings.hasError())
                                                     return 0;
                                                 return static_cast<int>(recordings.valueOr({}).size());
                                             }).named("recordingsCountProvider");

} // namespace zv
