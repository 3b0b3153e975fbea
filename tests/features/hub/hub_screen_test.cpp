// The Hub tab's logic: the headings and their order, which cards of a shelf Down takes into a
// shorter last row, the cards' second lines, and what every card opens on a shown root
// navigator.

#include "features/hub/hub_screen_controller.h"

#include "core/navigation/navigator.h"
#include "features/hub/hub_pages.h"
#include "features/hub/hub_state.h"
#include "state/app_scope_fixture.h"
#include "state/heartbeat.h"
#include "support/root_navigator_scene.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace zv::test {
namespace {

// The group is overwritten even when none is passed, so the result does not depend on what
// HubCat::of puts there.
HubCat builtIn(HubCategory category, std::optional<QString> group = std::nullopt)
{
    HubCat cat = HubCat::of(category);
    cat.group = std::move(group);
    return cat;
}

// A category beyond the built-ins, with builtIn left at its default. The title is the slug in
// capitals, so the two cannot be mistaken for each other.
HubCat extra(const char *slug, std::optional<QString> group)
{
    HubCat cat;
    cat.slug = QString::fromLatin1(slug);
    cat.title = QString::fromLatin1(slug).toUpper();
    cat.group = std::move(group);
    return cat;
}

// "Heading: slug slug …" per section; the features read "Free Features: *".
QStringList outline(const QList<HubShelfSection> &sections)
{
    QStringList out;
    for (const HubShelfSection &section : sections) {
        QStringList slugs;
        for (const HubCat &cat : section.cats)
            slugs.append(cat.slug);
        // An empty heading still prints its colon, so the section of a blank group reads ": a c".
        out.append(section.heading + QStringLiteral(": ") + (section.features ? QStringLiteral("*") : slugs.join(u' ')));
    }
    return out;
}

TEST(HubShelfSections, GroupsInTheKnownOrderThenAsTheyFirstOccurWithTheFeaturesAfterFeaturedHubs)
{
    const QString featured = QStringLiteral("Featured Hubs");
    // "kids" comes before "music" here, yet Entertainment is expected ahead of Family & Community:
    // known groups follow a fixed order and not that of the list.
    const QList<HubCat> service{
        builtIn(HubCategory::liveCams, featured),
        builtIn(HubCategory::news, featured),
        builtIn(HubCategory::sports, featured),
        builtIn(HubCategory::gameShows, featured),
        builtIn(HubCategory::comedy),
        builtIn(HubCategory::documentaries),
        builtIn(HubCategory::crime),
        builtIn(HubCategory::ufo),
        extra("kids", QStringLiteral("Family & Community")),
        extra("music", QStringLiteral("Entertainment")),
        extra("gardening", QStringLiteral("Gardening")),
    };
    // "More" collects the categories without a group together with those whose group has that very
    // text. It takes its place by first occurrence: ahead of Gardening in the first row, behind
    // the blank group in the fourth. The features section is present even when there are no
    // categories.
    const struct
    {
        const char *what;
        QList<HubCat> categories;
        QStringList expected;
    } cases[] = {
        {"extras in two known groups and one of their own",
         service,
         {"Featured Hubs: live_cams news sports game_shows", "Free Features: *", "Entertainment: music",
          "Family & Community: kids", "More: comedy documentaries crime ufo", "Gardening: gardening"}},
        {"categories failed or still loading: the built-ins alone",
         hubBuiltInCats(),
         {"Free Features: *", "More: live_cams news sports game_shows comedy documentaries crime ufo"}},
        {"no Featured Hubs: the features lead",
         {extra("b", QStringLiteral("Lifestyle")), extra("a", QStringLiteral("Discover")), extra("c", std::nullopt)},
         {"Free Features: *", "Discover: a", "Lifestyle: b", "More: c"}},
        {"a blank group is a heading of its own, apart from More",
         {extra("a", QString()), extra("b", std::nullopt), extra("c", QString()), extra("d", QStringLiteral("More"))},
         {"Free Features: *", ": a c", "More: b d"}},
        {"nothing at all", {}, {"Free Features: *"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outline(hubShelfSections(c.categories)), c.expected) << c.what;
}

// A card counts as wrapped when it sits in the row before the last and has no card beneath it. Of
// 7 cards in fours the last row holds 4, 5 and 6, so just card 3 qualifies; of 9 it holds card 8,
// which leaves 5, 6 and 7. A full last row or a single row gives none.
TEST(HubShelfCardWrapped, OnlyCardsOverAShorterLastRowAreWrapped)
{
    const struct
    {
        int count;
        QList<int> wrapped;
    } cases[] = {
        {7, {3}}, {8, {}}, {5, {1, 2, 3}}, {4, {}}, {1, {}}, {6, {2, 3}}, {9, {5, 6, 7}}, {0, {}},
    };
    for (const auto &c : cases) {
        QList<int> wrapped;
        // The loop runs from -1 to count, one step outside the cards on each side, so indexes out
        // of range must give false as well.
        for (int i = -1; i <= c.count; ++i) {
            if (hubShelfCardWrapped(c.count, i))
                wrapped.append(i);
        }
        EXPECT_EQ(wrapped, c.wrapped) << c.count << " cards";
    }
}

// The cells of a four-column shelf of `count` cards, 100 wide, 96 high, 8 apart.
QList<std::optional<QRectF>> shelfRects(int count)
{
    // Column i % 4 and row i / 4 step by the card size plus the gap, 108 across and 104 down. Card
    // 6 therefore lies at x 216, y 104.
    QList<std::optional<QRectF>> out;
    for (int i = 0; i < count; ++i)
        out.append(QRectF((i % 4) * 108, (i / 4) * 104, 100, 96));
    return out;
}

TEST(HubDownIntoShortRowPick, TakesTheNearestCentreJustBelowAndTheEarlierOnATie)
{
    // The centre of card 3 is at x 374 and those of the row below are at 50, 158 and 266, so card
    // 6 is nearest.
    const QList<std::optional<QRectF>> seven = shelfRects(7);
    EXPECT_EQ(hubDownIntoShortRowPick(*seven[3], seven), 6) << "the fourth card goes to the seventh";
    EXPECT_EQ(hubDownIntoShortRowPick(*seven[0], seven), 4);

    // Five cards leave a single one in the last row, so cards 1 to 3 all go to it.
    const QList<std::optional<QRectF>> five = shelfRects(5);
    for (int from : {1, 2, 3})
        EXPECT_EQ(hubDownIntoShortRowPick(*five[from], five), 4) << from;

    // This card's bottom is at 96 and its centre at x 150, so a candidate's top has to lie between
    // 94 and 112, both included.
    const QRectF current(100, 0, 100, 96);
    // In the tie the centres are at 100 and 200, each 50 away. In the second row they are at 405
    // and 5, so the second candidate wins with 145 against 255. The result is a position in the
    // list as passed, so a candidate without a box still takes up an index.
    const struct
    {
        const char *what;
        QList<std::optional<QRectF>> candidates;
        std::optional<int> expected;
    } cases[] = {
        {"a tie goes to the earlier", {QRectF(50, 100, 100, 96), QRectF(150, 100, 100, 96)}, 0},
        {"top at bottom − 2 and bottom + 16 both count", {QRectF(400, 94, 10, 10), QRectF(0, 112, 10, 10)}, 1},
        {"just outside the band on both sides", {QRectF(100, 93.9, 100, 96), QRectF(100, 112.1, 100, 96)}, std::nullopt},
        {"a candidate without a box is passed over", {std::nullopt, QRectF(700, 100, 10, 10)}, 1},
        {"no candidates", {}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hubDownIntoShortRowPick(current, c.candidates), c.expected) << c.what;
}

// The count is written with thousands separators, and the word stays "videos" for a count of one.
// At zero the line falls back to the category's own blurb.
TEST(HubCategoryCardLine, CountsFromOneVideoElseTheBlurb)
{
    HubCat cat = HubCat::of(HubCategory::comedy);
    cat.videos = 12500;
    EXPECT_EQ(hubCategoryCardLine(cat), QStringLiteral("12,500 videos"));
    cat.videos = 1;
    EXPECT_EQ(hubCategoryCardLine(cat), QStringLiteral("1 videos"));
    cat.videos = 0;
    EXPECT_EQ(hubCategoryCardLine(cat), hubCategoryInfo(HubCategory::comedy).blurb);
}

// These keys are also what openFeature takes, and each art name is built from its key.
TEST(HubFeatures, SevenInTheirOrderWithSafeArtNames)
{
    QStringList keys;
    for (const HubFeature &f : hubFeatures()) {
        keys.append(f.key);
        EXPECT_EQ(f.art, QStringLiteral("assets/hub/card_") + f.key + QStringLiteral(".webp"));
    }
    EXPECT_EQ(keys, (QStringList{"radio", "podcasts", "audiobooks", "space", "trivia", "weather", "daily_dose"}));
}

// The overridden providers read m_categories, m_featured and m_featuredFails when they run, so a
// test sets these before its first hub() call. Changing them later does not by itself make a
// provider run again.
class HubScreenTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because c() is handed to the navigator right after it.
        AppScopeTest::SetUp();
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("hub_screen_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    // Mirrors SetUp: the controller and the view, which both use c(), are released before the base
    // takes its scope down.
    void TearDown() override
    {
        m_hub.reset();
        m_view.reset();
        AppScopeTest::TearDown();
    }
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> out;
        out.push_back(hubCategoriesProvider.overrideWith(
            [this](Ref) -> QCoro::Task<QList<HubCat>> { co_return m_categories; }));
        out.push_back(hubFeaturedProvider.overrideWith([this](Ref) -> QCoro::Task<QList<HubFeatured>> {
            // The exception thrown in this coroutine becomes the provider's error state, which the
            // test of the failed list waits for.
            if (m_featuredFails)
                throw HubParseError("the featured answer is not a list");
            co_return m_featured;
        }));
        return out;
    }

    // Attaching is put off until the first call so that a test can fill in its categories and
    // featured entries beforehand.
    HubScreenController &hub()
    {
        if (!m_hub) {
            m_hub = std::make_unique<HubScreenController>();
            m_hub->attach(c());
        }
        return *m_hub;
    }
    // The section and card index of the first card of that slug.
    std::pair<int, int> cardOf(const QString &slug)
    {
        // The sections are read afresh on each call, so the indexes fit what the controller holds
        // now. An unknown slug gives {-1, -1}.
        const QList<HubShelfSection> &sections = hub().sectionList();
        for (int s = 0; s < sections.size(); ++s) {
            for (int i = 0; i < sections[s].cats.size(); ++i) {
                if (sections[s].cats[i].slug == slug)
                    return {s, i};
            }
        }
        return {-1, -1};
    }
    // The page the last open pushed, which the navigator then takes down again.
    struct Opened
    {
        QString page;
        QString activity;
        std::optional<HubCat> category;
    };
    // Page, activity and category are read before the pop, while the route is still the current
    // one. If nothing was pushed, the result is left blank. The wait for depth 1 lets the next
    // open start from the root.
    Opened popOpened()
    {
        Opened out;
        if (m_nav->depth() != 2)
            return out;
        NavRoute *route = m_nav->currentRoute();
        out.page = route->page().toUrl().fileName();
        out.activity = c().read(currentActivityProvider).value_or(QString());
        const QVariant category = route->properties().value(QStringLiteral("category"));
        // For a page without such a property the category stays empty, which is how the tests tell
        // a hub of its own from the category screen.
        if (category.canConvert<HubCat>())
            out.category = category.value<HubCat>();
        m_nav->pop();
        waitUntil([&] { return m_nav->depth() == 1; });
        return out;
    }

    // These carry no group, so they all land in the last section, "More", and a position in this
    // list is also the card's index there.
    QList<HubCat> m_categories = hubBuiltInCats();
    QList<HubFeatured> m_featured;
    bool m_featuredFails = false;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
    std::unique_ptr<HubScreenController> m_hub;
};

TEST_F(HubScreenTest, NewsAndSportsTakeTheirHubsEveryOtherCategoryItsScreen)
{
    HubCat delivered = HubCat::of(HubCategory::news);
    delivered.title = QStringLiteral("World News");
    delivered.videos = 120;
    m_categories = hubBuiltInCats();
    // News is the second built-in, so it is replaced in place and keeps its card index.
    m_categories[1] = delivered;
    // The plain built-ins may show until the provider delivers, so the new title is awaited.
    // value(1) gives a default category if the list is shorter, which keeps an early poll within
    // bounds.
    ASSERT_TRUE(waitUntil([&] { return hub().sectionList().last().cats.value(1).title == u"World News"; }));

    const auto [s1, news] = cardOf(QStringLiteral("news"));
    hub().openCategory(s1, news);
    Opened opened = popOpened();
    EXPECT_NE(opened.page, QStringLiteral("HubCategoryScreen.qml"));
    // The activity is "News" although the delivered title is "World News", so it does not come
    // from the category's title.
    EXPECT_EQ(opened.activity, QStringLiteral("News"));
    EXPECT_FALSE(opened.category) << "not the category screen";

    const auto [s2, sports] = cardOf(QStringLiteral("sports"));
    hub().openCategory(s2, sports);
    opened = popOpened();
    EXPECT_EQ(opened.activity, QStringLiteral("Sports"));
    EXPECT_FALSE(opened.category);

    // Crime stands for the categories without a hub of their own: its screen receives the category
    // as a property.
    const auto [s3, crime] = cardOf(QStringLiteral("crime"));
    hub().openCategory(s3, crime);
    opened = popOpened();
    EXPECT_EQ(opened.page, QStringLiteral("HubCategoryScreen.qml"));
    ASSERT_TRUE(opened.category);
    EXPECT_EQ(opened.category->slug, QStringLiteral("crime"));

    // The first call has a section out of range, the second a valid section with a card out of
    // range.
    hub().openCategory(99, 0);
    hub().openCategory(s3, 99);
    EXPECT_EQ(m_nav->depth(), 1) << "a card that is not there opens nothing";
}

TEST_F(HubScreenTest, EveryFeatureOpensItsScreenUnderItsActivity)
{
    const struct
    {
        const char *key;
        const char *activity;
    } cases[] = {
        {"radio", "Radio"},     {"podcasts", "Podcasts"}, {"audiobooks", "Audiobooks"},
        {"space", "Earth & Satellites"}, {"trivia", "Trivia"}, {"weather", "Weather"},
        {"daily_dose", "Daily Dose"},
    };
    // popOpened takes each page down again, so every row starts at depth 1. The depth check is
    // fatal because a page that failed to open would leave nothing to read.
    for (const auto &c : cases) {
        hub().openFeature(QString::fromLatin1(c.key));
        ASSERT_EQ(m_nav->depth(), 2) << c.key;
        EXPECT_EQ(popOpened().activity, QString::fromUtf8(c.activity)) << c.key;
    }
    // "files" is not among the feature keys, and an unknown key pushes nothing.
    hub().openFeature(QStringLiteral("files"));
    EXPECT_EQ(m_nav->depth(), 1);
}

TEST_F(HubScreenTest, AFeaturedCardOpensItsCategoryElseGameShows)
{
    HubCat cams = HubCat::of(HubCategory::liveCams);
    // The changed title shows that the card opens the delivered category and not the built-in with
    // the same slug.
    cams.title = QStringLiteral("Delivered Cams");
    m_categories = hubBuiltInCats();
    m_categories[0] = cams;
    // The first entry names a slug that is in the list; the second names none, which leads to the
    // fallback.
    m_featured = {HubFeatured{7, QStringLiteral("live_cams"), QStringLiteral("Beach Cams"), std::nullopt},
                  HubFeatured{8, QStringLiteral("no_such_slug"), QStringLiteral("Somewhere"), QStringLiteral("https://x.example/l.png")}};
    ASSERT_TRUE(waitUntil([&] { return hub().featuredList().size() == 2; }));
    const QVariantList featured = hub().featured();
    // A missing logo reaches the view's map as an empty string.
    EXPECT_EQ(featured[0].toMap().value(QStringLiteral("logo")).toString(), QString());
    EXPECT_EQ(featured[1].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Somewhere"));

    hub().openFeatured(0);
    Opened opened = popOpened();
    ASSERT_TRUE(opened.category);
    EXPECT_EQ(opened.category->title, QStringLiteral("Delivered Cams")) << "the delivered category";

    hub().openFeatured(1);
    opened = popOpened();
    ASSERT_TRUE(opened.category);
    // With no category matching the slug, Game Shows opens, and as the built-in one, not as an
    // extra that merely shares the slug.
    EXPECT_EQ(opened.category->slug, QStringLiteral("game_shows"));
    EXPECT_EQ(opened.category->builtIn, HubCategory::gameShows);
}

TEST_F(HubScreenTest, AFailedFeaturedListShowsNoRail)
{
    m_featuredFails = true;
    // Attaching the controller comes before the wait, so the failure happens while the hub is
    // using the provider.
    hub();
    // A list still loading would also look empty, so the test waits for a settled error before it
    // checks the rail.
    ASSERT_TRUE(waitUntil([&] {
        const AsyncValue<QList<HubFeatured>> value = c().read(hubFeaturedProvider);
        return !value.isLoading() && value.hasError();
    }));
    EXPECT_TRUE(hub().featured().isEmpty());
    // With no entries, index 0 is already out of range and opens nothing.
    hub().openFeatured(0);
    EXPECT_EQ(m_nav->depth(), 1);
}

TEST_F(HubScreenTest, CardsReadTheirLinesAndFollowTheDeliveredCategories)
{
    HubCat comedy = HubCat::of(HubCategory::comedy);
    comedy.videos = 12500;
    m_categories = hubBuiltInCats();
    m_categories[4] = comedy;
    // Comedy is the fifth built-in and the categories have no group, so it is card 4 of the last
    // section.
    ASSERT_TRUE(waitUntil([&] { return hub().sectionList().last().cats.value(4).videos == 12500; }));
    // sections() is the same data as sectionList() turned into maps, in which each card already
    // carries its finished second line.
    const QVariantList cards = hub().sections().last().toMap().value(QStringLiteral("cards")).toList();
    ASSERT_EQ(cards.size(), 8);
    EXPECT_EQ(cards[4].toMap().value(QStringLiteral("line")).toString(), QStringLiteral("12,500 videos"));
    // Documentaries has no videos counted, so its card shows the blurb beside comedy's count.
    EXPECT_EQ(cards[5].toMap().value(QStringLiteral("line")).toString(), hubCategoryInfo(HubCategory::documentaries).blurb);
    // No category is in Featured Hubs here, so the features section leads.
    EXPECT_EQ(hub().sections().first().toMap().value(QStringLiteral("heading")).toString(), QStringLiteral("Free Features"));
}

} // namespace
} // namespace zv::test
