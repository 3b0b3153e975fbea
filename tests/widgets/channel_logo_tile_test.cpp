// The channel logo tile driven headless: real QML items, the real artwork provider and loader,
// a loopback image host with its request log; the artwork's retry waits on a FakeClock.

#include "widgets/channel_logo_tile.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/image/artwork_image_provider.h"
#include "core/image/dead_artwork.h"
#include "support/artwork_scope.h"
#include "support/image_host.h"
#include "support/run_task.h"
#include "support/warning_log.h"

#include <QBuffer>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv {
namespace {

using Layer = ChannelLogoTileState::Layer;
using test::ImageFormat;
using test::ImageHost;
using test::spin;
using test::waitUntil;

// A PNG of `canvas` that is transparent except for a solid block of ink at `ink`.
QByteArray inkedPng(QSize canvas, QRect ink, QColor colour = QColor(0xE5, 0x39, 0x35))
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the canvas must be cleared before the ink is
    // drawn, or the picture would not be transparent round it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(ink, colour);
    // Ends the painting before the image is read for encoding.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Checks work on two levels. The tile's state object says which layer was chosen, and the QML
// parts say what is really visible, so a binding that ignores the state would show up. Request
// counts then tell whether a picture was fetched again or came from memory.
class ChannelLogoTileTest : public ::testing::Test
{
protected:
    // Whatever a logo does, the engine has nothing to warn about.
    void SetUp() override
    {
        prepareEngine(*m_engine);
        // Verdicts on addresses outlive the tiles that caused them. Tests that count the requests
        // for a logo need its first tile to probe it, so nothing judged earlier may remain.
        resetChannelLogoVerdictsForTests();
        m_warnings.emplace();
    }
    // The test's tiles are gone by now. The engine goes too: its reader thread may still be
    // making a request for a tile that is gone, and only its end stops that. Each response
    // then ends with deleteLater(), by the engine or by itself: no event loop runs here, so
    // those deletions are let through by hand until none is left, before the next test or the
    // exit.
    void TearDown() override
    {
        m_engine.reset();
        EXPECT_TRUE(waitUntil([] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return ArtworkImageProvider::responsesAlive() == 0;
        }));
        // Checked after the engine is gone, so warnings raised while it shuts down count too.
        EXPECT_EQ(m_warnings->warnings(), QStringList());
        m_warnings.reset();
        resetChannelLogoVerdictsForTests();
    }

    std::unique_ptr<QQuickItem> make(const QVariantMap &properties)
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport ZelvoView\nChannelLogoTile { width: 196; height: 110 }\n",
                          QUrl(QStringLiteral("qrc:/channel_logo_tile_test.qml")));
        QVariantMap withName{{"channelName", QStringLiteral("BBC One HD")}};
        // The test's own values go in last and replace the default: a "channelName" given by the
        // caller wins over "BBC One HD".
        withName.insert(properties);
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.createWithInitialProperties(withName)));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        return item;
    }
    std::unique_ptr<QQuickItem> make(const QUrl &logo) { return make({{"logoUrl", logo.toString()}}); }

    QUrl servePng(const QString &path, QSize canvas, QRect ink)
    {
        return m_host.serve(path, ImageHost::imageReply(inkedPng(canvas, ink), ImageFormat::Png));
    }

    static ChannelLogoTileState *stateOf(QQuickItem *tile)
    {
        return qvariant_cast<ChannelLogoTileState *>(tile->property("tileState"));
    }
    static Layer layerOf(QQuickItem *tile) { return stateOf(tile)->layer(); }
    static QQuickItem *part(QQuickItem *tile, const char *name) { return tile->findChild<QQuickItem *>(name); }
    // Waits for the chosen layer only. The picture in that layer may still be loading, so tests
    // that measure or grab it wait for pictureReady as well. False means the wait ran out.
    static bool settledOn(QQuickItem *tile, Layer layer)
    {
        return waitUntil([&] { return layerOf(tile) == layer; });
    }
    // The layers shown, by name.
    static QStringList shownLayers(QQuickItem *tile)
    {
        // The names come out in the fixed order of the list below. Comparing the result with a
        // single name therefore also proves that the other three layers are hidden.
        QStringList shown;
        for (const char *name : {"canonicalLogo", "providerLogo", "croppedLogo", "logoFallback"})
            if (part(tile, name)->isVisible())
                shown << QString::fromLatin1(name);
        return shown;
    }
    // 1 is Image.Ready in Qt Quick.
    static bool pictureReady(QQuickItem *picture) { return picture->property("status").toInt() == 1; }

    // Moves the fake clock over every retry wait until `done`.
    bool driveUntil(const std::function<bool()> &done)
    {
        // The clock moves before each check, 500 ms a poll, so a chain of retries passes without
        // real waiting. The 20 seconds are real time and bound the whole wait.
        return waitUntil([&] {
            m_clock.advanceMs(500);
            return done();
        }, std::chrono::seconds(20));
    }

    std::optional<test::WarningLog> m_warnings;
    // Held by pointer so that TearDown can destroy the engine while the warning log and the other
    // members still exist.
    std::unique_ptr<QQmlEngine> m_engine = std::make_unique<QQmlEngine>();
    FakeClock m_clock;
    // Must stay below m_clock, whose address it holds, so that it is destroyed first.
    test::ArtworkScope m_scope{&m_clock};
    ImageHost m_host;
};

