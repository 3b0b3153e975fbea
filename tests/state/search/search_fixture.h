/*
 * Sets up an app scope in which search runs on a fake clock and a hand-written index. The
 * overrides send search's waits to m_clock, record requests for index builds in m_ensured and
 * answer other lines' adult ids from m_lineAdultIds. Tests fill the index with indexRows, declare
 * it finished with markIndexComplete and read providers through settledOf. The remaining helpers
 * make panel answers and reduce results to plain names for comparison.
 */
#pragma once

#include "state/content_actions/content_actions_fixture.h"

#include "core/async/clock.h"
#include "data/repositories/content_repository.h"
#include "data/sources/xtream_api.h"
#include "state/parental/adult_filter.h"
#include "state/preference_switches.h"
#include "state/search/search_answering.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv::test {

// The visibility override below watches this provider, so setting it in the middle of a test makes
// the search recompute.
inline const SettableProvider<AdultVisibility> searchTestVisibility =
    SettableProvider<AdultVisibility>(AdultVisibility::visible).named("searchTestVisibility");

// The app scope with the stand-in panel as the active playlist "p", search waits on a
// FakeClock, the on-demand index build recorded, and other lines' adult ids in the test's hands.
class SearchTest : public ContentActionsTest
{
protected:
    struct LineAdultIds
    {
        // No value means the ids are not known; an empty set means that the line is known to have
        // no adult category. A playlist missing from the map gets the first, without delay.
        std::optional<QSet<QString>> ids;
        std::chrono::milliseconds after{0}; // on the fake clock
    };

