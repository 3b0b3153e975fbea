#include "features/citycams/citycams_routes.h"

#include "core/reactive/ref.h"

namespace zv {

// Until the cameras catalogue lands it answers as it does while its source is off: no city and
// no camera.

const AsyncProvider<QList<CityCamCity>> camCitiesProvider =
    AsyncProvider<QList<CityCamCity>>([](Ref) -> QCoro::Task<QList<CityCamCity>> { co_return QList<CityCamCity>{}; })
        .named("camCitiesProvider");

const Family<QString, AsyncProvider<CityCamSet>> camsForCityProvider =
    Family<QString, AsyncProvider<CityCamSet>>([](Ref, QString) -> QCoro::Task<CityCamSet> { co_return CityCamSet{}; })
        .autoDispose()
        .named("camsForCityProvider");

} // namespace zv
