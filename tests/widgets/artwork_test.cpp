// The artwork element driven headless: real QML items, the real provider and loader, real
// loopback HTTP; the retry waits on a FakeClock.

#include "widgets/artwork_controller.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/image/artwork_loader.h"
#include "core/image/dead_artwork.h"
#include "support/artwork_scope.h"
#include "support/image_host.h"
#include "support/run_task.h"
#include "support/warning_log.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace zv {
namespace {

using Stage = ArtworkController::Stage;
using test::ImageFormat;
using test::ImageHost;
using test::StandInReply;
using test::spin;
using test::waitUntil;

// The elements are locals of each test, so they are gone before TearDown reads the warnings and
// before the engine, scope and host are destroyed.
class ArtworkTest : public ::testing::Test
{
protected:
    // A failed try is the element's business: the engine has nothing to warn about (the kit's
    // gallery fails on any warning, with broken posters on show).
    void SetUp() override
    {
        // The engine is prepared before the log starts, so the log holds only what comes after.
        prepareEngine(m_engine);
        m_warnings.emplace();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_warnings->warnings(), QStringList());
        m_warnings.reset();
    }

    // Builds a one-element QML document of the given type, 120 x 180, and hands the item to the
    // caller. A document that doesn't compile is recorded as a failure and gives null.
    std::unique_ptr<QQuickItem> make(const QVariantMap &properties, const char *type = "ArtworkBase")
    {
        QQmlComponent component(&m_engine);
        component.setData(QByteArray("import QtQuick\nimport ZelvoView\n") + type + " { width: 120; height: 180 }\n",
                          QUrl(QStringLiteral("qrc:/artwork_test.qml")));
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return {};
        }
        // Initial properties are set before the element completes, so a flag such as adult is in
        // place from the start rather than arriving after a fetch.
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        return item;
    }
    std::unique_ptr<QQuickItem> make(const QUrl &url) { return make({{"url", url.toString()}}); }

    QColor themeColour(const char *name)
    {
        // The palette is reached through a QML binding: a throwaway object copies the named
        // ZelvoTheme property into c. If it can't be created, the colour is invalid.
        QQmlComponent component(&m_engine);
        component.setData(QByteArray("import QtQuick\nimport ZelvoView\nQtObject { property color c: ZelvoTheme.") + name + " }\n",
                          QUrl(QStringLiteral("qrc:/artwork_theme_test.qml")));
        std::unique_ptr<QObject> probe(component.create());
        return probe ? probe->property("c").value<QColor>() : QColor();
    }

    static ArtworkController *controllerOf(QQuickItem *item)
    {
        return qvariant_cast<ArtworkController *>(item->property("controller"));
    }
    // Searches by object name at any depth and gives null if there is no such part. fallbackShown
    // uses the result unchecked, so it relies on artworkFallback being there even while hidden;
    // showing() is for parts that may be absent.
    static QQuickItem *part(QQuickItem *item, const char *name) { return item->findChild<QQuickItem *>(name); }
    static bool shown(QQuickItem *item) { return item->property("pictureShown").toBool(); }
    static bool fallbackShown(QQuickItem *item) { return part(item, "artworkFallback")->isVisible(); }
    // A part that is made only while it shows is there and shows.
    static bool showing(QQuickItem *item, const char *name)
    {
        QQuickItem *found = part(item, name);
        return found && found->isVisible();
    }

    // Moves the fake clock over every retry wait until the element stops trying.
    void driveUntilSettled(ArtworkController *ctl)
    {
        // Each poll that finds a wait jumps further than the longest one: waits grow by one step
        // per try up to kMaxAttempts steps, and the jump is one step more. A failed ASSERT here
        // leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(waitUntil([&] {
            if (ctl->stage() == Stage::Waiting)
                m_clock.advanceMs(ArtworkController::kRetryStepMs * (ArtworkController::kMaxAttempts + 1));
            return ctl->stage() == Stage::GaveUp;
        }, std::chrono::seconds(20)));
    }

    std::optional<test::WarningLog> m_warnings;
    QQmlEngine m_engine;
    FakeClock m_clock;
    // The scope is given the clock's address, so m_clock must stay declared above it: built
    // earlier, destroyed later.
    test::ArtworkScope m_scope{&m_clock};
    ImageHost m_host;
};