TEST_F(ChannelLogoTileTest, ATinyLogoIsJudgedBlankOnceAndLaterTilesShowTheInitialsWithoutARequest)
{
    // The picture does hold ink, a solid 40 x 40 block. Blank therefore covers a logo too small to
    // be worth showing, not only an empty one.
    const QUrl tiny = servePng("/logos/tiny.png", {50, 50}, {5, 5, 40, 40});
    auto first = make(tiny);
    // No event loop has run since the tile was made, so the probe's answer cannot have arrived
    // yet.
    EXPECT_EQ(layerOf(first.get()), Layer::Nothing) << "nothing shows while the logo is judged";
    ASSERT_TRUE(settledOn(first.get(), Layer::Fallback));
    EXPECT_TRUE(stateOf(first.get())->blank());
    EXPECT_EQ(shownLayers(first.get()), QStringList{"logoFallback"});
    EXPECT_EQ(part(first.get(), "initials")->property("text").toString(), QStringLiteral("BBC"));
    EXPECT_FALSE(part(first.get(), "fallbackIcon")->isVisible());
    // Leaves time for a second request, one for showing the logo, to reach the host. The single
    // request counted is the probe's.
    spin(100);
    EXPECT_EQ(m_host.requestCount("/logos/tiny.png"), 1) << "the blank logo is not loaded for showing";

    // Every later tile knows at once, without a request.
    auto second = make({{"logoUrl", QStringLiteral("  %1 ").arg(tiny.toString())}, {"channelName", "Sky News"}});
    // Checked straight after creation, so the verdict was read while the tile was being set up.
    // The spaces round the address show that it is trimmed before the lookup.
    EXPECT_EQ(layerOf(second.get()), Layer::Fallback);
    EXPECT_TRUE(stateOf(second.get())->blank());
    spin(200);
    EXPECT_EQ(m_host.requestCount("/logos/tiny.png"), 1);
}

