/*
 * Checks the order of the home belts: how a stored list of keys is turned into a full order, and
 * how moves and a reset change what is stored. The pure functions are tested on their own first.
 * The notifier is then run on a memory scope, where each step compares the order in the provider
 * with the stored preference.
 */
#include "state/home_belts.h"

#include "state/discover_ids.h"
#include "state/memory_scope_fixture.h"

namespace zv::test {
namespace {

// Goes through the storage keys, so the expected text below also pins the key names that are
// saved.
QString keysOf(const QList<HomeBelt> &order)
{
    return homeBeltStorageKeys(order).join(QLatin1Char(' '));
}

// Without a stored value the default order is used as it is; an empty stored list is repaired
// instead, and the two differ. In the default, top10 stands between continue watching and shorts,
// whereas the repair puts shorts directly after continue watching.
TEST(HomeBelts, StoredOrdersAreMadeWhole)
{
    const struct
    {
        std::optional<QStringList> stored;
        const char *order;
    } cases[] = {
        {std::nullopt, "continue_watching top10 shorts cinema watchlist movies series live recordings shared_with_me "
                       "movie_categories series_categories"},
        // Unknown and repeated keys go; cinema follows top10, shorts continue watching.
        {QStringList{"movies", "nothing", "movies", "top10"},
         "movies top10 cinema continue_watching shorts watchlist series live recordings shared_with_me movie_categories "
         "series_categories"},
        // Shorts lands after continue watching, which comes first among the missing.
        {QStringList{}, "continue_watching shorts top10 cinema watchlist movies series live recordings shared_with_me "
                        "movie_categories series_categories"},
        // The label key is no storage key.
        {QStringList{"top_10", "series_categories"},
         "series_categories continue_watching shorts top10 cinema watchlist movies series live recordings shared_with_me "
         "movie_categories"},
    };
    for (const auto &c : cases) {
        const QList<HomeBelt> order = c.stored ? repairedHomeBeltOrder(*c.stored) : defaultHomeBeltOrder();
        EXPECT_EQ(keysOf(order), QString::fromLatin1(c.order)) << c.order;
        // However little was stored, the order holds all twelve belts, so none can vanish from the
        // home screen.
        EXPECT_EQ(order.size(), 12);
    }
    EXPECT_EQ(homeBeltLabelKey(HomeBelt::top10), QStringLiteral("top_10"));
    EXPECT_EQ(homeBeltLabelKey(HomeBelt::live), QStringLiteral("live_or_favourites"));
}

class HomeBeltOrderTest : public MemoryScopeTest
{
};

TEST_F(HomeBeltOrderTest, MovesWriteTheWholeOrderAndResetRemovesIt)
{
    // After the repair movies is first and series_categories last, which makes the two moves below
    // run into the ends.
    m_prefs->setStringList(kHomeBeltOrderPreference, {QStringLiteral("movies"), QStringLiteral("top10")});
    auto &c = scope();
    auto &order = c.read(homeBeltOrderProvider.notifier());
    EXPECT_EQ(c.read(homeBeltOrderProvider).first(), HomeBelt::movies);
    // Loading repairs in memory only.
    EXPECT_EQ(m_prefs->getStringList(kHomeBeltOrderPreference)->size(), 2);

    order.moveUp(HomeBelt::movies);
    order.moveDown(HomeBelt::seriesCategories);
    EXPECT_EQ(m_prefs->getStringList(kHomeBeltOrderPreference)->size(), 2) << "nothing moved, nothing written";

    // Movies changes places with its neighbour top10. From this first real move on, the preference
    // holds all twelve keys and no longer the two that were stored.
    order.moveDown(HomeBelt::movies);
    EXPECT_EQ(c.read(homeBeltOrderProvider).mid(0, 2), (QList<HomeBelt>{HomeBelt::top10, HomeBelt::movies}));
    EXPECT_EQ(m_prefs->getStringList(kHomeBeltOrderPreference), homeBeltStorageKeys(c.read(homeBeltOrderProvider)));

    runTask(order.reset());
    EXPECT_EQ(c.read(homeBeltOrderProvider), defaultHomeBeltOrder());
    // The key is removed rather than filled with the default order, so a later load takes the path
    // for a missing value.
    EXPECT_FALSE(m_prefs->getStringList(kHomeBeltOrderPreference).has_value());
}

TEST(DiscoverIds, OnlyMyFilesIsNotOfferedHere)
{
    for (const char *id : {"hub", "radio", "trivia", "space", "daily_dose"})
        EXPECT_TRUE(DiscoverIds::offeredHere(QString::fromLatin1(id))) << id;
    EXPECT_FALSE(DiscoverIds::offeredHere(QStringLiteral("files")));
}

} // namespace
} // namespace zv::test
