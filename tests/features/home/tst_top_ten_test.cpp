// The trending top ten: its title keys and matching, and the list as the belt and the grid
// show it, against the maker-service stand-in, a real database file and its search index.

#include "features/home/trending_top_ten.h"

#include "state/app_scope_fixture.h"

#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/navigation/navigator.h"
#include "data/repositories/history_repository.h"
#include "state/home/home_feeds.h"
#include "features/home/top_ten_belt_controller.h"
#include "state/parental/adult_filter.h"
#include "support/maker_service_standin.h"
#include "support/root_navigator_scene.h"
#include "support/xtream_panel.h"
#include "widgets/belt_focus_reveal.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <algorithm>

namespace zv::test {
namespace {

// Lists print as their words.
std::string joined(const QStringList &list)
{
    // Entries are parted by one space and not quoted, so names that hold spaces run together:
    // "2020 a_b a_b (2020)" in an expectation below is two names, not four.
    return list.join(u' ').toStdString();
}

QString keyText(const std::optional<QString> &key)
{
    // A missing key gets a printable form, so a table row can expect "no key" with the same string
    // comparison as the rest.
    return key.value_or(QStringLiteral("<none>"));
}

TEST(TrendingCanonKey, CleansTagsPrefixesAndYearsIntoWordsAndYear)
{
    // A key is the cleaned words, a bar and the year. "EN - The Matrix 1999 4K" loses its prefix
    // and its quality tag and ends as "the matrix|1999", the same key as the plain title. "Thor:"
    // goes because it reads as a prefix, while the digits of "2001:" stay. The é of "Amélie" is no
    // key letter and splits the word in two. Without a year, or with a year and no words, there is
    // no key at all.
    struct Case
    {
        const char *title;
        const char *key;
    };
    const Case cases[] = {
        {"The Matrix (1999)", "the matrix|1999"},
        {"EN - The Matrix 1999 4K", "the matrix|1999"},
        {"Thor: Ragnarok (2017)", "ragnarok|2017"},
        {"2001: A Space Odyssey (1968)", "2001 a space odyssey|1968"},
        {"|EN| Title (2020)", "title|2020"},
        // Two prefixes go, a third stays as a word.
        {"EN - NF: Wednesday (2022)", "wednesday|2022"},
        {"EN - FR - NF: Lupin (2021)", "nf lupin|2021"},
        // A prefix stays when less than three characters of title would be left.
        {"EN - Up (2009)", "en up|2009"},
        {"  Amélie [HD] (2001) extended ", "am lie hd|2001"},
        {"The Matrix", "<none>"},
        {"Apollo 13", "<none>"},
        {"(2020)", "<none>"},
        {"   ", "<none>"},
    };
    // The titles are decoded as UTF-8 because one of them holds an accented letter; as Latin-1 it
    // would become two characters.
    for (const Case &c : cases)
        EXPECT_EQ(keyText(trendingCanonKey(QString::fromUtf8(c.title))).toStdString(), c.key) << c.title;
}

TEST(TrendingTitleMatch, NamesFitByKeyOrByTheirWordsAndAnyOwnYear)
{
    // The year column is the trending title's own. When it is empty a differing year in the name
    // does no harm, so "The Matrix (2003)" fits the 1999 key there and fails where "1999" is
    // given. A name without a year fits by its words alone. Extra words ("Reloaded") refuse the
    // match, and so does a letter where the key has a space ("axb" for "a b").
    struct Case
    {
        const char *name;
        const char *key;
        const char *year;
        bool matches;
    };
    const Case cases[] = {
        {"EN - The Matrix", "the matrix|1999", "1999", true},
        {"The Matrix (2003)", "the matrix|1999", "1999", false},
        {"The Matrix 1999", "the matrix|1999", "1999", true},
        {"The Matrix (2003)", "the matrix|1999", "", true},
        {"|EN| The Matrix", "the matrix|1999", "1999", true},
        // "the-" reads as a short prefix, as "en -" does.
        {"the-matrix (1999)", "the matrix|1999", "1999", false},
        {"The Matrix Reloaded", "the matrix|1999", "1999", false},
        {"axb (2020)", "a b|2020", "2020", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(trendingTitleMatches(QString::fromLatin1(c.name), QString::fromLatin1(c.key), QString::fromLatin1(c.year)),
                  c.matches)
            << c.name << " / " << c.key << " / " << c.year;
    }
}

TEST(TrendingTvHost, KeepsTheLowerCasedHostOfAnAddress)
{
    // The scheme, port, path and query all go, and so do the outer spaces. The scheme's name may
    // be missing before "://", and text with no separators comes back as it is.
    const std::pair<const char *, const char *> cases[] = {
        {" HTTP://Panel.Example.com:8080/get.php?u=x ", "panel.example.com"},
        {"https://line.example/player_api.php", "line.example"},
        {"://bare.example/x", "bare.example"},
        {"host.example?x=1", "host.example"},
        {"plain", "plain"},
    };
    for (const auto &[address, host] : cases)
        EXPECT_EQ(tvHost(QString::fromLatin1(address)).toStdString(), host) << address;
}

// The search index keeps service text literal: "_" and "%" of a title are never wildcards, and
// the segments of a title and year may stand apart.
class TrendingIndexSequenceTest : public AppScopeTest
{
};

TEST_F(TrendingIndexSequenceTest, SegmentsMatchInOrderAndOnlyLiterally)
{
    // Each decoy differs from a wanted name by what a wildcard would swallow: "axb" fits "a_b" if
    // "_" stands for one character, and "axxb" fits "a%b" if "%" stands for several.
    QList<SearchIndexRow> rows;
    const QStringList names = {"axb (2020)", "a_b (2020)", "a%b 2020", "axxb 2020", "2020 a_b"};
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The name goes into the summary as well as the searched text, because the query returns
        // summaries and the check below reads the names back out of them.
        const QJsonObject summary{{QStringLiteral("stream_id"), QString::number(i)}, {QStringLiteral("name"), names.at(i)}};
        rows.append(SearchIndexRow{QStringLiteral("p"), 1, QString::number(i), names.at(i),
                                   QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact))});
    }
    runTask(db().searchIndexInsert(rows));
    const auto namesFound = [&](const QStringList &segments) {
        QStringList found;
        for (const QString &summary : runTask(db().searchIndexQuerySequence(QStringLiteral("p"), 1, segments, 400)))
            found.append(QJsonDocument::fromJson(summary.toUtf8()).object().value(QLatin1String("name")).toString());
        // Sorting makes the expectations independent of the order in which the index returns its
        // rows.
        std::sort(found.begin(), found.end());
        return found;
    };
    // Besides the wildcard decoy "axb (2020)", this leaves out "2020 a_b": both segments are in
    // it, but the year comes first.
    EXPECT_EQ(joined(namesFound({"a_b", "2020"})), "a_b (2020)");
    EXPECT_EQ(joined(namesFound({"a%b", "2020"})), "a%b 2020");
    // With one segment there is no order to keep, so the row with the year in front is found too.
    // It sorts first because digits come before letters.
    EXPECT_EQ(joined(namesFound({"a_b"})), "2020 a_b a_b (2020)");
    // The rows were stored under "p", so the same words asked for under "q" find nothing.
    EXPECT_TRUE(runTask(db().searchIndexQuerySequence(QStringLiteral("q"), 1, {"a_b"}, 400)).isEmpty());
}

