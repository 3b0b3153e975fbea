/*
 * Checks which category names count as fresh, how fresh categories move to the front, and how
 * signals of revalidated content become bumps of a refresh tick. The first three tests call plain
 * functions. The last one connects the bridge to a fake clock and records when the tick changes,
 * so its steps build on each other's elapsed time.
 */
#include "state/catalogue_freshness.h"

#include "data/repositories/content_repository.h"
#include "state/memory_scope_fixture.h"

namespace zv::test {
namespace {

using namespace std::chrono_literals;

class CatalogueFreshnessTest : public MemoryScopeTest
{
protected:
    // Adding one makes each new value differ from the last, so the change can be noticed.
    static void revalidate() { ContentRepository::revalidated().setValue(ContentRepository::revalidated().value() + 1); }
};

TEST_F(CatalogueFreshnessTest, FreshNamesAreWholeWordsInAnyCase)
{
    const struct
    {
        const char *name;
        bool fresh;
    } cases[] = {
        {"New Releases", true}, {"RECENTLY ADDED", true}, {"Latest Movies", true}, {"Sport", true},
        {"UK Sports", true},    {"Newest", true},         {"recent", true},        {"Renewed", false},
        {"Newsroom", false},    {"Addedvalue", false},    {"Sportsnet", false},    {"Drama", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isFreshCategoryName(QString::fromLatin1(c.name)), c.fresh) << c.name;
}

TEST_F(CatalogueFreshnessTest, AtMostEightFreshCategoriesGoFirstInInputOrder)
{
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("New %1").arg(i);
    names.insert(3, QStringLiteral("Drama"));
    // The callback supplies the name to judge an item by. Fresh items past the eighth stay in the
    // rest at their input position, so New 8 follows Drama.
    const auto [fresh, rest] = splitFreshCategories(names, [](const QString &name) { return name; });
    EXPECT_EQ(fresh, (QStringList{"New 0", "New 1", "New 2", "New 3", "New 4", "New 5", "New 6", "New 7"}));
    EXPECT_EQ(rest, (QStringList{"Drama", "New 8", "New 9", "New 10", "New 11"}));
}

// The wait is what remains of the minute since the last bump, but at least 2 s. At 57,500 ms 2,500
// ms remain; at 59,000 ms just 1,000 ms would, so 2 s applies.
TEST_F(CatalogueFreshnessTest, BumpsComeTwoSecondsAfterQuietAndAtLeastAMinuteApart)
{
    const struct
    {
        std::optional<std::int64_t> last;
        std::int64_t now;
        std::chrono::milliseconds wait;
    } cases[] = {
        {std::nullopt, 5000, 2s}, {0, 60'000, 2s}, {0, 90'000, 2s}, {0, 30'000, 30s}, {0, 59'000, 2s}, {0, 57'500, 2500ms},
    };
    for (const auto &c : cases)
        EXPECT_EQ(revalidationWait(c.last, c.now), c.wait) << c.now;
}

TEST_F(CatalogueFreshnessTest, TheBridgeTurnsABurstOfRevalidationsIntoOneBump)
{
    auto &c = scope();
    const auto alive = c.listen(catalogueRevalidationBridgeProvider, [](const std::monostate *, const std::monostate &) {},
                                Fire::Immediately);
    std::vector<std::int64_t> bumpsAtMs;
    const std::int64_t startMs = m_clock.monotonicMicros() / 1000;
    const auto ticks = c.listen(catalogueRefreshTickProvider,
                                [&](const int *, const int &) { bumpsAtMs.push_back(m_clock.monotonicMicros() / 1000 - startMs); });

    revalidate();
    m_clock.advanceMs(1000);
    revalidate();
    m_clock.advanceMs(29'000);
    revalidate();
    m_clock.advanceMs(40'000);
    // The signal at 1,000 ms neither delays the first bump nor adds another. The one at 30,000 ms
    // comes 28 s after that bump and waits the remaining 32 s, hence 62,000.
    EXPECT_EQ(bumpsAtMs, (std::vector<std::int64_t>{2000, 62'000}));
    EXPECT_EQ(c.read(catalogueRefreshTickProvider), 2);

    // 59 s after the last bump the next one still waits 2 s.
    m_clock.advanceMs(51'000);
    revalidate();
    m_clock.advanceMs(1500);
    EXPECT_EQ(bumpsAtMs.size(), 2u);
    m_clock.advanceMs(500);
    EXPECT_EQ(bumpsAtMs.back(), 123'000);

    // Gone with its holder: a pending bump is dropped and signals are no longer heard.
    revalidate();
    c.dispose();
    // The dropped bump would have been due 60 s after the last one, well within this advance.
    m_clock.advanceMs(120'000);
    EXPECT_EQ(bumpsAtMs.size(), 3u);
}

} // namespace
} // namespace zv::test
