// Poster cards made from the module's QML over the app's scope: the stand-in panel as the active
// playlist, the stand-in poster directory as the maker's service, the search index answering what
// the test says, and posters from the loopback image host.

#include "widgets/poster_card.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/reactive/qml_container_link.h"
#include "data/repositories/content_repository_fixture.h"
#include "data/sources/provider_guard.h"
#include "state/content_actions/content_actions_fixture.h"
#include "state/poster_fallback_state.h"
#include "state/search_index_ready.h"
#include "state/search_title_lookups.h"
#include "support/artwork_scope.h"
#include "support/image_host.h"
#include "support/poster_service.h"
#include "support/warning_log.h"
#include "widgets/artwork_controller.h"
#include "widgets/scrolling_text.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <limits>

namespace zv::test {
namespace {

using Stage = ArtworkController::Stage;

// Completes at once with true, so a lookup that waits for the index goes straight on to the title
// searches.
QCoro::Task<bool> posterCardIndexReady()
{
    co_return true;
}

// Finding nothing is what sends a lookup on to the poster directory, so a card that reaches the
// titles also shows up in the directory's request count.
QCoro::Task<QList<Movie>> posterCardNoFilms()
{
    co_return QList<Movie>{};
}

// The same empty answer for series. Both searches log to one list, so asking both for one title
// would leave two entries there.
QCoro::Task<QList<Series>> posterCardNoSeries()
{
    co_return QList<Series>{};
}

// A detail record of the stand-in panel with this poster ("" for none).
QByteArray posterCardFilmRecord(const QString &id, const QString &name, const QString &poster)
{
    // The three-argument arg() fills every marker in one pass, so a percent sign in a poster
    // address is not taken for a marker. The id goes in unquoted as a JSON number and must be
    // digits: "801" gives "stream_id":801. Name and poster go in unescaped, so neither may hold a
    // quote.
    return QStringLiteral(R"({"info":{"name":"%1","movie_image":"%2","backdrop_path":[]},"movie_data":{"stream_id":%3,"name":"%1"}})")
        .arg(name, poster, id)
        .toUtf8();
}

// Each test makes cards with card(), reads their C++ state through stateOf() and their visual
// parts through part(), and tells which source was asked from the request counts of the panel, the
// service and the image host and from m_searched.
class PosterCardTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        // The clock is set through a static call and not tied to this fixture, while m_fast dies
        // with it. It is therefore set before the base fixture starts and handed back to the
        // system clock after the base has been torn down.
        ProviderGuard::useClock(m_fast);
        ContentActionsTest::SetUp();
        setMakerServiceBase(m_service.baseUrl());
        prepareEngine(m_engine);
        // The engine gets its link to the scope's container before any card is created on it,
        // because the cards read that scope.
        QmlContainerLink::attach(m_engine, &c());
        addPanel();
        // Record lookups go to the active playlist, so a card made before the panel has arrived
        // would have nobody to ask.
        waitForPlaylists(1);
        m_window.resize(800, 600);
        m_window.show();
        m_window.requestActivate();
        // An item gets active focus only in an active window, and the focus test depends on that.
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }
    void TearDown() override
    {
        // The cards go first, while the engine, the scope and the service they use are all still
        // there. The short spin lets the lookups they watched wind down before any held replies
        // are released.
        m_cards.clear();
        spin(50);
        m_service.releaseAll();
        // The gate is reached without the fixture, so a slot still in use or a waiter left behind
        // could carry over into the next test.
        EXPECT_TRUE(waitUntil([] { return posterGate().inUse() == 0 && posterGate().waiting() == 0; }));
        setMakerServiceBase(QUrl());
        ContentActionsTest::TearDown();
        ProviderGuard::useClock(systemClock());
        // Lookups that find nothing and posters that never come are the card's business.
        EXPECT_EQ(m_warnings.warnings(), QStringList());
    }
    // The lambdas capture this, so the overrides must not be used after the fixture is gone. Both
    // searches write to m_searched, which makes a single entry proof that just one of them ran,
    // and ran once.
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> out;
        out.push_back(searchIndexReadyProvider.overrideWithValue([](std::shared_ptr<AppDatabase>, QString) { return posterCardIndexReady(); }));
        // The query is noted before the empty answer is returned, in the form the card's lookup
        // passes it on, not in the form of the card's name.
        out.push_back(catalogMovieSearchProvider.overrideWith([this](Ref, QString query) {
            m_searched.append(query);
            return posterCardNoFilms();
        }));
        out.push_back(catalogSeriesSearchProvider.overrideWith([this](Ref, QString query) {
            m_searched.append(query);
            return posterCardNoSeries();
        }));
        return out;
    }

    // A card of 140 px in the window, made with these inputs.
    QQuickItem *card(const QVariantMap &inputs, qreal x = 20)
    {
        // Creation is split in two so that inputs, position and parent are all in place before the
        // card completes. Its first lookup then sees the whole set of inputs. Returns null after a
        // recorded failure when the QML does not load.
        QQmlComponent component(&m_engine);
        // The width of 140 is what the expected numbers in the tests are worked out from, such as
        // 35 for a quarter of progress.
        component.setData("import QtQuick\nimport ZelvoView\nPosterCard { width: 140; onTap: {} }\n",
                          QUrl(QStringLiteral("qrc:/poster_card_test.qml")));
        auto *item = qobject_cast<QQuickItem *>(component.beginCreate(m_engine.rootContext()));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        if (!item)
            return nullptr;
        // Initial properties can be set only between beginCreate and completeCreate.
        component.setInitialProperties(item, inputs);
        item->setPosition({x, 20});
        // This sets the visual parent only. The window does not own the card; m_cards does. A
        // second card placed at x 200 stays clear of the first, which ends at 20 + 140 = 160.
        item->setParentItem(m_window.contentItem());
        component.completeCreate();
        m_cards.emplace_back(item);
        return item;
    }
    // Drops every card; the lookups they watched go a turn later.
    void dropCards()
    {
        // Pointers returned by card(), and those to parts or state below them, are dangling after
        // this.
        m_cards.clear();
        spin(50);
    }

    // A part in the card's visual tree (where the repeaters and loaders put theirs).
    static QQuickItem *part(QQuickItem *item, const char *name)
    {
        // Depth first, so the first match in child order wins, and the starting item itself is not
        // tested. Null means the part has not been built, which several tests tell apart from
        // built but hidden.
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == QLatin1String(name))
                return child;
            if (QQuickItem *found = part(child, name))
                return found;
        }
        return nullptr;
    }
    // Null when the property holds something other than a PosterCardState, so a test that goes on
    // to use the result should check it first.
    static PosterCardState *stateOf(QQuickItem *card) { return qvariant_cast<PosterCardState *>(card->property("card")); }
    static QQuickItem *artworkOf(QQuickItem *card) { return part(card, "posterArtwork"); }
    // Needs a card whose artwork item exists, as the result of the search is used without a check.
    static bool pictureShown(QQuickItem *card) { return artworkOf(card)->property("pictureShown").toBool(); }
    // A part a loader makes is there and shows.
    static bool showing(QQuickItem *card, const char *name)
    {
        // isVisible() takes the ancestors into account, so a part under a hidden parent does not
        // count as showing. False covers both an unbuilt and a hidden part; use part() where the
        // difference matters.
        QQuickItem *item = part(card, name);
        return item && item->isVisible();
    }

    // Declared first so that it is destroyed last and outlives the other members. TearDown expects
    // it to be empty.
    WarningLog m_warnings;
    FastClock m_fast;
    // Declared before m_artwork, which is handed its address.
    FakeClock m_retryClock;
    ArtworkScope m_artwork{&m_retryClock};
    ImageHost m_host;
    PosterService m_service;
    QStringList m_searched;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    // Owns the cards. Being last it is destroyed first, before the window that shows them and the
    // engine that made them, should a test end without clearing it.
    std::vector<std::unique_ptr<QQuickItem>> m_cards;
};

