// The free hub's answer readers: the category merge, tints, durations and the rail's pick.

#include "features/hub/hub_models.h"
#include "features/hub/hub_rails.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

using namespace zv;

namespace {

// slug|title|videos|group ("-" for none), one per category.
QStringList describedCats(const QList<HubCat> &cats)
{
    QStringList out;
    // A category without a group ends in "-", while one with an empty group ends right after the
    // last bar, so "talk|talk|0|-" and "kids|kids|0|" stay distinct.
    for (const HubCat &cat : cats)
        out.append(QStringLiteral("%1|%2|%3|%4").arg(cat.slug, cat.title).arg(cat.videos).arg(cat.group.value_or(QStringLiteral("-"))));
    return out;
}

// The built-ins as an empty answer leaves them, with one line swapped or more appended.
QStringList builtInLinesWith(const QStringList &changes, const QStringList &appended = {})
{
    // The order matters, as whole lists are compared. The first four get "Featured Hubs" from the
    // merge even when the answer names no group.
    QStringList lines{"live_cams|Live Cams|0|Featured Hubs",  "news|News Hub|0|Featured Hubs",
                      "sports|Sports Hub|0|Featured Hubs",    "game_shows|Game Shows|0|Featured Hubs",
                      "comedy|Comedy|0|-",                    "documentaries|Documentaries|0|-",
                      "crime|Crime|0|-",                      "ufo|UFO & Unexplained|0|-"};
    // A change replaces the line with the same slug and keeps its place. One with an unknown slug
    // would alter nothing, so extra categories go into `appended`.
    for (const QString &change : changes) {
        const QString slug = change.section(u'|', 0, 0);
        for (QString &line : lines)
            if (line.section(u'|', 0, 0) == slug)
                line = change;
    }
    return lines + appended;
}

TEST(HubCategoryMerge, BuiltInsTakeTheServicesCountsTitlesAndGroupsAndExtrasFollowInOrder)
{
    struct Case
    {
        const char *answer;
        std::optional<QStringList> merged; // none: the answer is refused
    };
    // A missing, null or empty list counts as no entries. A value of the wrong type refuses the
    // whole answer: "videos":"12" is not parsed as a number, though the number 7.9 is accepted and
    // cut to 7.
    const Case cases[] = {
        {R"({"categories":[]})", builtInLinesWith({})},
        {R"({"categories":null})", builtInLinesWith({})},
        {R"({})", builtInLinesWith({})},
        // The one news built-in, retitled, counted, in its default group.
        {R"({"categories":[{"slug":"news","title":"World News","videos":120}]})",
         builtInLinesWith({"news|World News|120|Featured Hubs"})},
        // A later entry of a slug overwrites the count; a group moves a built-in.
        {R"({"categories":[{"slug":"comedy","videos":3},{"slug":"comedy","videos":7.9,"group":" Entertainment "}]})",
         builtInLinesWith({"comedy|Comedy|7|Entertainment"})},
        {R"({"categories":[{"slug":"free_movies","title":"Free Movies","group":"Entertainment","videos":75},{"slug":"talk"}]})",
         builtInLinesWith({}, {"free_movies|Free Movies|75|Entertainment", "talk|talk|0|-"})},
        // An empty slug is ignored entirely.
        {R"({"categories":[{"slug":"","title":"Ghost","videos":9,"group":"Ghosts"}]})", builtInLinesWith({})},
        // Blanks replace nothing of a built-in; an extra keeps its blank group as an empty one.
        {R"({"categories":[{"slug":"crime","title":"   ","group":"  ","videos":4},{"slug":"kids","group":"  "}]})",
         builtInLinesWith({"crime|Crime|4|-"}, {"kids|kids|0|"})},
        // An extra's second entry adds no second category.
        {R"({"categories":[{"slug":"kids","title":"Kids"},{"slug":"kids","title":"Children"}]})",
         builtInLinesWith({}, {"kids|Kids|0|-"})},
        {R"({"categories":[{"slug":"x","videos":"12"}]})", std::nullopt},
        {R"({"categories":[{"slug":7}]})", std::nullopt},
        {R"({"categories":[{"slug":"x","group":["a"]}]})", std::nullopt},
        {R"({"categories":["news"]})", std::nullopt},
        {R"({"categories":{"slug":"news"}})", std::nullopt},
        {R"([{"slug":"news"}])", std::nullopt},
        {R"(<html>busy</html>)", std::nullopt},
    };
    for (const Case &c : cases) {
        // A refused row has no list to compare, so it is checked for the exception and skipped
        // before c.merged is dereferenced.
        if (!c.merged) {
            EXPECT_THROW(mergeHubCategories(c.answer), HubParseError) << c.answer;
            continue;
        }
        // Comparing the complete list also checks that the built-ins an answer does not name stay
        // as they were.
        EXPECT_EQ(describedCats(mergeHubCategories(c.answer)), *c.merged) << c.answer;
    }
}

TEST(HubCategoryMerge, ExtrasNameOnlySafePicturesAndKnownIcons)
{
    // In this raw string \n is a backslash and an n, which the JSON reader turns into a line
    // break, so the last slug is "kids" with a line break at its end.
    const QList<HubCat> cats = mergeHubCategories(
        R"({"categories":[{"slug":"free_movies","icon":"movie","tint":"#e11d48"},{"slug":"../x","icon":"rocket"},{"slug":"Kids"},{"slug":"kids\n"}]})");
    // Eight built-ins and four extras make 12, with the extras at 8 to 11. The check is fatal
    // because the lines below index up to 11.
    ASSERT_EQ(cats.size(), 12);
    // An extra's picture names are built from its slug, here free_movies, with one prefix each for
    // art, banner and card.
    EXPECT_EQ(cats[8].art, "assets/hub/cat_free_movies.webp");
    EXPECT_EQ(cats[8].banner, "assets/hub/banner_free_movies.webp");
    EXPECT_EQ(cats[8].card, "assets/hub/card_free_movies.webp");
    EXPECT_EQ(cats[8].icon, "movie");
    EXPECT_EQ(cats[8].tint, 0xFFE11D48);
    // A slug with a path in it, a capital letter or a trailing line break gives no picture name at
    // all. The category itself stays in the list.
    for (const HubCat &unsafe : {cats[9], cats[10], cats[11]}) {
        EXPECT_TRUE(unsafe.art.isEmpty() && unsafe.card.isEmpty() && !unsafe.banner) << unsafe.slug.toStdString();
        EXPECT_FALSE(unsafe.builtIn);
    }
    // "rocket" is not a known icon, so the fallback name is used.
    EXPECT_EQ(cats[9].icon, "widgets");
    // The built-ins keep their own keys.
    EXPECT_EQ(cats[0].art, "assets/hub/cat_livecams.webp");
    // The built-in's art says "livecams" and its card "live_cams", so the art name cannot be
    // derived from the slug as it is for extras.
    EXPECT_EQ(cats[0].card, "assets/hub/card_live_cams.webp");
    EXPECT_FALSE(cats[1].banner);
}

TEST(HubModels, TintsAndDurationLabels)
{
    // Blanks around the text and leading # signs are dropped, then exactly six hex digits must
    // remain; anything else gives the default 0xFF3B82F6. "+1e88e" has six characters, but a sign
    // is not a digit, and "#ff1e88e5" is refused for its eight digits.
    const std::pair<const char *, QRgb> tints[] = {
        {"#1e88e5", 0xFF1E88E5}, {"#22c55e", 0xFF22C55E}, {" 1E88E5 ", 0xFF1E88E5}, {"##a1b2c3", 0xFFA1B2C3},
        {"#1e88e", 0xFF3B82F6},  {"#22c5zz", 0xFF3B82F6}, {"#ff1e88e5", 0xFF3B82F6}, {"", 0xFF3B82F6},
        {"+1e88e", 0xFF3B82F6},
    };
    for (const auto &[text, tint] : tints)
        EXPECT_EQ(HubCat::hexTint(QString::fromLatin1(text)), tint) << text;

    // Seconds are dropped, not rounded: 3725 s is one hour and 125 s, so "1h 2m", and 59 s is
    // still "0m". Zero and negative durations give no label.
    const std::pair<int, const char *> durations[] = {
        {-5, ""}, {0, ""}, {1, "0m"}, {59, "0m"}, {60, "1m"}, {3599, "59m"}, {3600, "1h 0m"}, {3725, "1h 2m"}, {36'000, "10h 0m"},
    };
    for (const auto &[seconds, label] : durations)
        EXPECT_EQ((HubItem{QStringLiteral("v"), {}, {}, seconds}.durationLabel()), label) << seconds;
}

TEST(HubModels, CollectionsAndFeaturedNeedTheirIdsAndFieldsOfTheirTypes)
{
    // Fractions are cut off, 101.7 to 101 and 3725.9 to 3725. The item without an id is kept with
    // an empty one, whereas a collection without an id is refused below.
    const QList<HubCollection> collections = readHubCategoryAnswer(
        R"({"categories":[{"collections":[{"id":101.7,"slug":"x","title":"Stand-up","count":340,"logo":"https://l.test/a.png",
            "items":[{"id":"a1","title":"One","thumb":"https://t.test/1.jpg","duration":3725.9},{"title":"No id"}]}]},
            {"collections":[{"id":9}]}]})");
    // The collection with id 9, which sits in the second category and has no items, does not come
    // through.
    ASSERT_EQ(collections.size(), 1);
    EXPECT_EQ(collections[0].id, 101);
    EXPECT_EQ(collections[0].count, 340);
    EXPECT_EQ(collections[0].logo, "https://l.test/a.png");
    ASSERT_EQ(collections[0].items.size(), 2);
    EXPECT_EQ(collections[0].items[0], (HubItem{"a1", "One", QStringLiteral("https://t.test/1.jpg"), 3725}));
    EXPECT_EQ(collections[0].items[1], (HubItem{"", "No id", std::nullopt, 0}));

    // Each row holds one bad value: a missing id, a text id, a numeric slug, an object for the
    // item list, a text duration, and a number in place of a category. One is enough to refuse the
    // whole answer.
    const char *refused[] = {
        R"({"categories":[{"collections":[{"title":"no id"}]}]})",
        R"({"categories":[{"collections":[{"id":"5"}]}]})",
        R"({"categories":[{"collections":[{"id":5,"slug":5}]}]})",
        R"({"categories":[{"collections":[{"id":5,"items":{}}]}]})",
        R"({"categories":[{"collections":[{"id":5,"items":[{"duration":"60"}]}]}]})",
        R"({"categories":[7]})",
    };
    for (const char *answer : refused)
        EXPECT_THROW(readHubCategoryAnswer(answer), HubParseError) << answer;

    // The count is checked for its type though the expected value does not carry it: 3 passes,
    // while "3" throws below. A null logo reads as none.
    EXPECT_EQ(readHubFeaturedAnswer(R"({"featured":[{"id":4,"category":"comedy","title":"T","count":3,"logo":null}]})"),
              (QList<HubFeatured>{{4, "comedy", "T", std::nullopt}}));
    EXPECT_THROW(readHubFeaturedAnswer(R"({"featured":[{"id":4,"count":"3"}]})"), HubParseError);
    EXPECT_THROW(readHubFeaturedAnswer(R"({"featured":[{"category":"comedy"}]})"), HubParseError);
    // A null list is an empty answer and no error, unlike a field of the wrong type in the next
    // line.
    EXPECT_TRUE(readHubItemsAnswer(R"({"items":null})").isEmpty());
    EXPECT_THROW(readHubItemsAnswer(R"({"items":[{"thumb":7}]})"), HubParseError);
}

