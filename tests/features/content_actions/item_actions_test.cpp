/*
 * Runs the favourite toggle, the adult category check and the resume lookup against the container
 * and repositories of the shared content actions fixture. Writes go through an action or a
 * repository, and the results are read back through a provider or a repository. The adult check
 * depends on a replaceable hook, which a test sets before the call that needs it.
 */
#include "features/content_actions/item_actions.h"

#include "content_actions_fixture.h"

#include "data/repositories/favourites_repository.h"
#include "data/repositories/history_repository.h"

namespace zv::test {
namespace {

class ItemActionsTest : public ContentActionsTest
{
protected:
    // Waits for the provider's future instead of taking its current value, so a state that is
    // still loading is not mistaken for "not a favourite".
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
    // The toggle returns the state it leaves behind: true after adding, false after removing.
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
    // An item without a category is not adult, even while the set of adult ids is known.
    EXPECT_FALSE(isAdultCategory(c(), std::nullopt));

    FavouriteToggle item;
    item.categoryId = QStringLiteral("9");
    item.contentId = QStringLiteral("42");
    item.contentType = QStringLiteral("movie");
    item.playlistId = QStringLiteral("p");
    ASSERT_TRUE(runTask(toggleFavourite(c(), item)));
    // The toggle only reports added or removed, so the adult flag has to be read from the stored
    // row.
    const auto rows = runTask(c().read(favouritesRepositoryProvider)->ordered(QStringLiteral("movie")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().isAdult);
}

TEST_F(ItemActionsTest, AdultCategoryIdsNotKnownYetOrFailingCountAsNotAdult)
{
    EXPECT_FALSE(isAdultCategory(c(), QStringLiteral("9")));
    // An exception from the hook must not escape isAdultCategory; it gives the same answer as ids
    // that are not known.
    contentActionHooks().adultCategoryIds = [](ProviderContainer &) -> std::optional<QSet<QString>> {
        throw std::runtime_error("not loaded");
    };
    EXPECT_FALSE(isAdultCategory(c(), QStringLiteral("9")));
}

TEST_F(ItemActionsTest, ResumeProgressIsTheFilmsHistoryRow)
{
    const auto history = c().read(historyRepositoryProvider);
    ProgressDetails details;
    details.durationSeconds = 5400;
    // 754 of 5400 seconds is about 14 percent of the film, so the row keeps its position and is
    // not completed.
    runTask(history->recordProgress(QStringLiteral("200001"), QStringLiteral("movie"), QStringLiteral("p"), 754, details));
    auto reading = c().read(resumeProgressProvider(ResumeKey{QStringLiteral("movie"), QStringLiteral("200001"), QStringLiteral("p")}).future());
    const auto row = runTask(std::move(reading));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->positionSeconds, 754);
    EXPECT_FALSE(row->completed);

    auto missing = c().read(resumeProgressProvider(ResumeKey{QStringLiteral("movie"), QStringLiteral("nope"), QStringLiteral("p")}).future());
    // An id without a history row gives an empty optional, not a row at position zero.
    EXPECT_FALSE(runTask(std::move(missing)));
}

} // namespace
} // namespace zv::test