// With no posterUrl the card asks for record 801, and the poster address comes from the answer.
// The fallback has to cover both waits, the one for the record and the one for the picture.
TEST_F(PosterCardTest, ACardWithoutAPosterShowsTheFallbackUntilTheRecordGivesOne)
{
    const QUrl poster = m_host.generated({600, 900}, QStringLiteral("record-801"));
    m_panel.setAnswer(QStringLiteral("get_vod_info"), QStringLiteral("801"),
                      posterCardFilmRecord(QStringLiteral("801"), QStringLiteral("Night Train"), poster.toString()));
    // The stall holds the answer back for 400 ms, which leaves time to look at the fallback. It
    // has to be set before the card is made, since the lookup is already under way when card()
    // returns.
    m_panel.setFault(QStringLiteral("get_vod_info"), PanelFault::stall(400));

    QQuickItem *c = card({{"name", "Night Train"}, {"contentId", "801"}});
    PosterCardState *state = stateOf(c);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->lookingUp());
    EXPECT_EQ(state->artworkUrl(), QString());
    EXPECT_TRUE(showing(c, "artworkFallback"));
    EXPECT_TRUE(showing(c, "logoFallback")) << "the product logo on the gradient";
    EXPECT_FALSE(showing(c, "fallbackIcon"));
    // The panel has the request but is still holding the answer, so a picture at this point could
    // not have come from the record.
    ASSERT_TRUE(waitUntil([&] { return m_panel.requestCount(QStringLiteral("get_vod_info")) == 1; }));
    EXPECT_FALSE(pictureShown(c));

    ASSERT_TRUE(waitUntil([&] { return pictureShown(c); }));
    EXPECT_EQ(state->artworkUrl(), poster.toString());
    EXPECT_FALSE(state->lookingUp());
    EXPECT_FALSE(showing(c, "artworkFallback"));
    // The picture is asked for at 360 x 540 rather than the 600 x 900 the host offers. Both are
    // 2:3, so the proportions are kept.
    EXPECT_EQ(part(c, "artworkPicture")->property("sourceSize").toSize(), QSize(360, 540));
    // One fetch for the address, although the card went from fallback to picture in between.
    EXPECT_EQ(m_host.requestCount(poster.path()), 1);
    // The record answered, so the title routes were never needed.
    EXPECT_TRUE(m_searched.isEmpty());
    EXPECT_EQ(m_service.requestCount(), 0);
}

