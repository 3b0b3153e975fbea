#pragma once

#include "core/reactive/provider.h"
#include "data/models/movie.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace zv {

class Clock;
class StreamProbe;
struct XtreamConfig;

// The films the home hero may show: up to four the user is part-way through, then up to five
// recently added ones that answered a quick stream probe. UI thread only.

// The probe's bounds: it stops at this many films alive, this many probes or after this long.
inline constexpr int kHeroAliveWanted = 5;
inline constexpr int kHeroProbeLimit = 6;
inline constexpr std::chrono::seconds kHeroProbeBudget{7};

// The clock of the probe's stopwatch and of the 48-hour rotation; tests put a FakeClock here.
extern const Provider<Clock *> heroClockProvider;
// The probe the hero asks; StreamProbe::shared() unless a test puts its own.
extern const Provider<StreamProbe *> heroStreamProbeProvider;

// At most 9 films, resumed ones first. Recomputed, probe included, when the recently added
// films or the continue-watching list change; no probe while something plays.
extern const AsyncProvider<QList<Movie>> heroMoviesProvider;

// The address to probe for a film: none for a film carrying its own stream address or
// without a panel configuration (the film then counts as alive).
std::optional<QString> _heroProbeUrl(const Movie &film, const std::optional<XtreamConfig> &panel);

} // namespace zv