// The active playlist "p" on an address nothing answers, the home's lists in the test's hands,
// the trending titles from the maker-service stand-in.
class TopTenTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        setMakerServiceBase(m_service.base());
        AppScopeTest::SetUp();
        addRow(QStringLiteral("p"), true, 0, XtreamPanel::refusedBaseUrl());
    }
    void TearDown() override
    {
        // The order matters: the pushed pages go first, the short spin lets deferred deletions
        // run, and only then do the root view and the component that the pages were made from go.
        // The pointer is null in tests that never show a navigator.
        if (m_nav)
            m_nav->popToFirst();
        spin(20);
        m_view.reset();
        m_page.reset();
        AppScopeTest::TearDown();
        setMakerServiceBase(QUrl());
    }

    std::vector<Override> extraOverrides() override
    {
        // The film and series lists are read when a provider runs, not when it is overridden. A
        // test can therefore fill them after set-up, but a change made after the first read shows
        // only once the provider is invalidated. The adult set is empty, so no category is held
        // back.
        return {
            // Copies: co_return moves from an lvalue.
            allMoviesProvider.overrideWith([this](Ref) -> QCoro::Task<QList<Movie>> {
                QList<Movie> films = m_films;
                co_return films;
            }),
            allSeriesProvider.overrideWith([this](Ref) -> QCoro::Task<QList<Series>> {
                QList<Series> series = m_series;
                co_return series;
            }),
            adultCategoryIdsProvider.overrideWithValue(QSet<QString>{}),
        };
    }

    static Movie film(const QString &id, const QString &name, const QString &playlist = QStringLiteral("p"), bool icon = true)
    {
        MovieFields fields;
        fields.streamId = id;
        fields.name = name;
        // Without an icon the field stays unset, which is how a test makes a film that has no
        // artwork.
        if (icon)
            fields.streamIcon = QStringLiteral("http://img.example/m%1.jpg").arg(id);
        fields.playlistId = playlist;
        return Movie(fields);
    }
    static Series show(const QString &id, const QString &name)
    {
        SeriesFields fields;
        fields.seriesId = id;
        fields.name = name;
        fields.cover = QStringLiteral("http://img.example/s%1.jpg").arg(id);
        fields.playlistId = QStringLiteral("p");
        return Series(fields);
    }

    void trending(const QStringList &titles)
    {
        QJsonArray list;
        // The titles keep the order given, which is their trending rank.
        for (const QString &title : titles)
            list.append(QJsonObject{{QStringLiteral("title"), title}});
        m_service.setAnswer(QStringLiteral("top10"), {{QStringLiteral("titles"), list}});
    }

    void watched(const QStringList &streamIds)
    {
        const std::shared_ptr<HistoryRepository> history = c().read(historyRepositoryProvider);
        // Each id gets one record with the same position and duration. Nothing sets the films
        // apart by amount watched, so tests sort the most watched list before comparing it.
        for (const QString &id : streamIds) {
            ProgressDetails details;
            details.durationSeconds = 3'600;
            runTask(history->recordProgress(id, QStringLiteral("movie"), QStringLiteral("p"), 600, details));
        }
    }

    // The settled list, as uids in order.
    QStringList topTen()
    {
        // A list that never settles becomes a marker entry, so it fails the caller's comparison
        // with a readable text and cannot pass for an empty list. The uids are "M" and the id for
        // a film, "S" and the id for a series.
        const std::optional<QList<TrendingItem>> items = settledValue(top10Provider);
        if (!items)
            return {QStringLiteral("<never settled>")};
        QStringList uids;
        for (const TrendingItem &item : *items)
            uids.append(item.uid());
        return uids;
    }

    bool showNavigator()
    {
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("top_ten_test"), &error);
        // An EXPECT and a returned bool, because the fatal ASSERT macros work only in functions
        // that return void. Callers wrap the call in ASSERT_TRUE to stop there.
        EXPECT_TRUE(m_nav) << error.toStdString();
        return m_nav != nullptr;
    }

    // A page holding the belt as the home list holds it, pushed over the navigator's first one.
    QQuickItem *pushBelt()
    {
        // The component is compiled once and used again by each later push. It is kept in a member
        // because it must outlive the routes made from it.
        if (!m_page) {
            m_page = std::make_unique<QQmlComponent>(&m_engine);
            m_page->setData("import QtQuick\nimport ZelvoView\n"
                            "FocusScope { focus: true\n"
                            "  TopTenBelt { objectName: \"topTenBelt\"; width: 800; rowHeight: 260; focus: true } }",
                            QUrl(QStringLiteral("qrc:/top_ten_test_page.qml")));
            EXPECT_TRUE(m_page->isReady()) << m_page->errorString().toStdString();
        }
        NavRoute *route = m_nav->push(QVariant::fromValue<QObject *>(m_page.get()));
        // The route's item may not exist right after the push. Null is returned if it never
        // appears, or if the belt is not found in it, so callers must check.
        if (!waitUntil([&] { return route->item() != nullptr; }))
            return nullptr;
        return itemNamed(route->item(), QStringLiteral("topTenBelt"));
    }

    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    MakerServiceStandIn m_service;
    // Outlives the views, whose rails may hold a wake-up on it.
    FakeClock m_clock;
    QList<Movie> m_films;
    QList<Series> m_series;
    // The engine is declared before the window, the view and the component, so it is destroyed
    // after them.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    std::unique_ptr<QQmlComponent> m_page;
    // Borrowed: the tests never delete it. It stays null until showNavigator() has run.
    Navigator *m_nav = nullptr;
};

