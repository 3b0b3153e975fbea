/*
 * Supplies empty defaults for the cinema rails and the franchise lookup, and filters what a lookup
 * finds. franchiseSiblings reads the lookup from its provider, awaits it and drops unwanted titles
 * by vodTitleId, so replacing the lookup changes the answers without touching callers. The
 * remaining providers hold texts that start empty.
 */
#include "state/recommendations_placeholder.h"

#include <QLoggingCategory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcRecommendations, "zv.recommendations")

QCoro::Task<QList<VodTitle>> noSiblings(FranchiseQuery)
{
    co_return QList<VodTitle>();
}

} // namespace

QString vodTitleId(const VodTitle &title)
{
    if (const Movie *movie = std::get_if<Movie>(&title))
        return movie->streamId();
    return std::get<Series>(title).seriesId();
}

const AsyncProvider<QList<Movie>> cinemaRailProvider =
    AsyncProvider<QList<Movie>>([](Ref) -> QCoro::Task<QList<Movie>> { co_return QList<Movie>(); }).named("cinemaRailProvider");
const AsyncProvider<QList<CinemaHero>> cinemaHeroesProvider =
    AsyncProvider<QList<CinemaHero>>([](Ref) -> QCoro::Task<QList<CinemaHero>> { co_return QList<CinemaHero>(); })
        .named("cinemaHeroesProvider");

const Provider<FranchiseLookup> franchiseLookupProvider =
    Provider<FranchiseLookup>([](Ref &) { return FranchiseLookup(&noSiblings); }).named("franchiseLookupProvider");

QCoro::Task<QList<VodTitle>> franchiseSiblings(Ref ref, QString id, QString title, QStringList excludeIds, bool seriesFirst)
{
    const FranchiseLookup lookup = ref.read(franchiseLookupProvider);
    QList<VodTitle> found;
    try {
        // The call and the await both sit inside the try, so a lookup that throws before it
        // returns a task ends like one that fails while running.
        auto asking = lookup(FranchiseQuery{id, title, excludeIds, seriesFirst});
        found = co_await std::move(asking);
    } catch (const std::exception &error) {
        qCInfo(lcRecommendations) << "franchise lookup failed:" << error.what();
        co_return QList<VodTitle>();
    } catch (...) {
        co_return QList<VodTitle>();
    }
    QList<VodTitle> kept;
    kept.reserve(found.size());
    for (const VodTitle &sibling : found) {
        const QString siblingId = vodTitleId(sibling);
        // The lookup gets the same ids, but its answer is still checked here. With id "7" and
        // excludeIds "9", found titles 7, 8 and 9 leave just 8; the lookup's order is kept.
        if (siblingId != id && !excludeIds.contains(siblingId))
            kept.append(sibling);
    }
    co_return kept;
}

const SettableProvider<QString> moviesSmartSearchQueryProvider =
    SettableProvider<QString>(QString()).named("moviesSmartSearchQueryProvider");
const SettableProvider<QString> seriesSmartSearchQueryProvider =
    SettableProvider<QString>(QString()).named("seriesSmartSearchQueryProvider");
const SettableProvider<QString> wikipediaAttributionProvider =
    SettableProvider<QString>(QString()).named("wikipediaAttributionProvider");

} // namespace zv