TEST_F(PosterCardTest, EachRouteIsAskedOnlyWhenTheOnesBeforeFoundNothing)
{
    // Records without a poster, one per case: a record once read is kept.
    for (const char *id : {"802", "803", "804", "805"})
        m_panel.setAnswer(QStringLiteral("get_vod_info"), QString::fromLatin1(id),
                          posterCardFilmRecord(QString::fromLatin1(id), QStringLiteral("Bare"), QString()));
    const QUrl external = m_host.generated({600, 900}, QStringLiteral("external"));
    // Any request to the directory gets the same external address, so a card that ends on that
    // address must have gone the whole way through.
    m_service.setResponder([&](const PosterServiceRequest &) {
        return PosterServiceReply{200, QStringLiteral(R"({"url": "%1"})").arg(external.toString()).toUtf8()};
    });
    const QUrl own = m_host.generated({600, 900}, QStringLiteral("own"));

    // The counts are what one case adds, not running totals. The routes run record, titles,
    // directory; adult and shared cards stop after the record, and a card with its own poster asks
    // nobody.
    const struct
    {
        const char *what;
        QVariantMap inputs;
        int filmRecords;
        int seriesRecords;
        // The queries as the search receives them. The year is dropped first: "Bare (2021)" is
        // searched as "Bare".
        QStringList searched;
        int directory;
        QString shown; // the address the card settles on
    } cases[] = {
        {"a record without a poster, then the titles",
         {{"name", "Bare (2021)"}, {"contentId", "802"}}, 1, 0, {"Bare"}, 1, external.toString()},
        {"adult: the record only",
         {{"name", "Bare Adult"}, {"contentId", "803"}, {"adult", true}}, 1, 0, {}, 0, QString()},
        {"shared: the shared record only",
         {{"name", "Bare Shared"}, {"contentId", "804"}, {"sharedTitle", "Bare"}}, 1, 0, {}, 0, QString()},
        {"a series record",
         {{"name", "Some Series"}, {"contentId", XtreamCatalogue::seriesId(2)}, {"isSeries", true}}, 0, 1, {}, 0,
         QStringLiteral("http://posters.example/series/2.jpg")},
        {"no content id: the titles", {{"name", "Lone Title"}}, 0, 0, {"Lone Title"}, 1, external.toString()},
        {"its own poster: nobody", {{"name", "Own"}, {"contentId", "805"}, {"posterUrl", own.toString()}}, 0, 0, {}, 0,
         own.toString()},
        {"a blank name and no id: nobody", {{"name", "  "}}, 0, 0, {}, 0, QString()},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.what);
        // The counters keep running across cases, so each case measures from its own starting
        // values.
        const int films = m_panel.requestCount(QStringLiteral("get_vod_info"));
        const int series = m_panel.requestCount(QStringLiteral("get_series_info"));
        const int directory = m_service.requestCount();
        m_searched.clear();
        QQuickItem *c = card(tc.inputs);
        PosterCardState *state = stateOf(c);
        ASSERT_TRUE(waitUntil([&] { return !state->lookingUp(); }));
        // Settling is not enough to show that nobody else was asked, so a request that comes late
        // gets 100 ms to turn up in the counts.
        spin(100);
        EXPECT_EQ(state->artworkUrl(), tc.shown);
        EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_info")) - films, tc.filmRecords);
        EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_series_info")) - series, tc.seriesRecords);
        EXPECT_EQ(m_searched, tc.searched);
        EXPECT_EQ(m_service.requestCount() - directory, tc.directory);
        // The card goes before the next case takes its starting values, so a leftover lookup
        // cannot be counted there.
        dropCards();
    }
}

