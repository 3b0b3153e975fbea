/*
 * Checks favourites and resume positions by writing through the app scope and reading back from
 * its repositories and providers. The adult category ids come from two hooks: one gives what is
 * known now, the other a task that ends when loading has settled. The parameterised part drives
 * toggleFavourite() through the ways these can turn out, with a fake clock for the time limit and
 * a latch for the moment the ids arrive.
 */
#include "state/content_actions/item_actions.h"

#include "content_actions_fixture.h"

#include "core/async/ready_latch.h"

#include "data/repositories/favourites_repository.h"
#include "data/repositories/history_repository.h"

namespace zv::test {
namespace {

class ItemActionsTest : public ContentActionsTest
{
protected:
    bool favourite(const FavouriteRef &key)
    {
        auto reading = c().read(isFavouriteProvider(key).future());
        return runTask(std::move(reading));
    }
};

TEST_F(ItemActionsTest, TogglingAFavouriteTwiceAddsThenRemovesAndTheHeartFollows)
{
    const FavouriteRef key{QStringLiteral("channel"), QStringLiteral("1001"), QStringLiteral("p")};
    EXPECT_FALSE(favourite(key));
    FavouriteToggle item;
    item.categoryId = QStringLiteral("3");
    item.contentId = key.contentId;
    item.contentType = key.contentType;
    item.playlistId = key.playlistId;
    item.title = QStringLiteral("Channel 1001");
    // The task returns the state after the toggle: true for added, false for removed.
    EXPECT_TRUE(runTask(toggleFavourite(c(), item)));
    EXPECT_TRUE(favourite(key));
    EXPECT_FALSE(runTask(toggleFavourite(c(), item)));
    EXPECT_FALSE(favourite(key));
}

TEST_F(ItemActionsTest, AFavouriteInAnAdultCategoryIsStoredAsAdult)
{
    contentActionHooks().adultCategoryIds = [](ProviderContainer &) { return std::optional<QSet<QString>>(QSet<QString>{QStringLiteral("9")}); };
    EXPECT_TRUE(isAdultCategory(c(), QStringLiteral("9")));
    EXPECT_FALSE(isAdultCategory(c(), QStringLiteral("3")));
    EXPECT_FALSE(isAdultCategory(c(), std::nullopt));

    FavouriteToggle item;
    item.categoryId = QStringLiteral("9");
    item.contentId = QStringLiteral("42");
    item.contentType = QStringLiteral("movie");
    item.playlistId = QStringLiteral("p");
    ASSERT_TRUE(runTask(toggleFavourite(c(), item)));
    // Reads the stored row back, since the toggle's own result says nothing about the adult mark.
    const auto rows = runTask(c().read(favouritesRepositoryProvider)->ordered(QStringLiteral("movie")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().isAdult);
}

// isAdultCategory() answers at once and treats ids that are unknown, or a hook that throws, as not
// adult. Writing a favourite is stricter, as AdultWriteTest shows: it waits, then counts unknown
// as adult.
TEST_F(ItemActionsTest, AdultCategoryIdsNotKnownYetOrFailingCountAsNotAdult)
{
    EXPECT_FALSE(isAdultCategory(c(), QStringLiteral("9")));
    contentActionHooks().adultCategoryIds = [](ProviderContainer &) -> std::optional<QSet<QString>> {
        throw std::runtime_error("not loaded");
    };
    EXPECT_FALSE(isAdultCategory(c(), QStringLiteral("9")));
}

// What the adult category ids look like when a favourite is written.
struct AdultWriteCase
{
    const char *name;
    std::optional<QSet<QString>> knownNow;
    // Ids that arrive 4 s into the wait; none: they never come.
    std::optional<QSet<QString>> arriving;
    QString categoryId;
    // Whether the toggle must still be pending before any time has passed. It is when the ids are
    // unknown and the item has a category to look up.
    bool waits;
    bool adult;
};

class AdultWriteTest : public ItemActionsTest, public ::testing::WithParamInterface<AdultWriteCase>
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // Puts the time limit for the ids on the fake clock, so the ten-second case takes no ten
        // seconds.
        return {itemActionsClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock))};
    }
    void TearDown() override
    {
        // In the cases where the ids never come, the hook's task may still be waiting on the
        // latch. Opening it and spinning lets that task end while the scope it was started in
        // still exists.
        m_arrived.open();
        spin(10);
        ItemActionsTest::TearDown();
    }

    FakeClock m_clock;
    ReadyLatch m_arrived;
};