TEST_F(TopTenTest, HowManyTitlesArePlacedDecidesTheBeltAndTheGrid)
{
    struct Case
    {
        // How many of the thirty trending titles have a film in the playlist. Three is the least
        // that makes a trending list; with fewer, the most watched films take its place, and
        // without a history there is nothing to show.
        int placed;
        bool history;
        QStringList list; // uids, sorted for the most watched
        // The number of cards in the belt, which stops at 15. The sixteenth title is what brings
        // the view-all tile, and the grid behind it holds all 16.
        int shown;
        bool viewAll;
    };
    const auto films = [](int from, int to) {
        QStringList uids;
        for (int i = from; i <= to; ++i)
            uids.append(QStringLiteral("M%1").arg(i));
        return uids;
    };
    // The history is the database's: the case without it comes first.
    const QList<Case> cases = {
        {2, false, {}, 0, false},
        {2, true, {"M101", "M102", "M103"}, 3, false},
        {3, true, films(1, 3), 3, false},
        {16, true, films(1, 16), 15, true},
    };
    ASSERT_TRUE(showNavigator());
    for (const Case &row : cases) {
        SCOPED_TRACE(row.placed);
        // The belt of the previous row is popped, so each row gets a newly made one and the depth
        // count below starts from the first page again.
        m_nav->popToFirst();
        m_films.clear();
        QStringList titles;
        for (int i = 1; i <= 30; ++i) {
            titles.append(QStringLiteral("Title Number %1 (2011)").arg(i));
            // Titles past the placed count are still trending but have no film. The films carry a
            // prefix that the titles lack, so they meet only through the cleaned key.
            if (i <= row.placed)
                m_films.append(film(QString::number(i), QStringLiteral("EN - Title Number %1 (2011)").arg(i)));
        }
        // These three are in no trending title, so they can reach the list only through the
        // history.
        for (int i = 101; i <= 103; ++i)
            m_films.append(film(QString::number(i), QStringLiteral("Watched %1").arg(i)));
        trending(titles);
        if (row.history)
            watched({"101", "102", "103"});
        // The films changed after the provider may have run for the previous row, and it would go
        // on serving the old list.
        c().invalidate(allMoviesProvider);

        const QStringList list = topTen();
        // Below three placed titles the list is the most watched one and is compared sorted. From
        // three on the trending order itself is checked.
        EXPECT_EQ(joined(row.placed < 3 ? sorted(list) : list), joined(row.list));
        QQuickItem *belt = pushBelt();
        ASSERT_TRUE(belt);
        // A belt that is still loading may look empty, so the zero in the first row means
        // something only after this wait.
        ASSERT_TRUE(waitUntil([&] { return !belt->property("controller").value<TopTenBeltController *>()->loading(); }));
        EXPECT_EQ(belt->property("hasContent").toBool(), row.shown > 0);
        QQuickItem *rankRow = itemNamed(belt, QStringLiteral("topTenRow"));
        ASSERT_TRUE(rankRow);
        EXPECT_EQ(rankRow->property("itemCount").toInt(), row.shown);
        EXPECT_EQ(rankRow->property("hasViewAll").toBool(), row.viewAll);
        if (row.shown == 0)
            EXPECT_EQ(belt->height(), 0);
        if (row.viewAll) {
            // As the view-all tile does.
            QMetaObject::invokeMethod(rankRow, "viewAll");
            // Depth 3 is the first page, the belt's page and the grid. Cells count from 0, so cell
            // 15 is the sixteenth title, the one the belt leaves out.
            ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 3 && itemNamed(m_view.get(), QStringLiteral("trendingCell15")); }));
            auto *grid = itemNamed(m_view.get(), QStringLiteral("trendingGrid"));
            ASSERT_TRUE(grid);
            EXPECT_EQ(grid->property("count").toInt(), 16);
        }
    }
    const QList<ServiceCall> asked = m_service.calls(QStringLiteral("top10"));
    ASSERT_FALSE(asked.isEmpty());
    // The service is told the host of the active playlist's address as "panel". The last call is
    // looked at, since several rows may have asked.
    EXPECT_EQ(asked.last().queryValue(QStringLiteral("panel")), QUrl(XtreamPanel::refusedBaseUrl()).host());
}