    // Several overrides capture this or the address of m_clock, so the scope must not use them
    // after the fixture is gone. Derived fixtures call this method and append to its result.
    std::vector<Override> extraOverrides() override
    {
        return {
            searchClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            searchLowMemoryProvider.overrideWithValue(false),
            searchIndexEnsureProvider.overrideWith([this](Ref &) -> SearchIndexEnsure {
                // Only notes the id and builds nothing, so an index stays exactly as complete as
                // the test has made it.
                return [this](QString id) { m_ensured.append(id); };
            }),
            adultVisibilityProvider.overrideWith([](Ref &ref) { return ref.watch(searchTestVisibility); }),
            adultStrictProvider.overrideWithValue(false),
            adultCategoryIdsProvider.overrideWithValue(QSet<QString>{}),
            adultCategoryIdsForPlaylistProvider.overrideWith([this](Ref, QString id) -> QCoro::Task<std::optional<QSet<QString>>> {
                // A copy, taken before the coroutine suspends, so changes to the map during the
                // wait do not reach this load.
                const LineAdultIds line = m_lineAdultIds.value(id);
                // A zero delay skips the clock altogether; otherwise even an immediate answer
                // would need an advance.
                if (line.after.count() > 0) {
                    auto waiting = m_clock.sleep(line.after);
                    co_await std::move(waiting);
                }
                co_return line.ids;
            }),
            contentRepoForPlaylistProvider.overrideWith([](Ref ref, QString id) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
                auto reading = db->playlistById(id);
                const std::optional<Playlist> row = co_await std::move(reading);
                // An unknown playlist, like one for which no API can be built, gives a null
                // repository and not an error.
                if (!row)
                    co_return std::shared_ptr<ContentRepository>();
                auto building = ref.read(playlistRepositoryProvider)->buildXtreamApi(*row);
                const std::shared_ptr<XtreamApi> api = co_await std::move(building);
                if (!api)
                    co_return std::shared_ptr<ContentRepository>();
                ref.onDispose([api] { api->dispose(); });
                // The repository is handed the database by reference, so the deleter holds a
                // shared pointer to it and keeps it alive until the repository has been deleted.
                co_return std::shared_ptr<ContentRepository>(new ContentRepository(api, *db, id), [db](ContentRepository *r) { delete r; });
            }),
        };
    }

    struct Item
    {
        QString id;
        QString name;
        QString category; // "" for none
    };

    // Rows of a playlist's index, as the build writes them.
    void indexRows(const QString &playlistId, SearchKind kind, const QList<Item> &items)
    {
        QList<SearchIndexRow> rows;
        for (const Item &item : items) {
            // Series carry their id under another key than channels and films.
            QJsonObject summary{{kind == SearchKind::series ? QStringLiteral("series_id") : QStringLiteral("stream_id"), item.id},
                                {QStringLiteral("name"), item.name}};
            if (!item.category.isEmpty())
                summary.insert(QStringLiteral("category_id"), item.category);
            SearchIndexRow row;
            row.playlistId = playlistId;
            row.kind = static_cast<int>(kind);
            row.itemId = item.id;
            // Stored lower-cased for matching, while the summary keeps the name as written, which
            // is what the results show.
            row.nameLower = item.name.toLower();
            row.summaryJson = QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact));
            rows.append(row);
        }
        // Writing rows does not finish the index; without markIndexComplete the search still
        // treats it as unbuilt.
        runTask(db().searchIndexInsert(rows));
    }
    // Both entries are needed: the version makes the index usable, and the second one says that
    // nothing is missing from it.
    void markIndexComplete(const QString &playlistId)
    {
        runTask(db().putCache(QStringLiteral("search_index_ver::") + playlistId, QStringLiteral("2")));
        runTask(db().putCache(QStringLiteral("search_index_full::") + playlistId, QStringLiteral("1")));
    }

    static QByteArray categoriesJson(const QStringList &ids)
    {
        QJsonArray out;
        for (const QString &id : ids)
            out.append(QJsonObject{{QStringLiteral("category_id"), id}, {QStringLiteral("category_name"), QStringLiteral("Cat ") + id}});
        return QJsonDocument(out).toJson(QJsonDocument::Compact);
    }
    static QByteArray streamsJson(const QList<Item> &items)
    {
        QJsonArray out;
        for (const Item &item : items) {
            QJsonObject o{{QStringLiteral("stream_id"), item.id}, {QStringLiteral("name"), item.name}};
            if (!item.category.isEmpty())
                o.insert(QStringLiteral("category_id"), item.category);
            out.append(o);
        }
        return QJsonDocument(out).toJson(QJsonDocument::Compact);
    }

    void waitForActiveRepo()
    {
        ASSERT_TRUE(waitUntil([&] {
            // Three states count as not ready: still loading, no value, and a value that is a null
            // pointer.
            const auto v = c().read(contentRepoForActivePlaylistProvider);
            return !v.isLoading() && v.valueOrNull() && *v.valueOrNull();
        }));
    }

    // The settled value of an auto-disposed holder, watched meanwhile.
    template<typename T>
    std::optional<T> settledOf(const AsyncProvider<T> &p, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        // Without a listener an auto-disposed provider could be dropped and restarted between two
        // reads, and never settle.
        ProviderSubscription keep = c().listen(p, [](const AsyncValue<T> *, const AsyncValue<T> &) {});
        std::optional<T> out;
        waitUntil(
            [&] {
                const AsyncValue<T> v = c().read(p);
                // An error can come with an earlier value still attached. That ends the wait but
                // is not taken as a result, so an error and a timeout both return an empty
                // optional.
                if (!v.isLoading() && v.hasValue() && !v.hasError())
                    out = *v.valueOrNull();
                return !v.isLoading() && (v.hasValue() || v.hasError());
            },
            limit);
        return out;
    }

    template<typename T>
    static QStringList namesOf(const QList<T> &items)
    {
        QStringList out;
        for (const T &item : items)
            out.append(item.name());
        return out;
    }
    static QStringList titlesOf(const QList<SearchResult> &hits)
    {
        QStringList out;
        for (const SearchResult &hit : hits)
            out.append(hit.title);
        return out;
    }

    // Stands still until a test advances it, so no wait in the search runs out by itself.
    FakeClock m_clock;
    // Playlist ids in the order in which builds were asked for, repeats included.
    QStringList m_ensured;
    QHash<QString, LineAdultIds> m_lineAdultIds;
};

} // namespace zv::test