TEST_F(ChannelLogoTileTest, ALogoInALargeEmptyCanvasIsCroppedToItsInk)
{
    // The ink is 100 x 40 in the middle of a 400 x 400 canvas, far from every edge, so showing the
    // whole picture would leave the logo tiny.
    const QUrl url = servePng("/logos/wide-canvas.png", {400, 400}, {150, 180, 100, 40});
    auto tile = make(url);
    ASSERT_TRUE(settledOn(tile.get(), Layer::Cropped));
    ChannelLogoTileState *state = stateOf(tile.get());
    // The crop is the ink with 8 pixels added on each side: x 150 - 8 = 142, y 180 - 8 = 172,
    // width 100 + 16 = 116, height 40 + 16 = 56. The tolerance of 3 allows for small differences
    // in where the edge is found.
    const QRectF crop = state->cropRect();
    EXPECT_NEAR(crop.x(), 142, 3);
    EXPECT_NEAR(crop.y(), 172, 3);
    EXPECT_NEAR(crop.width(), 116, 3);
    EXPECT_NEAR(crop.height(), 56, 3);
    // The crop rectangle is measured in pixels of a picture this size, so the two values belong
    // together.
    EXPECT_EQ(state->cropImageSize(), QSize(400, 400));
    EXPECT_EQ(shownLayers(tile.get()), QStringList{"croppedLogo"});

    // Drawn at its natural size (the 160 x 74 inset holds it), centred.
    QQuickItem *window = part(tile.get(), "croppedLogo");
    // With a crop of 116 x 56 the window sits at x = (160 - 116) / 2 = 22 and y = (74 - 56) / 2 =
    // 9 inside the inset.
    EXPECT_DOUBLE_EQ(window->width(), crop.width());
    EXPECT_DOUBLE_EQ(window->height(), crop.height());
    EXPECT_DOUBLE_EQ(window->x(), (160 - crop.width()) / 2);
    EXPECT_DOUBLE_EQ(window->y(), (74 - crop.height()) / 2);
    QQuickItem *picture = part(tile.get(), "croppedPicture");
    ASSERT_TRUE(waitUntil([&] { return pictureReady(picture); }));
    EXPECT_EQ(picture->property("sourceSize").toSize(), QSize(400, 400)) << "cut from the full-size picture";

    // On screen the window shows the ink, with the margin of empty canvas round it.
    QQuickWindow view;
    view.resize(196, 110);
    // This sets the visual parent only; the unique_ptr still owns the tile.
    tile->setParentItem(view.contentItem());
    view.show();
    spin(200);
    const QImage shot = view.grabWindow();
    ASSERT_FALSE(shot.isNull());
    // The tile fills the window from its top left corner, so scene positions can be used to look
    // up pixels in the grabbed picture.
    const QPointF origin = window->mapToScene(QPointF(0, 0));
    const auto at = [&](double x, double y) { return shot.pixelColor(QPoint(int(origin.x() + x), int(origin.y() + y))); };
    // The ink is drawn in red 229, green 57, blue 53, so the limits of 200 and 90 leave room for
    // scaling and blending. The point (2, 2) below lies within the 8-pixel margin, where the
    // canvas is transparent.
    const QColor ink = at(crop.width() / 2, crop.height() / 2);
    EXPECT_GT(ink.red(), 200) << "the middle of the crop is the ink";
    EXPECT_LT(ink.green(), 90);
    EXPECT_LT(at(2, 2).red(), 60) << "its corner is the empty canvas over the dark tile";
    // The window was declared after the tile and is destroyed before it, so the tile is taken out
    // first and keeps no tie to a window that is gone.
    tile->setParentItem(nullptr);

    // The crop was judged once; the picture came from the loader's caches.
    EXPECT_EQ(m_host.requestCount(url.path()), 1);
    auto again = make(url);
    ASSERT_TRUE(settledOn(again.get(), Layer::Cropped));
    // The remembered verdict carries the crop rectangle too, so the second tile gets the same cut
    // without another request.
    EXPECT_EQ(stateOf(again.get())->cropRect(), crop);
    EXPECT_EQ(m_host.requestCount(url.path()), 1);
}