// Reusing a card for another item changes its inputs one by one, and the lookup has to wait until
// they have all arrived.
TEST_F(PosterCardTest, InputsChangedTogetherAreLookedUpOnce)
{
    m_panel.setAnswer(QStringLiteral("get_vod_info"), QStringLiteral("806"),
                      posterCardFilmRecord(QStringLiteral("806"), QStringLiteral("Handed Over"), QString()));
    const QUrl own = m_host.generated({600, 900}, QStringLiteral("handed-own"));
    QQuickItem *c = card({{"name", "Handed Over"}, {"posterUrl", own.toString()}});
    ASSERT_TRUE(waitUntil([&] { return pictureShown(c); }));

    // The card is handed a shared item without a poster, input by input.
    c->setProperty("posterUrl", QString());
    // After the line above, the card has a name but neither poster nor id, which alone would mean
    // a title search. With the id but no shared title it would be a record and then the titles.
    // Only all three together mean the shared record and nothing more.
    c->setProperty("contentId", QStringLiteral("806"));
    c->setProperty("sharedTitle", QStringLiteral("Handed Over"));
    PosterCardState *state = stateOf(c);
    // The lookup does not have to start within the setters, so its start is awaited first. Waiting
    // only for it to end could succeed before it had begun.
    ASSERT_TRUE(waitUntil([&] { return state->lookingUp(); }));
    ASSERT_TRUE(waitUntil([&] { return !state->lookingUp(); }));
    spin(100);
    EXPECT_EQ(state->artworkUrl(), QString());
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_info")), 1);
    EXPECT_TRUE(m_searched.isEmpty()) << "no title lookup for the half-changed card";
    EXPECT_EQ(m_service.requestCount(), 0);
}

// One card brings its own poster and the other must look for one. Both have to keep the
// placeholder, and neither may reach the image host.
TEST_F(PosterCardTest, AnAdultCardLoadsNoImage)
{
    const QUrl own = m_host.generated({600, 900}, QStringLiteral("adult-own"));
    QQuickItem *withPoster = card({{"name", "Adult Own"}, {"posterUrl", own.toString()}, {"adult", true}});
    QQuickItem *looked = card({{"name", "Adult Looked Up"}, {"contentId", XtreamCatalogue::movieId(3)}, {"adult", true}}, 200);
    ASSERT_TRUE(waitUntil([&] { return !stateOf(looked)->lookingUp(); }));
    // Leaves time for an image request to reach the host, which is then checked for none at all.
    spin(200);
    for (QQuickItem *c : {withPoster, looked}) {
        EXPECT_TRUE(showing(c, "adultPlaceholder"));
        EXPECT_FALSE(showing(c, "logoFallback"));
        EXPECT_FALSE(pictureShown(c));
        // Idle shows that the controller never took up an address, not merely that its picture is
        // hidden.
        EXPECT_EQ(qvariant_cast<ArtworkController *>(artworkOf(c)->property("controller"))->stage(), Stage::Idle);
    }
    EXPECT_EQ(m_host.server().requestCount(), 0);
    // The single request belongs to the second card: being adult does not stop the record lookup,
    // only the title routes and the image.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_info")), 1);
    EXPECT_TRUE(m_searched.isEmpty());
    EXPECT_EQ(m_service.requestCount(), 0);
}

// Zero in either spelling and blank text count as no rating. Text that is not a number, such as
// "PG", is kept and shown as given.
TEST_F(PosterCardTest, OnlyARealRatingGetsAChip)
{
    const struct
    {
        const char *rating;
        bool chip;
    } cases[] = {{"0", false}, {"0.0", false}, {"   ", false}, {"", false}, {"7.4", true}, {"PG", true}};
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.rating);
        QQuickItem *c = card({{"name", "Rated"}, {"rating", tc.rating}});
        EXPECT_EQ(showing(c, "posterRating"), tc.chip);
        if (tc.chip) {
            EXPECT_EQ(part(c, "ratingText")->property("text").toString(), QString::fromLatin1(tc.rating));
            // The chip's top left corner in the poster's own coordinates, 6 px in from both edges.
            const QPointF at = part(c, "posterRating")->mapToItem(part(c, "posterBox"), QPointF(0, 0));
            EXPECT_EQ(at, QPointF(6, 6));
        }
        dropCards();
    }
}

