/*
 * Renders the gallery's QML in a real window and checks both what is drawn and what the engine
 * warns about. The fixture brings local hosts for images and logos, and show() loads one gallery
 * file into a new engine and window. Each test then waits for the content, keeps pictures, reads
 * properties or pixels, and ends by requiring that no warning names a .qml file. Without the
 * environment variable and the xcb platform the tests skip themselves.
 */
#include "core/app_library.h"
#include "core/crash/maker_service_base.h"
#include "core/reactive/qml_container_link.h"
#include "state/channel_logo_state.h"
#include "state/state_spine.h"
#include "widgets/artwork_controller.h"

#include "../state/app_scope_fixture.h"
#include "support/window_picture.h"
#include "support/artwork_scope.h"
#include "support/image_host.h"
#include "support/logo_directory_host.h"
#include "support/root_navigator_scene.h"
#include "support/warning_log.h"

#include <QBuffer>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace zv::test {
namespace {

// Encodes in memory, so the image host can serve a picture without a file on disk.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A wide logo lost in the middle of a transparent canvas: the tile crops it.
QByteArray smallLogoOnBigCanvas()
{
    QImage canvas(400, 400, QImage::Format_RGBA8888);
    // A new QImage has undefined pixels; without the fill the margins would hold leftovers instead
    // of transparency.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // The logo covers 100 x 40 of 400 x 400 pixels, one fortieth of the canvas, so an uncropped
    // tile would show it very small.
    painter.fillRect(QRect(150, 180, 100, 40), QColor(0xE5, 0x39, 0x35));
    painter.fillRect(QRect(160, 190, 30, 20), Qt::white);
    // The painter has to let go of the canvas before it is encoded.
    painter.end();
    return pngOf(canvas);
}

// Opaque and of a single colour up to its edges, so there is no transparent margin to crop. The
// gallery gets it as blankLogoUrl.
QByteArray tinyLogo()
{
    QImage logo(50, 50, QImage::Format_RGBA8888);
    logo.fill(QColor(0x33, 0x66, 0x99));
    return pngOf(logo);
}

// The art itself is nearly black on a transparent canvas, which is why the directory entry asks
// for a light plate under it. The rounded shape keeps 10 px free at the sides and 20 px above and
// below.
QByteArray lightLogo()
{
    QImage logo(320, 120, QImage::Format_RGBA8888);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x12, 0x1A, 0x2B));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(10, 20, 300, 80), 20, 20);
    painter.end();
    return pngOf(logo);
}

