#pragma once

#include "data/repositories/content_repository.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

class AppDatabase;
class Clock;

struct DemoContentRepositoryOptions
{
    // Ages of the base's copies in memory. Null: systemClock().
    Clock *clock = nullptr;
};

// The catalogue of demo mode: five openly licensed or public-domain films, offered as live
// channels, films and two series, all played from their public download addresses. Every
// operation answers from constants and never fails; options are accepted and ignored. The
// base's client points at a local placeholder host and is never asked for anything, so the
// governor of that host never sees a request.
//
// UI thread only, like its base.
class DemoContentRepository : public ContentRepository
{
public:
    using Options = DemoContentRepositoryOptions;

    static inline const QString demoScope = QStringLiteral("demo");

    explicit DemoContentRepository(AppDatabase &database, Options options = {});
    ~DemoContentRepository() override;

    QCoro::Task<QList<Category>> liveCategories() override;
    QCoro::Task<QList<Category>> vodCategories() override;
    QCoro::Task<QList<Category>> seriesCategories() override;
    // An unknown category gives an empty list.
    QCoro::Task<QList<LiveChannel>> liveStreams(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) override;
    QCoro::Task<QList<Movie>> vodStreams(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) override;
    // The series of the lists carry no episodes; only seriesInfo attaches them.
    QCoro::Task<QList<Series>> series(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) override;
    // A new series with its episodes each time; an unknown id gives the first series.
    QCoro::Task<Series> seriesInfo(QString seriesId, FetchPriority priority = FetchPriority::user, CancelToken cancel = {}) override;
    // An unknown id gives the first film.
    QCoro::Task<Movie> vodInfo(QString vodId, FetchPriority priority = FetchPriority::user, CancelToken cancel = {}) override;

    // The sample channels have no guide: all three are always empty.
    QCoro::Task<QList<EpgProgramme>> shortEpg(QString streamId) override;
    QCoro::Task<QList<EpgProgramme>> fullEpg(QString streamId, std::optional<std::chrono::seconds> ttl = std::nullopt,
                                             CancelToken cancel = {}) override;
    QCoro::Task<QList<EpgProgramme>> catchupEpg(QString streamId) override;
};

} // namespace zv