TEST_F(ChannelLogoTileTest, PlaceholderAddressesShowTheInitialsWithoutARequest)
{
    struct Case { const char *url; bool usable; };
    // Spaces and case are ignored, and only http and https count. "default.png" rules an address
    // out when it ends it, as "default.png.jpg" shows by passing, while "no_logo" does so even as
    // a folder name.
    const Case cases[] = {
        {"https://logos.test/bbc-one.png", true},
        {"  HTTP://logos.test/BBC.PNG  ", true},
        {"https://logos.test/default.png.jpg", true},
        {"https://logos.test/img/default.png", false},
        {"https://logos.test/img/DEFAULT.PNG", false},
        {"https://logos.test/NoImage.jpg", false},
        {"https://logos.test/no_logo/1.png", false},
        {"https://logos.test/PlaceHolder.png", false},
        {"ftp://logos.test/bbc.png", false},
        {"//logos.test/bbc.png", false},
        {"logos.test/bbc.png", false},
        {"", false},
        {"   ", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(channelLogoHasUrl(QString::fromLatin1(c.url)), c.usable) << c.url;

    // Such addresses on a host that would answer them: no request, the initials at once.
    const QString base = m_host.server().url(QStringLiteral("/gen/200x100/")).toString();
    // The third address has an ordinary file name but is cut to start at "//", so the lack of a
    // scheme alone must rule it out.
    const QString unusable[] = {
        base + QStringLiteral("default.png"),
        base + QStringLiteral("NOIMAGE.png"),
        base.mid(base.indexOf(QLatin1String("//"))) + QStringLiteral("logo.png"),
        QStringLiteral("  "),
    };
    for (const QString &url : unusable) {
        auto tile = make({{"logoUrl", url}});
        EXPECT_FALSE(stateOf(tile.get())->hasUrl()) << url.toStdString();
        EXPECT_EQ(layerOf(tile.get()), Layer::Fallback) << url.toStdString();
        EXPECT_EQ(shownLayers(tile.get()), QStringList{"logoFallback"}) << url.toStdString();
    }
    // Gives a stray request time to arrive; the count below covers every path on the host.
    spin(200);
    EXPECT_EQ(m_host.server().requestCount(), 0);
}

TEST_F(ChannelLogoTileTest, ALogoThatFillsItsCanvasShowsWholeShrunkButNeverEnlarged)
{
    struct Case { const char *name; QSize canvas; QSizeF drawn; };
    // For the large logo the width decides: 160 / 300 is less than 74 / 120, so 300 x 120 becomes
    // 160 x 64. The small one already fits at 120 x 60.
    const Case cases[] = {
        // The 160 x 74 inset: a large logo shrinks to fit it ...
        {"large", {300, 120}, {160, 64}},
        // ... a small one keeps its size.
        {"small", {120, 60}, {120, 60}},
    };
    for (const Case &c : cases) {
        // The ink stops 3 pixels short of each edge, so there is next to no empty canvas to cut
        // away and the logo is shown whole.
        const QUrl url = servePng(QStringLiteral("/logos/%1.png").arg(QLatin1String(c.name)), c.canvas,
                                  QRect(QPoint(3, 3), c.canvas - QSize(6, 6)));
        auto tile = make(url);
        ASSERT_TRUE(settledOn(tile.get(), Layer::ProviderLogo)) << c.name;
        EXPECT_FALSE(stateOf(tile.get())->blank()) << c.name;
        EXPECT_TRUE(stateOf(tile.get())->cropRect().isEmpty()) << c.name;
        QQuickItem *logo = part(tile.get(), "providerLogo");
        ASSERT_TRUE(waitUntil([&] { return pictureReady(logo); })) << c.name;
        EXPECT_EQ(shownLayers(tile.get()), QStringList{"providerLogo"}) << c.name;
        EXPECT_DOUBLE_EQ(logo->width(), c.drawn.width()) << c.name;
        EXPECT_DOUBLE_EQ(logo->height(), c.drawn.height()) << c.name;
        // The large logo lands at (0, 5) and the small one at (20, 7).
        EXPECT_DOUBLE_EQ(logo->x(), (160 - c.drawn.width()) / 2) << c.name;
        EXPECT_DOUBLE_EQ(logo->y(), (74 - c.drawn.height()) / 2) << c.name;
        EXPECT_EQ(m_host.requestCount(url.path()), 1) << c.name << ": shown from the cache the probe filled";
    }
}

TEST_F(ChannelLogoTileTest, TheCanonicalLogoWinsOverABlankProviderLogoAndFallsBackToTheInitials)
{
    const QUrl tiny = servePng("/logos/tiny.png", {50, 50}, {5, 5, 40, 40});
    const QUrl canonical = m_host.serveImage("/canonical/bbc.png", ImageFormat::Png, {320, 160});
    auto tile = make({{"logoUrl", tiny.toString()}, {"canonicalLogoUrl", canonical.toString()},
                      {"canonicalLightPlate", true}});
    ASSERT_TRUE(settledOn(tile.get(), Layer::Canonical));
    // The provider's logo is still probed while the canonical one shows. Waiting for the probe to
    // end lets the checks below prove that its blank verdict does not push the canonical logo
    // aside.
    ASSERT_TRUE(waitUntil([&] { return !stateOf(tile.get())->probing(); }));
    EXPECT_TRUE(stateOf(tile.get())->blank());
    EXPECT_EQ(layerOf(tile.get()), Layer::Canonical);
    EXPECT_EQ(shownLayers(tile.get()), QStringList{"canonicalLogo"});
    EXPECT_TRUE(part(tile.get(), "lightPlate")->isVisible());
    EXPECT_EQ(part(tile.get(), "lightPlate")->property("color").value<QColor>(), QColor(0xF4, 0xF6, 0xFA, 0xF2));
    // The decode width is a part of the artwork address. section() counts fields from 0, including
    // the empty one between two slashes, so this picks the fifth.
    EXPECT_EQ(stateOf(tile.get())->canonicalArtwork()->source().toString().section(QLatin1Char('/'), 4, 4),
              QStringLiteral("320")) << "decoded at 320 wide";

    // A canonical logo that cannot be had gives way to what the provider's logo gives: here,
    // the initials.
    const QUrl gone = m_host.serveStatus("/canonical/gone.png", 404);
    auto failing = make({{"logoUrl", tiny.toString()}, {"canonicalLogoUrl", gone.toString()}});
    // The first tile has already left a blank verdict for the tiny logo, so only the pending
    // canonical logo can be holding the initials back.
    EXPECT_EQ(layerOf(failing.get()), Layer::Nothing) << "nothing while the canonical logo loads";
    ASSERT_TRUE(driveUntil([&] { return layerOf(failing.get()) == Layer::Fallback; }));
    EXPECT_EQ(shownLayers(failing.get()), QStringList{"logoFallback"});
    EXPECT_EQ(part(failing.get(), "initials")->property("text").toString(), QStringLiteral("BBC"));
    // The failure is recorded for the address itself, beyond the tile that met it.
    EXPECT_TRUE(isArtworkDead(gone.toString()));
}

TEST_F(ChannelLogoTileTest, ANameWithoutInitialsShowsThePlayIcon)
{
    // The name has no letter or digit to take an initial from, and with no logo address the tile
    // goes to its fallback at once.
    auto tile = make({{"channelName", QStringLiteral("*** ★ !!!")}});
    EXPECT_EQ(stateOf(tile.get())->initials(), QString());
    EXPECT_EQ(layerOf(tile.get()), Layer::Fallback);
    QQuickItem *icon = part(tile.get(), "fallbackIcon");
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->property("name").toString(), QStringLiteral("play_circle_outline"));
    EXPECT_EQ(icon->property("size").toReal(), 40);
    EXPECT_FALSE(part(tile.get(), "initials")->isVisible());
}

TEST_F(ChannelLogoTileTest, AGoodAddressAfterABlankOneClearsTheVerdictAndShowsTheNewLogoAfterItsProbe)
{
    const QUrl tiny = servePng("/logos/tiny.png", {50, 50}, {5, 5, 40, 40});
    auto tile = make(tiny);
    ASSERT_TRUE(settledOn(tile.get(), Layer::Fallback));
    ChannelLogoTileState *state = stateOf(tile.get());
    ASSERT_TRUE(state->blank());

    // The ink leaves only 4 pixels at each edge, so this logo is shown whole and not cropped.
    const QUrl good = servePng("/logos/good.png", {240, 100}, {4, 4, 232, 92});
    // The checks that follow run before any event loop does: changing the address must drop the
    // old verdict and start the new probe immediately, or the old initials would stand for the new
    // logo.
    tile->setProperty("logoUrl", good.toString());
    EXPECT_FALSE(state->blank());
    EXPECT_TRUE(state->probing());
    EXPECT_EQ(layerOf(tile.get()), Layer::Nothing);
    ASSERT_TRUE(settledOn(tile.get(), Layer::ProviderLogo));
    EXPECT_FALSE(state->blank());
    ASSERT_TRUE(waitUntil([&] { return pictureReady(part(tile.get(), "providerLogo")); }));

    // And back: the blank verdict is remembered, so no request goes out for it.
    tile->setProperty("logoUrl", tiny.toString());
    EXPECT_EQ(layerOf(tile.get()), Layer::Fallback);
    spin(100);
    EXPECT_EQ(m_host.requestCount("/logos/tiny.png"), 1);
}

TEST_F(ChannelLogoTileTest, AProviderLogoThatCannotBeHadStoresNoVerdictAndShowsTheInitials)
{
    const QUrl gone = m_host.serveStatus("/logos/gone.png", 404);
    auto tile = make(gone);
    // The fake clock is not moved here, so the initials must appear without a retry wait having to
    // pass.
    ASSERT_TRUE(settledOn(tile.get(), Layer::Fallback));
    EXPECT_FALSE(stateOf(tile.get())->blank()) << "a failed load is no verdict on the picture";
    spin(100);
    EXPECT_EQ(m_host.requestCount("/logos/gone.png"), 1) << "a definite answer is not asked again";
}

// A plain TEST, because the placement is pure arithmetic and needs no engine, host or clock.
TEST(ChannelLogoPlacement, ShrinksToFitNeverEnlargesAndCentres)
{
    struct Case { QSizeF box; QSizeF content; QRectF placed; };
    // In the second row the width halves the content, 320 x 74 to 160 x 37, leaving (74 - 37) / 2
    // = 18.5 above it. In the third the height does, 100 x 148 to 50 x 74, leaving 55 at the left.
    // A zero box side, or a content side of zero or less, gives an empty rectangle.
    const Case cases[] = {
        {{160, 74}, {116, 56}, {22, 9, 116, 56}},
        {{160, 74}, {320, 74}, {0, 18.5, 160, 37}},
        {{160, 74}, {100, 148}, {55, 0, 50, 74}},
        {{160, 74}, {160, 74}, {0, 0, 160, 74}},
        {{0, 74}, {100, 50}, {}},
        {{160, 74}, {0, 50}, {}},
        {{160, 74}, {-10, 50}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(channelLogoPlacement(c.box, c.content), c.placed) << c.box.width() << "x" << c.box.height() << " "
                                                                   << c.content.width() << "x" << c.content.height();
}

} // namespace
} // namespace zv
