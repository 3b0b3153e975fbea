/*
 * Judges a playlist's search index from marker entries in the database cache, read under an age
 * limit, and from the index rows themselves. The checks only read and keep no state of their own.
 * searchIndexReadyProvider hands out searchIndexReady as a plain function, while
 * catalogueIndexState grades the built marker and the row count into four steps.
 */
#include "state/search/search_index_readiness.h"

#include "data/database/app_database.h"
#include "state/search/search_index_build.h"
#include "state/search_index_ready.h"

namespace zv {

QCoro::Task<bool> searchIndexReady(std::shared_ptr<AppDatabase> database, QString playlistId)
{
    auto reading = database->getCache(SearchIndexKeys::built(playlistId), SearchIndexKeys::readyAge);
    const std::optional<QString> built = co_await std::move(reading);
    if (!built)
        co_return false;
    auto version = database->getCache(SearchIndexKeys::ver(playlistId), SearchIndexKeys::everAge);
    const std::optional<QString> ver = co_await std::move(version);
    // An absent version entry compares unequal too, so an index without one counts as not ready.
    if (ver != SearchIndexKeys::version)
        co_return false;
    // The markers alone do not prove that rows exist, so an index without rows still answers
    // false.
    auto counting = database->searchIndexHasRows(playlistId);
    const bool rows = co_await std::move(counting);
    co_return rows;
}

QCoro::Task<bool> searchIndexCompleteEver(std::shared_ptr<AppDatabase> database, QString playlistId)
{
    auto version = database->getCache(SearchIndexKeys::ver(playlistId), SearchIndexKeys::everAge);
    const std::optional<QString> ver = co_await std::move(version);
    if (ver != SearchIndexKeys::version)
        co_return false;
    auto reading = database->getCache(SearchIndexKeys::full(playlistId), SearchIndexKeys::everAge);
    const std::optional<QString> full = co_await std::move(reading);
    co_return full == QStringLiteral("1");
}

QCoro::Task<bool> searchIndexHasRows(std::shared_ptr<AppDatabase> database, QString playlistId)
{
    auto counting = database->searchIndexCount(playlistId);
    const qint64 count = co_await std::move(counting);
    co_return count > 0;
}

QCoro::Task<CatalogueIndexState> catalogueIndexState(std::shared_ptr<AppDatabase> database, QString playlistId)
{
    try {
        auto counting = database->searchIndexCount(playlistId);
        const qint64 rows = co_await std::move(counting);
        auto recent = database->getCache(SearchIndexKeys::built(playlistId), SearchIndexKeys::readyAge);
        if (co_await std::move(recent))
            co_return CatalogueIndexState::ready;
        // The same marker is read again under the longer age: one written 20 h ago misses the 12 h
        // read and is found here.
        auto ever = database->getCache(SearchIndexKeys::built(playlistId), SearchIndexKeys::everAge);
        if (co_await std::move(ever))
            co_return CatalogueIndexState::stale;
        // With no marker the count decides: 0 rows is absent, 1 or more is building.
        co_return rows < 1 ? CatalogueIndexState::absent : CatalogueIndexState::building;
    } catch (...) {
        co_return CatalogueIndexState::absent;
    }
}

const Provider<SearchIndexReadyCheck> searchIndexReadyProvider =
    Provider<SearchIndexReadyCheck>([](Ref &) -> SearchIndexReadyCheck { return &searchIndexReady; }).named("searchIndexReadyProvider");

} // namespace zv