TEST_F(ArtworkTest, A404PosterGetsFourTriesAndOnePlainGetThenNeverAgain)
{
    const QUrl url = m_host.serveStatus("/poster/gone.jpg", 404);
    const auto requests = [&] { return m_host.requestCount("/poster/gone.jpg"); };
    auto artwork = make(url);
    ArtworkController *ctl = controllerOf(artwork.get());
    ASSERT_TRUE(ctl);

    // Each pass starts with a failed try and ends when the next one reaches the host. Try 0 is
    // followed by a wait of one step, try 1 by two, try 2 by three, which takes the count from 1
    // to 4.
    for (int attempt = 0; attempt < ArtworkController::kMaxAttempts; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return ctl->stage() == Stage::Waiting; })) << "try " << attempt;
        EXPECT_EQ(requests(), attempt + 1);
        EXPECT_EQ(ctl->attempt(), attempt);
        EXPECT_TRUE(fallbackShown(artwork.get()));
        EXPECT_FALSE(showing(artwork.get(), "fallbackIcon")) << "the gradient alone while tries remain";
        const int waitMs = (attempt + 1) * ArtworkController::kRetryStepMs;
        // Stops one millisecond short and then runs the event loop, so that a retry fired too
        // early would have time to reach the host and be counted.
        m_clock.advanceMs(waitMs - 1);
        spin(100);
        EXPECT_EQ(requests(), attempt + 1) << "no try before its " << waitMs << " ms wait";
        m_clock.advanceMs(1);
        ASSERT_TRUE(waitUntil([&] { return requests() == attempt + 2; })) << "try " << attempt + 1;
    }
    // The fourth network try fails; the plain GET follows at once and settles it.
    ASSERT_TRUE(waitUntil([&] { return ctl->stage() == Stage::GaveUp; }));
    // One first try, three retries and the plain GET.
    EXPECT_EQ(requests(), 5);
    EXPECT_TRUE(isArtworkDead(url.toString()));
    EXPECT_TRUE(fallbackShown(artwork.get()));
    EXPECT_TRUE(showing(artwork.get(), "fallbackIcon")) << "the mark once every way failed";
    EXPECT_FALSE(shown(artwork.get()));
    // Far more fake time passes, to show that no retry is still armed after giving up.
    m_clock.advanceMs(10'000);
    spin(100);
    EXPECT_EQ(requests(), 5);

    auto second = make(url);
    spin(200);
    // The dead mark outlives the first element: a new one with the same address stays Idle and
    // shows the icon at once, without going through the tries.
    EXPECT_EQ(controllerOf(second.get())->stage(), Stage::Idle);
    EXPECT_TRUE(fallbackShown(second.get()));
    EXPECT_TRUE(showing(second.get(), "fallbackIcon"));
    EXPECT_EQ(requests(), 5) << "a dead address is not asked for again";
}

TEST_F(ArtworkTest, AServerThatWasDownShowsOnTheNextElement)
{
    const QByteArray jpeg = test::generatedImageBytes(ImageFormat::Jpeg, {1000, 1500});
    // Five 503 replies use up everything the first element sends, four tries and the plain GET, so
    // the picture is first served to the sixth request.
    const QUrl url = m_host.serveFailingThen("/poster/busy.jpg", 503, 5, ImageHost::imageReply(jpeg, ImageFormat::Jpeg));
    auto first = make(url);
    driveUntilSettled(controllerOf(first.get()));
    EXPECT_EQ(m_host.requestCount("/poster/busy.jpg"), 5);
    EXPECT_FALSE(isArtworkDead(url.toString())) << "5xx is no verdict on the address";
    EXPECT_TRUE(fallbackShown(first.get()));

    auto next = make(url);
    ASSERT_TRUE(waitUntil([&] { return shown(next.get()); }));
    EXPECT_EQ(m_host.requestCount("/poster/busy.jpg"), 6);
    EXPECT_EQ(controllerOf(next.get())->attempt(), 0);
    EXPECT_FALSE(fallbackShown(next.get()));
}

