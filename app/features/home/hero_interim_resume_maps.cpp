// Interim: the resume maps and the jump-back-in series of continue watching answer "nothing"
// until continue watching's own definitions land in app/state/home/continue_watching.cpp.
// Delete this file then (the linker reports the second definition).

#include "state/home/continue_watching.h"

namespace zv {

const AsyncProvider<QHash<QString, QString>> resumeLeftProvider =
    AsyncProvider<QHash<QString, QString>>([](Ref) -> QCoro::Task<QHash<QString, QString>> { co_return {}; })
        .named("resumeLeftProvider");
const AsyncProvider<QHash<QString, double>> homeResumeProgressProvider =
    AsyncProvider<QHash<QString, double>>([](Ref) -> QCoro::Task<QHash<QString, double>> { co_return {}; })
        .named("homeResumeProgressProvider");
const AsyncProvider<QList<Series>> jumpBackInSeriesProvider =
    AsyncProvider<QList<Series>>([](Ref) -> QCoro::Task<QList<Series>> { co_return {}; }).named("jumpBackInSeriesProvider");

} // namespace zv