TEST_F(TopTenTest, BackFromATitlesPageFocusesThePosterThatOpenedIt)
{
    QStringList titles;
    for (int i = 1; i <= 5; ++i) {
        titles.append(QStringLiteral("Title Number %1 (2011)").arg(i));
        m_films.append(film(QString::number(i), QStringLiteral("Title Number %1 (2011)").arg(i)));
    }
    trending(titles);
    ASSERT_TRUE(showNavigator());
    QQuickItem *belt = pushBelt();
    ASSERT_TRUE(belt);
    // Posters count from 0, so this is the third of five. A poster in the middle tells a restored
    // focus apart from one that falls back to the first.
    ASSERT_TRUE(waitUntil([&] { return itemNamed(belt, QStringLiteral("topTen-2")) != nullptr; }));
    QQuickItem *third = itemNamed(belt, QStringLiteral("topTen-2"));
    third->forceActiveFocus();
    ASSERT_TRUE(third->hasActiveFocus());

    const auto focusIn = [&](QQuickItem *scope) {
        // The item with the active focus is often deep inside a page or card, so its parents are
        // climbed until the scope is met or the root is passed.
        for (QQuickItem *item = m_window.activeFocusItem(); item; item = item->parentItem()) {
            if (item == scope)
                return true;
        }
        return false;
    };
    QMetaObject::invokeMethod(third, "tap");
    ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 3; }));
    // Back once the film's page has settled (its info fails: nothing answers) and holds the
    // focus, as a viewer would.
    ASSERT_TRUE(waitUntil([&] {
        // The route exists before its page does, so both the item and its controller can still be
        // null on the early turns.
        QQuickItem *page = m_nav->currentRoute()->item();
        QObject *detail = page ? page->property("controller").value<QObject *>() : nullptr;
        return detail && detail->property("status").toString() != QLatin1String("loading") && focusIn(page);
    }));
    QQuickItem *rankRow = itemNamed(belt, QStringLiteral("topTenRow"));
    // The return mark lasts 700 ms; a loaded machine's turns must not outlast it.
    auto *reveal = qobject_cast<BeltFocusReveal *>(rankRow);
    ASSERT_TRUE(reveal);
    // The clock must be in place before the pop. Nothing in this test moves it forward, so the
    // return mark cannot run out by time however slow the machine is.
    reveal->setClock(m_clock);
    m_nav->pop();
    const auto focusInBelt = [&] { return focusIn(belt); };
    // The focus comes back once the page has gone; the belt's entry rule has run when its
    // return mark is cleared.
    ASSERT_TRUE(waitUntil(focusInBelt));
    // Focus somewhere in the belt is not enough to judge by: the entry rule may still move it to
    // another poster until the mark is cleared.
    ASSERT_TRUE(waitUntil([&] { return !rankRow->property("cameBackFromRoute").toBool(); }));
    // The entry's moves follow in later turns of the loop: waited for, not counted, so a loaded
    // machine's slower turns do not fail it.
    EXPECT_TRUE(waitUntil([&] { return third->hasActiveFocus(); }))
        << (m_window.activeFocusItem() ? m_window.activeFocusItem()->objectName().toStdString() : "none");
}

