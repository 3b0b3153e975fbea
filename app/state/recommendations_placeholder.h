#pragma once

#include "core/reactive/provider.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

namespace zv {

// Stand-ins for the recommendations service until it is built: nothing is in cinemas and no
// title has franchise siblings, so more-like rows hold same-category titles only.

// A film or a series of the user's own catalogue.
using VodTitle = std::variant<Movie, Series>;
QString vodTitleId(const VodTitle &title);

// The user's films that are on in cinemas now; kept once computed.
extern const AsyncProvider<QList<Movie>> cinemaRailProvider;

// A catalogue film now showing in cinemas, as the home hero shows it.
struct CinemaHero
{
    QString backdrop;
    int runtimeSecs = 0;
    Movie film;
    QString synopsis;
    bool operator==(const CinemaHero &) const = default;
};
// The home hero's cinema films; none yet.
extern const AsyncProvider<QList<CinemaHero>> cinemaHeroesProvider;

struct FranchiseQuery
{
    QString id;
    QString title;
    QStringList excludeIds;
    bool seriesFirst = false;
};
using FranchiseLookup = std::function<QCoro::Task<QList<VodTitle>>(FranchiseQuery)>;
// How siblings are found; tests put their own lookup here.
extern const Provider<FranchiseLookup> franchiseLookupProvider;

// The user's films and series of the same franchise, never the given id; the empty list when
// the lookup fails in any way.
QCoro::Task<QList<VodTitle>> franchiseSiblings(Ref ref, QString id, QString title, QStringList excludeIds = {},
                                               bool seriesFirst = false);

// The smart-search texts of the Movies and Series tabs' Discover sections.
extern const SettableProvider<QString> moviesSmartSearchQueryProvider;
extern const SettableProvider<QString> seriesSmartSearchQueryProvider;

// The attribution the maker's service sends with franchise and cinema answers; empty until
// those answers exist.
extern const SettableProvider<QString> wikipediaAttributionProvider;

} // namespace zv