// Runs a toggle in the background and notes its result, so the test can move the clock while the
// toggle is pending. Both parameters are taken by value because the coroutine's frame has to keep
// them; the shared pointer keeps the result alive for whichever side finishes last.
QCoro::Task<void> noteToggle(QCoro::Task<bool> toggling, std::shared_ptr<std::optional<bool>> result)
{
    const bool now = co_await std::move(toggling);
    *result = now;
}

TEST_P(AdultWriteTest, AFavouriteWaitsForAdultIdsStillLoadingAndCountsUnknownAsAdult)
{
    const AdultWriteCase &t = GetParam();
    const std::optional<QSet<QString>> knownNow = t.knownNow;
    const std::optional<QSet<QString>> arriving = t.arriving;
    contentActionHooks().adultCategoryIds = [knownNow](ProviderContainer &) { return knownNow; };
    const ReadyLatch arrived = m_arrived;
    contentActionHooks().settledAdultCategoryIds = [arrived, arriving](ProviderContainer &) -> QCoro::Task<std::optional<QSet<QString>>> {
        // The inner lambda captures nothing and gets the latch and ids as parameters, which are
        // copied into the coroutine's frame. Captures live in the lambda object instead, and would
        // be gone if the hook were replaced while the task waits.
        return [](ReadyLatch latch, std::optional<QSet<QString>> ids) -> QCoro::Task<std::optional<QSet<QString>>> {
            auto waiting = latch.wait();
            co_await std::move(waiting);
            co_return ids;
        }(arrived, arriving);
    };

    FavouriteToggle item;
    item.categoryId = t.categoryId;
    item.contentId = QStringLiteral("42");
    item.contentType = QStringLiteral("movie");
    item.playlistId = QStringLiteral("p");
    auto result = std::make_shared<std::optional<bool>>();
    auto watching = noteToggle(toggleFavourite(c(), item), result);
    if (t.waits) {
        spin(20);
        EXPECT_FALSE(*result) << "the write waits for the ids";
        if (t.arriving) {
            m_clock.advanceMs(4'000);
            m_arrived.open();
        } else {
            // Stops at 9.9 s to show that the toggle is still waiting; the next 100 ms reach the
            // limit of ten seconds and the favourite is written without the ids.
            m_clock.advanceMs(9'900);
            spin(20);
            EXPECT_FALSE(*result);
            m_clock.advanceMs(100);
        }
    }
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    EXPECT_TRUE(**result);
    const auto rows = runTask(c().read(favouritesRepositoryProvider)->ordered(QStringLiteral("movie")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().isAdult, t.adult);
}

const QSet<QString> kAdultNine{QStringLiteral("9")};

// With ids in hand, early or late, the category decides: "3" is not adult and "9" is. When they
// never come, even "3" is stored as adult. An item without a category has nothing to look up, so
// it is written at once as not adult. The last argument names the cases, and such names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdultWriteTest,
    ::testing::Values(AdultWriteCase{"KnownIdsNotNamingIt", kAdultNine, std::nullopt, QStringLiteral("3"), false, false},
                      AdultWriteCase{"KnownIdsNamingIt", kAdultNine, std::nullopt, QStringLiteral("9"), false, true},
                      AdultWriteCase{"IdsArrivingNotNamingIt", std::nullopt, kAdultNine, QStringLiteral("3"), true, false},
                      AdultWriteCase{"IdsArrivingNamingIt", std::nullopt, kAdultNine, QStringLiteral("9"), true, true},
                      AdultWriteCase{"IdsStillUnknownAfterTenSeconds", std::nullopt, std::nullopt, QStringLiteral("3"), true, true},
                      AdultWriteCase{"NoCategoryNeverWaits", std::nullopt, std::nullopt, QString(), false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ItemActionsTest, ResumeProgressIsTheFilmsHistoryRow)
{
    const auto history = c().read(historyRepositoryProvider);
    ProgressDetails details;
    details.durationSeconds = 5400;
    runTask(history->recordProgress(QStringLiteral("200001"), QStringLiteral("movie"), QStringLiteral("p"), 754, details));
    auto reading = c().read(resumeProgressProvider(ResumeKey{QStringLiteral("movie"), QStringLiteral("200001"), QStringLiteral("p")}).future());
    const auto row = runTask(std::move(reading));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->positionSeconds, 754);
    EXPECT_FALSE(row->completed);

    // An item never played has no history row, so the provider gives an empty value and no error.
    auto missing = c().read(resumeProgressProvider(ResumeKey{QStringLiteral("movie"), QStringLiteral("nope"), QStringLiteral("p")}).future());
    EXPECT_FALSE(runTask(std::move(missing)));
}

} // namespace
} // namespace zv::test