TEST_F(TopTenTest, OneEntryPerTitleAFilmBeforeItsSeriesAndOnlyWithArtwork)
{
    // Film 1 and series 1 share a name and year, so only the film is kept. Film 3 matches but has
    // no picture, and film 4 has no year and therefore no key.
    m_films = {film("1", "Shared Name (2015)"), film("2", "The Matrix (1999)"), film("3", "No Picture (2018)", "p", false),
               film("4", "Undated")};
    m_series = {show("1", "Shared Name (2015)"), show("9", "A Show (2019)")};
    // The second and third titles clean to the same key, "the matrix|1999", and give one entry.
    // Three of the six titles remain, just enough for a trending list; one fewer would turn to the
    // history, which is empty here.
    trending({"Shared Name (2015)", "The Matrix (1999)", "EN - The Matrix 1999 4K", "No Picture (2018)", "Undated",
              "A Show (2019)"});
    EXPECT_EQ(joined(topTen()), "M1 M2 S9");
}

TEST_F(TopTenTest, MostWatchedTakesOnlyFilmsOfTheActivePlaylist)
{
    // Another playlist's film shares a stream id with the active playlist's watched one.
    m_films = {film("7", "Elsewhere", QStringLiteral("q")), film("8", "Eight"), film("9", "Nine"), film("10", "Ten"),
               film("7", "Seven")};
    // With no trending titles nothing is placed, which sends the list to the history.
    trending({});
    watched({"7", "8", "9"});
    const std::optional<QList<TrendingItem>> items = settledValue(top10Provider);
    ASSERT_TRUE(items);
    QStringList names;
    for (const TrendingItem &item : *items)
        names.append(item.title() + u'@' + item.film->playlistId().value_or(QString()));
    names.sort();
    EXPECT_EQ(joined(names), "Eight@p Nine@p Seven@p");
}