TEST_F(ArtworkTest, ShowsThePosterDecodedAtItsWidth)
{
    const QUrl url = m_host.generated({1000, 1500}, QStringLiteral("good"));
    auto artwork = make(url);
    ASSERT_TRUE(waitUntil([&] { return shown(artwork.get()); }));
    // The 1000 x 1500 original keeps its 2:3 shape: 360 wide gives 540 high, and the decodeWidth
    // of 220 below gives 330.
    EXPECT_EQ(part(artwork.get(), "artworkPicture")->property("sourceSize").toSize(), QSize(360, 540));
    EXPECT_FALSE(fallbackShown(artwork.get()));
    EXPECT_EQ(controllerOf(artwork.get())->stage(), Stage::Shown);

    auto narrow = make({{"url", url.toString()}, {"decodeWidth", 220}});
    ASSERT_TRUE(waitUntil([&] { return shown(narrow.get()); }));
    EXPECT_EQ(part(narrow.get(), "artworkPicture")->property("sourceSize").toSize(), QSize(220, 330));

    // The public element takes the same inputs and has no adult flag.
    auto plain = make({{"url", url.toString()}, {"fit", 1}}, "Artwork");
    ASSERT_TRUE(waitUntil([&] { return plain->property("pictureShown").toBool(); }));
    EXPECT_FALSE(plain->property("adult").isValid());
    EXPECT_EQ(m_host.requestCount(url.path()), 1) << "the rest came from the caches";
}

TEST_F(ArtworkTest, WhatCannotOrMustNotBeFetchedShowsTheFallbackWithoutARequest)
{
    // The adult case uses an address that would load, so only the flag can account for its missing
    // request.
    const QUrl good = m_host.generated({100, 150}, QStringLiteral("adult"));
    struct Case { const char *name; QString url; bool adult; };
    const Case cases[] = {
        {"adult", good.toString(), true},
        {"empty", QString(), false},
        {"blank", QStringLiteral("   "), false},
        {"file", QStringLiteral("file:///usr/share/pixmaps/debian-logo.png"), false},
        {"ftp", QStringLiteral("ftp://127.0.0.1:%1/gen/100x150/adult.jpg").arg(m_host.server().port()), false},
        {"data", QStringLiteral("data:image/png;base64,iVBORw0KGgo="), false},
    };
    for (const Case &c : cases) {
        auto artwork = make({{"url", c.url}, {"adult", c.adult}});
        // Gives a wrongly started request time to show itself before the stage is read.
        spin(150);
        EXPECT_EQ(controllerOf(artwork.get())->stage(), Stage::Idle) << c.name;
        EXPECT_TRUE(controllerOf(artwork.get())->source().isEmpty()) << c.name;
        EXPECT_TRUE(fallbackShown(artwork.get())) << c.name;
        EXPECT_EQ(showing(artwork.get(), "adultPlaceholder"), c.adult) << c.name;
        EXPECT_EQ(showing(artwork.get(), "fallbackIcon"), !c.adult) << c.name;
    }
    // The host is shared by all the cases, so one total covers them. It has to be read before the
    // flag is turned off below, which does fetch.
    EXPECT_EQ(m_host.server().requestCount(), 0);

    // Turning the flag off later fetches the picture.
    auto artwork = make({{"url", good.toString()}, {"adult", true}});
    artwork->setProperty("adult", false);
    ASSERT_TRUE(waitUntil([&] { return shown(artwork.get()); }));
}