// Collections of `sizes` items, ids "<collection><position>" counting from 1.
QList<HubCollection> railCollectionsOf(const QList<int> &sizes)
{
    // The ids tell where an item came from: "2.3" is the third item of the second collection.
    QList<HubCollection> out;
    for (qsizetype c = 0; c < sizes.size(); ++c) {
        HubCollection collection;
        collection.id = c + 1;
        for (int i = 1; i <= sizes[c]; ++i)
            collection.items.append(HubItem{QStringLiteral("%1.%2").arg(c + 1).arg(i), {}, {}, 0});
        out.append(collection);
    }
    return out;
}

QStringList railIdsOf(const QList<HubItem> &items)
{
    QStringList ids;
    for (const HubItem &item : items)
        ids.append(item.id);
    return ids;
}

TEST(HubRailPick, TakesInTurnFromEachCollectionAtMostFourPassesAndTen)
{
    struct Case
    {
        QList<int> sizes;
        QStringList ids;
    };
    // Pass n takes the nth item of each collection that has one. With {10, 10, 10}, three passes
    // give nine items and the fourth adds just "1.4" before the limit of ten. {30} stops after
    // four passes with four items, and twelve collections of one reach ten within the first pass.
    const QList<Case> cases{
        {{10, 10, 10}, {"1.1", "2.1", "3.1", "1.2", "2.2", "3.2", "1.3", "2.3", "3.3", "1.4"}},
        {{30}, {"1.1", "1.2", "1.3", "1.4"}},
        {{1, 1, 1}, {"1.1", "2.1", "3.1"}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {"1.1", "2.1", "3.1", "4.1", "5.1", "6.1", "7.1", "8.1", "9.1", "10.1"}},
        {{0, 2}, {"2.1", "2.2"}},
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(railIdsOf(pickHubRailItems(railCollectionsOf(c.sizes))), c.ids) << c.ids.join(u' ').toStdString();
}

TEST(HubRailPick, TakesASharedIdOnceAndAnEmptyOneNever)
{
    QList<HubCollection> collections = railCollectionsOf({3, 3});
    collections[1].items[0].id = QStringLiteral("1.1"); // shared
    collections[0].items[1].id = QString();              // empty
    collections[1].items[2].id = QStringLiteral("1.1 "); // a different text
    // Pass one takes "1.1" and skips its copy, pass two skips the empty id and takes "2.2", and
    // pass three takes "1.3" and "1.1 ". Ids are compared as exact text, so the trailing blank
    // makes a new one.
    EXPECT_EQ(railIdsOf(pickHubRailItems(collections)), (QStringList{"1.1", "2.2", "1.3", "1.1 "}));

    // A pass that takes nothing ends the pick even when later positions hold new ids.
    QList<HubCollection> stalled = railCollectionsOf({3});
    // The ids are now "1.1", "1.1" and "1.3". The second pass finds just the repeated id and takes
    // nothing, so the third, which would reach "1.3", does not run.
    stalled[0].items[1].id = QStringLiteral("1.1");
    EXPECT_EQ(railIdsOf(pickHubRailItems(stalled)), QStringList{"1.1"});
}

} // namespace