// The kit gallery in a real OpenGL window: ctest runs it on its own under scripts/with-xvfb
// ("kit_gallery_xvfb") and keeps gallery.png in artefacts/ of the build folder.
class KitGalleryXvfb : public AppScopeTest
{
protected:
    void SetUp() override
    {
        // Both conditions are needed: the variable marks the dedicated ctest run, and the platform
        // check rules out offscreen rendering. The skip returns from SetUp at once, so nothing
        // below it is built.
        if (!qEnvironmentVariableIsSet("ZV_XVFB_TEST") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real display (ctest: kit_gallery_xvfb)";
        AppScopeTest::SetUp();
        // Remembered before it is replaced, because the base is global and TearDown has to put it
        // back.
        m_previousBase = makerServiceBase();
        setMakerServiceBase(m_logos.base());
        // The logo state starts afresh on a file in the test's own folder, so logos learned in
        // another run cannot change the picture.
        resetChannelLogoStateForTests(systemClock(), m_dir.filePath(QStringLiteral("channel_logos.json")));
        // The log starts before show() creates the engine, so warnings from loading are caught
        // too.
        m_warnings.emplace();
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when there is no container and nothing to
        // undo.
        if (!m_container)
            return;
        // Goes from the inside out: first the items, then their window, then the engine they were
        // created by. The wait in between lets pending events finish while the engine still
        // exists.
        m_root.reset();
        m_window.reset();
        spin(50);
        m_qml.reset();
        // Released only after the engine, so it stays in place while the QML objects are
        // destroyed.
        m_warnings.reset();
        setMakerServiceBase(m_previousBase);
        AppScopeTest::TearDown();
    }

    // A file of the gallery's folder in its own window; false when it did not load or show.
    bool show(const QString &name, const QVariantMap &properties, QSize size, QPointF at = {},
              std::optional<QColor> background = std::nullopt)
    {
        // Call this once per test: a second call would destroy the engine while the first root
        // item still depends on it.
        m_qml = std::make_unique<QQmlEngine>();
        prepareEngine(*m_qml);
        // Comes before the component is created, so bindings find the container on their first
        // evaluation.
        QmlContainerLink::attach(*m_qml, m_container.get());
        // The files are read from the source tree. With ZV_SOURCE_DIR unset the path starts at
        // /tests, the load fails and the test reports it.
        const QString file = qEnvironmentVariable("ZV_SOURCE_DIR") + QStringLiteral("/tests/qml/gallery/") + name;
        QQmlComponent component(m_qml.get(), QUrl::fromLocalFile(file));
        // The initial properties are set before creation completes, so the view does not start
        // with empty addresses. A root that is not a QQuickItem ends up as null, like a failed
        // load.
        m_root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        if (!m_root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return false;
        }
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        if (background)
            m_window->setColor(*background);
        m_root->setPosition(at);
        // This sets only the visual parent; m_root keeps the ownership.
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        // Showing a window is asynchronous, and grabbing or focusing it makes sense only once it
        // is exposed. A timeout returns false.
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    ImageHost m_images;
    LogoDirectoryHost m_logos;
    ArtworkScope m_artwork;
    QUrl m_previousBase;
    // Optional because it is to live only from SetUp to TearDown, not as long as the fixture
    // object.
    std::optional<WarningLog> m_warnings;
    // Engine, window and root are declared in this order so that even plain destruction, which
    // runs backwards, takes the items first and the engine last.
    std::unique_ptr<QQmlEngine> m_qml;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
};

TEST_F(KitGalleryXvfb, ShowsEveryPieceWithoutAQmlWarning)
{
    addRow(QStringLiteral("gallery-a"), true, 0, QStringLiteral("http://alpha.example"));
    addRow(QStringLiteral("gallery-b"), false, 1, QStringLiteral("http://beta.example"));
    // The gallery opens only once the provider lists both rows, so it does not start on a
    // half-filled list.
    ASSERT_TRUE(settledValue(playlistsProvider, [](const QList<Playlist> &l) { return l.size() == 2; }));

    const QUrl poster = m_images.generated(QSize(600, 900), QStringLiteral("gallery-poster"));
    const QUrl missing = m_images.missing(QStringLiteral("gallery-poster.jpg"));
    const QUrl cropped = m_images.serveBytes(QStringLiteral("/logos/cropped.png"), smallLogoOnBigCanvas(), "image/png");
    const QUrl blank = m_images.serveBytes(QStringLiteral("/logos/tiny.png"), tinyLogo(), "image/png");
    const QUrl canonical = m_images.serveBytes(QStringLiteral("/logos/canonical.png"), lightLogo(), "image/png");
    // The directory knows the avatar's channel, on a light plate.
    m_logos.setRule([canonical](const QString &sid) -> std::optional<DirectoryLogo> {
        // The comparison is exact: the key arrives in lower case with its spaces kept.
        if (sid == QLatin1String("film 4 hd"))
            return DirectoryLogo{canonical.toString(), true};
        // No entry for other channels, so they have to do without a directory logo.
        return std::nullopt;
    });

    ASSERT_TRUE(show(QStringLiteral("KitGallery.qml"),
                     {
                         {QStringLiteral("posterUrl"), poster.toString()},
                         {QStringLiteral("missingPosterUrl"), missing.toString()},
                         {QStringLiteral("croppedLogoUrl"), cropped.toString()},
                         {QStringLiteral("blankLogoUrl"), blank.toString()},
                         {QStringLiteral("canonicalLogoUrl"), canonical.toString()},
                     },
                     QSize(1280, 1000)));

    // Everything that loads has loaded and the missing poster has given up on every route: the
    // missing artwork's mark shows only then.
    EXPECT_TRUE(waitUntil([&] { return m_images.requestCount(missing.path()) >= 5; }, std::chrono::seconds(20)));
    const auto artworkSettled = [&] {
        // Looked up again on each poll, since controllers may appear while the view is still
        // loading.
        const auto controllers = m_root->findChildren<ArtworkController *>();
        // all_of is true for an empty list, so without the first check the wait would end before a
        // controller exists.
        return !controllers.isEmpty() && std::all_of(controllers.begin(), controllers.end(), [](const ArtworkController *c) {
            using Stage = ArtworkController::Stage;
            // Idle counts as settled too; otherwise a controller with nothing to load would hold
            // the wait until its timeout.
            return c->stage() == Stage::Shown || c->stage() == Stage::GaveUp || c->stage() == Stage::Idle;
        });
    };
    EXPECT_TRUE(waitUntil(artworkSettled, std::chrono::seconds(20)));
    EXPECT_TRUE(waitUntil([&] { return !m_logos.calls().isEmpty(); }));
    spin(1500);

    QObject *selector = m_root->property("selector").value<QObject *>();
    ASSERT_TRUE(selector);
    // The selector is opened before the picture is taken, so its open state is in the picture and
    // its warnings are in the log.
    QMetaObject::invokeMethod(selector->property("selector").value<QObject *>(), "open");
    spin(600);

    EXPECT_GT(keepWindowPicture(*m_window, QStringLiteral("gallery.png")), 50) << "a page of pictures, not a blank window";
    // The engine names the file and line of every warning of a view.
    const QStringList fromQml = m_warnings->warnings().filter(QStringLiteral(".qml"));
    // On failure the message lists the warnings themselves, one per line.
    EXPECT_TRUE(fromQml.isEmpty()) << fromQml.join(QLatin1Char('\n')).toStdString();
}

// The hero pieces on their own, in a window the size of a wide home screen: the billboard as it
// first shows, then with the billboard focused, when the current slide wears its white outline.
TEST_F(KitGalleryXvfb, HeroBillboardShowsItsOutlineWhenFocused)
{
    const QUrl poster = m_images.generated(QSize(600, 900), QStringLiteral("hero-poster"));
    const QUrl backdrop = m_images.generated(QSize(1280, 720), QStringLiteral("hero-backdrop"));
    // Stands for a backdrop that cannot be loaded, so one slide has to cope without it.
    const QUrl missing = m_images.missing(QStringLiteral("hero-backdrop.jpg"));

    ASSERT_TRUE(show(QStringLiteral("HeroGallerySection.qml"),
                     {
                         {QStringLiteral("posterUrl"), poster.toString()},
                         {QStringLiteral("backdropUrl"), backdrop.toString()},
                         {QStringLiteral("deadUrl"), missing.toString()},
                     },
                     QSize(1280, 800), QPointF(24, 16), QColor(0x0B, 0x10, 0x1A)));
    EXPECT_TRUE(waitUntil([&] { return m_images.requestCount(poster.path()) >= 1; }, std::chrono::seconds(10)));
    // The request count shows only that the poster was asked for; decoding and drawing need this
    // extra time.
    spin(1500);
    EXPECT_GT(keepWindowPicture(*m_window, QStringLiteral("gallery-hero.png")), 50) << "a billboard, not a blank window";

    auto *hero = m_root->property("wideHero").value<QQuickItem *>();
    ASSERT_TRUE(hero);
    auto *billboard = hero->property("billboard").value<QQuickItem *>();
    ASSERT_TRUE(billboard);
    // Left of the billboard's middle, on its outline: dark art before, white once focused.
    const QPointF edge = billboard->mapToScene(QPointF(0.75, billboard->height() / 2));
    // Grabs the window anew on each call, so the same lambda serves before and after the focus
    // change. Lightness runs from 0 to 255, and the gap between 160 and 200 keeps a half-drawn
    // outline from passing both checks.
    const auto lightness = [&] { return m_window->grabWindow().pixelColor(edge.toPoint()).lightness(); };
    EXPECT_LT(lightness(), 160);
    // The key presses further down rely on this focus as well.
    billboard->forceActiveFocus();
    spin(400);
    EXPECT_GT(lightness(), 200);
    keepWindowPicture(*m_window, QStringLiteral("gallery-hero-focused.png"));

    // Two pages on: the live channel with its three actions over the banner backdrop.
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    spin(900);
    auto *controller = hero->property("controller").value<QObject *>();
    ASSERT_TRUE(controller);
    // The index counts from 0, so two steps from the first slide give 2.
    EXPECT_EQ(controller->property("currentIndex").toInt(), 2);
    keepWindowPicture(*m_window, QStringLiteral("gallery-hero-live.png"));

    const QStringList fromQml = m_warnings->warnings().filter(QStringLiteral(".qml"));
    EXPECT_TRUE(fromQml.isEmpty()) << fromQml.join(QLatin1Char('\n')).toStdString();
}

// The podcast and audiobook banners: 5.6 : 1 inside their insets and, with no picture
// bundled, the tint's gradient with the icon at the start.
TEST_F(KitGalleryXvfb, FeatureBannersKeepTheirShapeAndShowTheTintWithoutAPicture)
{
    // Passes no properties, so the banners show their own defaults.
    ASSERT_TRUE(show(QStringLiteral("HubBannerGallerySection.qml"), {}, QSize(1280, 560), QPointF(24, 16),
                     QColor(0x0B, 0x10, 0x1A)));
    spin(600);
    keepWindowPicture(*m_window, QStringLiteral("gallery-hub-banners.png"));

    const struct
    {
        const char *name;
        QColor tint;
        const char *icon;
    } banners[] = {{"podcasts", QColor(0xA8, 0x55, 0xF7), "mic"}, {"audiobooks", QColor(0xF5, 0x9E, 0x0B), "headphones"}};
    // One grab serves both banners, as nothing changes between the two checks.
    const QImage shot = m_window->grabWindow();
    for (const auto &b : banners) {
        auto *banner = m_root->property(b.name).value<QQuickItem *>();
        ASSERT_TRUE(banner) << b.name;
        auto *card = banner->property("card").value<QQuickItem *>();
        ASSERT_TRUE(card) << b.name;
        // 16 px of inset on each side.
        EXPECT_DOUBLE_EQ(card->width(), banner->width() - 32) << b.name;
        // A card 1120 px wide, for example, has to be 200 px high.
        EXPECT_NEAR(card->width() / card->height(), 5.6, 1e-9) << b.name;
        EXPECT_DOUBLE_EQ(card->y(), 8) << b.name;
        // Makes sure the colour probed below belongs to the gradient and not to a picture.
        EXPECT_FALSE(banner->property("pictureShown").toBool()) << b.name;
        QQuickItem *icon = itemNamed(banner, QStringLiteral("hubFeatureBannerIcon"));
        ASSERT_TRUE(icon) << b.name;
        EXPECT_TRUE(icon->isVisible()) << b.name;
        EXPECT_EQ(icon->property("name").toString(), QString::fromLatin1(b.icon)) << b.name;
        EXPECT_LT(icon->mapToItem(card, QPointF(0, 0)).x(), card->width() / 4) << b.name << ": the icon at the start";
        // Past the shade, the gradient shows the tint's hue.
        const QPointF probe = card->mapToScene(QPointF(card->width() * 0.72, card->height() * 0.2));
        // The grabbed image is in device pixels while the probe is in scene units; at a ratio of 2
        // the point (100, 50) is pixel (200, 100).
        const QColor seen = shot.pixelColor((probe * m_window->devicePixelRatio()).toPoint());
        // The tints have hues of about 271 and 38 degrees, far enough from the wrap at 360 for a
        // plain difference.
        EXPECT_NEAR(seen.hslHue(), b.tint.hslHue(), 12) << b.name << " " << seen.name().toStdString();
        // A grey pixel has no usable hue, so the saturation has to be checked as well.
        EXPECT_GT(seen.hslSaturation(), 80) << b.name;
    }
    const QStringList fromQml = m_warnings->warnings().filter(QStringLiteral(".qml"));
    EXPECT_TRUE(fromQml.isEmpty()) << fromQml.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace zv::test