TEST_F(ArtworkTest, ANewAddressStartsAgainAtTheFirstTry)
{
    const QUrl gone = m_host.serveStatus("/poster/a.jpg", 404);
    const QUrl good = m_host.generated({300, 450}, QStringLiteral("b"));
    auto artwork = make(gone);
    ArtworkController *ctl = controllerOf(artwork.get());
    ASSERT_TRUE(waitUntil([&] { return ctl->stage() == Stage::Waiting; }));

    artwork->setProperty("url", good.toString());
    EXPECT_EQ(ctl->attempt(), 0);
    ASSERT_TRUE(waitUntil([&] { return shown(artwork.get()); }));
    // A picture narrower than the decode width isn't enlarged: it stays 300 x 450 instead of
    // becoming 360 x 540.
    EXPECT_EQ(part(artwork.get(), "artworkPicture")->property("sourceSize").toSize(), QSize(300, 450));
    // Goes well past the wait the first address had begun; a retry still armed would raise its
    // count to 2.
    m_clock.advanceMs(10'000);
    spin(100);
    EXPECT_EQ(m_host.requestCount("/poster/a.jpg"), 1) << "the old address's retry died with the change";
    EXPECT_TRUE(shown(artwork.get()));
}

TEST_F(ArtworkTest, AnAddressChangedInTheTurnItWasSetIsAskedForOnceAndAnElementDroppedThenAsksNothing)
{
    const QUrl first = m_host.generated({100, 150}, QStringLiteral("turn-first"));
    const QUrl second = m_host.generated({100, 150}, QStringLiteral("turn-second"));
    const QUrl dropped = m_host.generated({100, 150}, QStringLiteral("turn-dropped"));
    auto artwork = make(first);
    // The event loop doesn't run between make() and this change, so the first address is replaced
    // before anything is sent for it. The stage already reads Network at that point.
    artwork->setProperty("url", second.toString());
    EXPECT_EQ(controllerOf(artwork.get())->stage(), Stage::Network);
    EXPECT_EQ(controllerOf(artwork.get())->attempt(), 0);
    make(dropped).reset();

    ASSERT_TRUE(waitUntil([&] { return shown(artwork.get()); }));
    // The picture being shown doesn't prove that nothing else is on its way; the extra turn lets a
    // stray request arrive before the counts are compared with zero.
    spin(100);
    EXPECT_EQ(m_host.requestCount(second.path()), 1);
    EXPECT_EQ(m_host.requestCount(first.path()), 0);
    EXPECT_EQ(m_host.requestCount(dropped.path()), 0);
}

TEST_F(ArtworkTest, AnElementThatGoesAwayAbortsItsRequest)
{
    // The reply's head is held back for good, so the request stays open until the element's end
    // closes it.
    StandInReply never = ImageHost::imageReply(test::generatedImageBytes(ImageFormat::Jpeg, {100, 150}), ImageFormat::Jpeg);
    never.headDelayMs = test::kForever;
    const QUrl url = m_host.serve("/poster/stalled.jpg", never);
    auto artwork = make(url);
    // Waits until the host has seen the request; dropped any earlier, the element might not have
    // sent one, which is the case of the test above.
    ASSERT_TRUE(waitUntil([&] { return m_host.requestCount("/poster/stalled.jpg") == 1; }));
    EXPECT_EQ(ArtworkLoader::instance().requestsInFlight(), 1);
    artwork.reset();
    // Both ends are checked: the loader no longer counts the request, and the host sees its
    // connection close. Being cut off says nothing about the address, so it isn't marked dead.
    EXPECT_TRUE(waitUntil([&] { return ArtworkLoader::instance().requestsInFlight() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return m_host.server().openConnections() == 0; }));
    EXPECT_FALSE(isArtworkDead(url.toString()));
}

TEST_F(ArtworkTest, TheFallbackDrawsTheIconOrTheLogo)
{
    // No case sets a url, so the fallback shows without any waiting. The colour is compared only
    // where an icon is expected, which is why the logo case leaves it empty.
    struct Case { const char *name; QVariantMap properties; bool icon; bool logo; QColor colour; };
    const Case cases[] = {
        {"icon in the palette's tertiary text", {}, true, false, themeColour("textTertiary")},
        {"icon in the given colour", {{"fallbackColor", QColor(Qt::red)}, {"fallbackIcon", "live_tv"}}, true, false, QColor(Qt::red)},
        {"logo", {{"logoFallback", true}}, false, true, {}},
    };
    for (const Case &c : cases) {
        auto artwork = make(c.properties);
        QQuickItem *icon = part(artwork.get(), "fallbackIcon");
        QQuickItem *logo = part(artwork.get(), "logoFallback");
        EXPECT_EQ(showing(artwork.get(), "fallbackIcon"), c.icon) << c.name;
        EXPECT_EQ(showing(artwork.get(), "logoFallback"), c.logo) << c.name;
        if (c.icon) {
            EXPECT_EQ(icon->property("color").value<QColor>(), c.colour) << c.name;
            EXPECT_EQ(icon->property("size").toReal(), 32) << c.name;
        }
        if (c.logo) {
            // No logo picture ships: the product logo stands in, within 62 % of the width.
            QQuickItem *wordmark = logo->findChild<QQuickItem *>("logoWordmark");
            ASSERT_TRUE(wordmark) << c.name;
            EXPECT_TRUE(wordmark->isVisible());
            // 62 % of the 120 px element is 74.4 px.
            EXPECT_NEAR(logo->width(), 120 * 0.62, 0.01);
            EXPECT_NEAR(logo->opacity(), 0.9, 0.001);
            // Mapped into the element's coordinates, the rectangle includes any scaling on the
            // way, so this is the width as drawn and not the wordmark's own. Half a pixel is
            // allowed for rounding.
            const QRectF drawn = wordmark->mapRectToItem(artwork.get(), wordmark->boundingRect());
            EXPECT_LE(drawn.width(), logo->width() + 0.5);
        }
    }
}

} // namespace
} // namespace zv