TEST_F(TopTenTest, TheIndexFindsUnplacedTitlesByTitleAndYearAfterThoseFoundByKey)
{
    // These three are enough for a trending list by themselves, so the history plays no part in
    // the result.
    m_films = {film("1", "One (2001)"), film("2", "Two (2002)"), film("3", "Three (2003)")};
    // More rows than one query reads carry the title's words, each of another year, and sort
    // before the wanted row: only the query of title and year reaches it.
    QList<SearchIndexRow> rows;
    const auto row = [](const QString &id, const QString &name) {
        const QJsonObject summary{{QStringLiteral("stream_id"), id},
                                  {QStringLiteral("name"), name},
                                  {QStringLiteral("stream_icon"), QStringLiteral("http://img.example/%1.jpg").arg(id)}};
        // The searched text is lower-cased while the summary keeps the name as written. The
        // summary also carries an icon, since an entry without artwork would be dropped.
        return SearchIndexRow{QStringLiteral("p"), 1, id, name.toLower(),
                              QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact))};
    };
    // The ids are padded to four digits ("f0000", "f0001") and sort before "wanted". The names do
    // too: after "the matrix (" comes a 0 where the wanted row has a 1.
    for (int i = 0; i < kTrendingIndexRows + 20; ++i)
        rows.append(row(QStringLiteral("f%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("The Matrix (0%1 fan cut) 2003").arg(i)));
    rows.append(row(QStringLiteral("wanted"), QStringLiteral("The Matrix (1999)")));
    // Found only if the "_" of the trending title "a_b (2020)" were taken as a wildcard, so it
    // must be missing from the result.
    rows.append(row(QStringLiteral("wild"), QStringLiteral("axb (2020)")));
    runTask(db().searchIndexInsert(rows));
    trending({"The Matrix (1999)", "a_b (2020)", "One (2001)", "Two (2002)", "Three (2003)"});
    // The wanted film comes last although its title trends first: what the index finds is put
    // after everything found by key.
    EXPECT_EQ(joined(topTen()), "M1 M2 M3 Mwanted");
}

} // namespace
} // namespace zv::test