// Progress is a fraction of the 140 px track: 0.25 gives 35, 1.7 is cut to 1 and gives 140, and
// -0.2 is raised to 0. NaN stands for no progress and is the one case without a track.
TEST_F(PosterCardTest, TheProgressBarIsClampedAndAbsentWithoutProgress)
{
    const struct
    {
        const char *what;
        double progress;
        double barWidth; // negative: no bar
    } cases[] = {
        {"past the end", 1.7, 140},
        {"below the start", -0.2, 0},
        {"a quarter", 0.25, 35},
        {"none", std::numeric_limits<double>::quiet_NaN(), -1},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.what);
        QQuickItem *c = card({{"name", "Watched"}, {"progress", tc.progress}});
        if (tc.barWidth < 0) {
            // Asks part() rather than showing(), because the track must not be built at all.
            EXPECT_FALSE(part(c, "progressTrack"));
        }
        else {
            QQuickItem *track = part(c, "progressTrack");
            ASSERT_TRUE(track);
            EXPECT_DOUBLE_EQ(track->width(), 140);
            EXPECT_DOUBLE_EQ(track->height(), 3);
            // The track is 3 px high and sits on the bottom edge, so its top is at the poster's
            // height less 3.
            EXPECT_DOUBLE_EQ(track->mapToItem(part(c, "posterBox"), QPointF(0, 0)).y(), part(c, "posterBox")->height() - 3);
            EXPECT_DOUBLE_EQ(part(c, "progressBar")->width(), tc.barWidth);
        }
        dropCards();
    }
}

TEST_F(PosterCardTest, ThePlaylistMarkNeedsTheFlagAndANonBlankId)
{
    const struct
    {
        bool flag;
        const char *playlistId;
        bool mark;
    } cases[] = {{true, "p", true}, {true, "   ", false}, {true, "", false}, {false, "p", false}};
    for (const auto &tc : cases) {
        SCOPED_TRACE(std::string(tc.flag ? "flag, " : "no flag, ") + '"' + tc.playlistId + '"');
        QQuickItem *c = card({{"name", "Marked"}, {"showPlaylistMark", tc.flag}, {"playlistId", tc.playlistId}});
        EXPECT_EQ(showing(c, "posterPlaylistMark"), tc.mark);
        if (tc.mark) {
            QQuickItem *mark = part(c, "posterPlaylistMark");
            EXPECT_DOUBLE_EQ(mark->property("size").toDouble(), 14);
            // Maps the mark's top right corner, as the mark is anchored on the right: 6 px in from
            // the 140 px edge gives 134.
            const QPointF at = mark->mapToItem(part(c, "posterBox"), QPointF(mark->width(), 0));
            EXPECT_EQ(at, QPointF(140 - 6, 6));
        }
        dropCards();
    }
}

TEST_F(PosterCardTest, BadgesAndTheSelectionLook)
{
    QQuickItem *c = card({{"name", "Badged"}, {"deviceBadge", "Living room television by the window"}, {"subtitle", "2021"}});
    ASSERT_TRUE(showing(c, "deviceBadge"));
    // 140 * 0.62 is 86.8 px, less than this long device name needs, so the text is both capped and
    // truncated.
    EXPECT_DOUBLE_EQ(part(c, "deviceBadgeText")->width(), 140 * 0.62) << "cut at 62 % of the card";
    EXPECT_TRUE(part(c, "deviceBadgeText")->property("truncated").toBool());
    EXPECT_TRUE(showing(c, "posterSubtitle"));
    EXPECT_FALSE(part(c, "selectionBox"));
    EXPECT_FALSE(showing(c, "selectionTint"));

    // The box is checked with no wait in between, so the loader has to build it as soon as the
    // property changes.
    c->setProperty("selectionMode", true);
    ASSERT_TRUE(showing(c, "selectionBox"));
    EXPECT_FALSE(showing(c, "selectionTint"));
    EXPECT_FALSE(showing(c, "selectionCheck"));
    QQuickItem *box = part(c, "selectionBox");
    // The bottom right corner of the box, which keeps 6 px from the side but 10 px from the
    // bottom.
    const QPointF corner = box->mapToItem(part(c, "posterBox"), QPointF(box->width(), box->height()));
    EXPECT_EQ(corner, QPointF(140 - 6, part(c, "posterBox")->height() - 10));

    c->setProperty("selected", true);
    EXPECT_TRUE(showing(c, "selectionTint"));
    EXPECT_TRUE(showing(c, "selectionCheck"));

    QQuickItem *plain = card({{"name", "Plain"}}, 200);
    EXPECT_FALSE(part(plain, "deviceBadge"));
    EXPECT_FALSE(showing(plain, "posterSubtitle"));
    // The cards are equally wide, so the difference in height comes from the subtitle line that
    // the plain card does not have.
    EXPECT_LT(plain->implicitHeight(), c->implicitHeight());
}

