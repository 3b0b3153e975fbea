/*
 * Checks how the stored stamps, the index rows and the passing of time combine into the answers
 * about an index's readiness. Each case fills a fresh database in a temporary directory, moves the
 * fake clock on and asks all four questions of the same data. The stamps must be written before
 * the clock moves, since their age is what some cases vary.
 */
#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "state/search/search_index_build.h"
#include "state/search/search_index_readiness.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using namespace std::chrono_literals;

// One stored situation and the answers expected from it. An unset optional means that the stamp is
// not written at all, which differs from a stamp written with a null string, as "reopened" has.
struct ReadinessCase
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    bool rows;
    std::optional<QString> ver;
    std::optional<QString> full;
    bool built;
    std::chrono::hours age; // since the stamps were written
    bool ready;
    bool completeEver;
    CatalogueIndexState state;
};

class SearchIndexReadinessTest : public ::testing::TestWithParam<ReadinessCase>
{
};

TEST_P(SearchIndexReadinessTest, AnswersFromStampsAndRows)
{
    const ReadinessCase &t = GetParam();
    // The directory and the clock are declared before the database, which uses both, so they are
    // destroyed after it.
    QTemporaryDir dir;
    FakeClock clock;
    AppDatabaseOptions options;
    options.directory = dir.path();
    options.clock = &clock;
    const auto db = std::make_shared<AppDatabase>(options);
    const QString id = QStringLiteral("p");
    if (t.rows)
        runTask(db->searchIndexInsert({SearchIndexRow{id, 1, QStringLiteral("7"), QStringLiteral("dune"), QStringLiteral("{}")}}));
    if (t.built)
        runTask(db->putCache(SearchIndexKeys::built(id), QString::number(clock.nowMs())));
    if (t.ver)
        runTask(db->putCache(SearchIndexKeys::ver(id), *t.ver));
    if (t.full)
        runTask(db->putCache(SearchIndexKeys::full(id), *t.full));
    clock.advance(t.age);

    EXPECT_EQ(runTask(searchIndexReady(db, id)), t.ready);
    // Age doesn't count here: "built13hAgo" is no longer ready but still complete.
    // "abandonedForStorage" is the reverse, ready with a "0" in its full stamp.
    EXPECT_EQ(runTask(searchIndexCompleteEver(db, id)), t.completeEver);
    EXPECT_EQ(runTask(searchIndexHasRows(db, id)), t.rows);
    EXPECT_EQ(runTask(catalogueIndexState(db, id)), t.state);
    runTask(db->close());
    // A closed database is an error: only the state answers, with absent.
    EXPECT_EQ(runTask(catalogueIndexState(db, id)), CatalogueIndexState::absent);
    EXPECT_ANY_THROW(runTask(searchIndexReady(db, id)));
}

const QString kIndexVer = QStringLiteral("2");
const QString kIndexFull = QStringLiteral("1");
const QString kIndexHoled = QStringLiteral("0");

// Without a built stamp, rows alone separate building from absent. With one, age decides the
// state: 1 h is ready and 13 h is stale, whatever the rows and other stamps say. So
// "builtWithoutRows" and "reopened" have the state ready while searchIndexReady answers false.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchIndexReadinessTest,
    ::testing::Values(ReadinessCase{"nothing", false, {}, {}, false, 0h, false, false, CatalogueIndexState::absent},
                      ReadinessCase{"pausedFirstBuild", true, {}, {}, false, 0h, false, false, CatalogueIndexState::building},
                      ReadinessCase{"builtComplete", true, kIndexVer, kIndexFull, true, 1h, true, true, CatalogueIndexState::ready},
                      ReadinessCase{"built13hAgo", true, kIndexVer, kIndexFull, true, 13h, false, true, CatalogueIndexState::stale},
                      ReadinessCase{"abandonedForStorage", true, kIndexVer, kIndexHoled, true, 0h, true, false, CatalogueIndexState::ready},
                      ReadinessCase{"reopened", true, QString(), kIndexHoled, true, 0h, false, false, CatalogueIndexState::ready},
                      ReadinessCase{"builtWithoutRows", false, kIndexVer, kIndexFull, true, 0h, false, true, CatalogueIndexState::ready}),
    [](const ::testing::TestParamInfo<ReadinessCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