TEST_F(PosterCardTest, AFocusedCardScrollsItsLongTitleAndEllipsisReturnsWithoutFocus)
{
    QQuickItem *longCard = card({{"name", "A Title Far Too Long To Fit On One Poster Card"}});
    QQuickItem *shortCard = card({{"name", "Up"}}, 200);
    // Lets the layout settle, as truncated means something only once the text has its final width.
    spin(50);
    EXPECT_FALSE(part(longCard, "posterMarquee"));
    EXPECT_TRUE(showing(longCard, "posterTitle"));
    EXPECT_TRUE(part(longCard, "posterTitle")->property("truncated").toBool());
    EXPECT_FALSE(part(longCard, "posterGlow"));

    // Focus replaces the still, truncated title with the scrolling one, so the two are never shown
    // together.
    longCard->forceActiveFocus();
    ASSERT_TRUE(longCard->property("focused").toBool());
    ASSERT_TRUE(part(longCard, "posterMarquee"));
    EXPECT_FALSE(showing(longCard, "posterTitle"));
    auto *marquee = qvariant_cast<ScrollingTextState *>(part(longCard, "posterMarquee")->property("marquee"));
    ASSERT_TRUE(marquee);
    EXPECT_GT(marquee->overflow(), 0);
    // Scrolling does not start with the focus itself, so the phase is awaited with a generous
    // limit.
    ASSERT_TRUE(waitUntil([&] { return marquee->phase() == ScrollingTextState::Phase::ScrollingOut; }, std::chrono::seconds(6)));
    EXPECT_GT(marquee->offset(), 0);
    // The focus look is in.
    EXPECT_TRUE(part(longCard, "posterGlow"));
    // The border is a grouped property, so its colour is read through the object behind it.
    EXPECT_EQ(part(longCard, "posterFocusBorder")->property("border").value<QObject *>()->property("color").value<QColor>(),
              QColor(Qt::white));

    // A window has one active focus item, so focusing the short card takes the focus from the long
    // one.
    shortCard->forceActiveFocus();
    ASSERT_TRUE(shortCard->property("focused").toBool());
    EXPECT_FALSE(longCard->property("focused").toBool());
    EXPECT_FALSE(part(longCard, "posterMarquee"));
    EXPECT_TRUE(showing(longCard, "posterTitle"));
    EXPECT_TRUE(part(longCard, "posterTitle")->property("truncated").toBool());
    ASSERT_TRUE(waitUntil([&] { return !part(longCard, "posterGlow"); })) << "the glow fades out and goes";

    // A title that fits never moves.
    auto *still = qvariant_cast<ScrollingTextState *>(part(shortCard, "posterMarquee")->property("marquee"));
    // The focused short title has its marquee too. With nothing overflowing it must stay idle and
    // leave no timer pending.
    ASSERT_TRUE(still);
    spin(200);
    EXPECT_EQ(still->phase(), ScrollingTextState::Phase::Idle);
    EXPECT_FALSE(still->timerPending());
}

// Without an override the prefix before the colon is spelled out and set off with a dash. An
// override is shown exactly as given, with no such rewriting, and takes effect on a live card.
TEST_F(PosterCardTest, TheTitleIsTheOverrideElseTheDisplayFormOfTheName)
{
    QQuickItem *c = card({{"name", "NF: Wednesday"}});
    EXPECT_EQ(part(c, "posterTitle")->property("text").toString(), QStringLiteral("Netflix - Wednesday"));
    c->setProperty("titleOverride", QStringLiteral("S1 E4 · Woe What a Night"));
    EXPECT_EQ(part(c, "posterTitle")->property("text").toString(), QStringLiteral("S1 E4 · Woe What a Night"));
}

} // namespace
} // namespace zv::test
