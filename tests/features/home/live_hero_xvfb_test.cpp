/*
 * Shows the hero carousel with its live slides in a real window and checks the picture, the
 * stream's connections and the keyboard focus. The channel lists are plain members read by the
 * overrides, so a test fills them before it calls showCarousel. That call builds the QML scene,
 * shows the window, creates the slides and hands them to the carousel again each time they change.
 * Tests then press a slide's buttons or send keys to the window, and look for the results in the
 * tree of visual items.
 */
#include "features/home/live_hero_slides.h"

#include "state/app_scope_fixture.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"
#include "support/window_picture.h"

#include "core/app_library.h"
#include "core/i18n/locale_controller.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/qml_container_link.h"
#include "features/home/home_routes.h"
#include "features/home/live_hero_state.h"
#include "features/live/live_preview_player.h"
#include "state/favourites/favourite_channels.h"
#include "state/home/home_hero_preview.h"
#include "state/live/live_recents.h"
#include "state/parental/adult_filter.h"
#include "state/playlist_health.h"
#include "widgets/hero_item.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zv::test {
namespace {

// The scene, the window and the sampled pixels are all worked out from this size, so it is changed
// here or nowhere.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Goes depth first through the visual children and leaves out the root itself, so an item comes
// before those inside it. isVisible also takes the parents into account, which leaves out the
// items of a hidden page.
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found.append(child);
        found.append(itemsNamed(child, name));
    }
    return found;
}

// The preview player inside the carousel's pages, which are items of the scene but not its
// objects' children.
QObject *previewPlayerIn(QQuickItem *root)
{
    // The player is an object owned by some item and not a visual child itself. Each step
    // therefore looks at one item's direct object children, and then goes down through the visual
    // ones, which is the path that reaches the pages.
    if (QObject *player = root->findChild<QObject *>(QStringLiteral("livePreviewPlayer"), Qt::FindDirectChildrenOnly))
        return player;
    for (QQuickItem *child : root->childItems()) {
        if (QObject *player = previewPlayerIn(child))
            return player;
    }
    return nullptr;
}

QRectF sceneRectOf(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The hero carousel with the live slides on real libmpv in a real OpenGL window, the channel
// the stand-in's loopback TS. ctest runs it on its own under scripts/with-xvfb
// ("live_hero_xvfb") and keeps its pictures in artefacts/ of the build folder.
class LiveHeroXvfb : public AppScopeTest
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before a language is noted. TearDown runs all the same and then
        // finds m_language empty, so it leaves the language as it is.
        if (qEnvironmentVariable("ZV_XVFB_TEST") != QLatin1String("1") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs under scripts/with-xvfb with QT_QPA_PLATFORM=xcb and ZV_XVFB_TEST=1";
        m_language = LocaleController::instance().chosenLanguage();
        LocaleController::instance().setLanguage(QStringLiteral("en"));
        AppScopeTest::SetUp();
    }
    void TearDown() override
    {
        // Taken down from the user to the used: the slides refer to the root item, the root sits
        // in the window, and the QML objects need their engine. The spin lets queued events run
        // while the engine is still there.
        m_slides.reset();
        m_root.reset();
        m_window.reset();
        spin(50);
        m_qml.reset();
        AppScopeTest::TearDown();
        if (m_language) {
            LocaleController::instance().setLanguage(*m_language);
            // The choice is written after a delay; the next test program must not start in Arabic.
            PreferencesStore::instance().flush();
        }
    }

    std::vector<Override> extraOverrides() override
    {
        // Besides the two channel lists, the adult categories, the playlist's health and the guide
        // are fixed to plain answers, so that the slides depend on nothing but the lists a test
        // sets.
        return {
            recentlyWatchedChannelsProvider.overrideWith(
                [this](Ref &) { return AsyncValue<QList<zv::LiveChannel>>::data(m_recents); }),
            favouriteChannelsProvider.overrideWith([this](Ref) -> QCoro::Task<QList<zv::LiveChannel>> {
                QList<zv::LiveChannel> favourites = m_favourites;
                co_return favourites;
            }),
            playlistUnusableProvider.overrideWithValue(false),
            adultCategoryIdsProvider.overrideWithValue(QSet<QString>{}),
            heroEpgProvider.overrideWith([](Ref, HeroEpgKey) -> QCoro::Task<ChannelEpg> { co_return ChannelEpg{}; }),
        };
    }

    // The carousel over the live slides, in a window of its own, mirrored for a right-to-left
    // language as the root view mirrors, inside the arrow-key rescue that every screen has.
    void showCarousel(bool mirrored)
    {
        // Qt wants the graphics API chosen before the first window is made, and libmpv draws
        // through OpenGL here.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        m_qml = std::make_unique<QQmlEngine>();
        prepareEngine(*m_qml);
        // The container is attached to the engine before the scene is created, so that QML items
        // which read from it find it from the start.
        QmlContainerLink::attach(*m_qml, m_container.get());
        QQmlComponent scene(m_qml.get());
        scene.setData(QStringLiteral("import QtQuick\nimport ZelvoView\n"
                                     "Rectangle {\n"
                                     "    width: %1; height: %2; color: \"black\"\n"
                                     "    LayoutMirroring.enabled: %3\n"
                                     "    LayoutMirroring.childrenInherit: true\n"
                                     "    DpadRescue {\n"
                                     "        anchors.fill: parent\n"
                                     "        HeroCarousel { objectName: \"carousel\"; anchors.fill: parent }\n"
                                     "    }\n"
                                     "}")
                          .arg(kWidth)
                          .arg(kHeight)
                          .arg(mirrored ? QStringLiteral("true") : QStringLiteral("false"))
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/live_hero_test.qml")));
        m_root.reset(qobject_cast<QQuickItem *>(scene.create()));
        ASSERT_TRUE(m_root) << scene.errorString().toStdString();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(kWidth, kHeight);
        // This makes the root a visual child only. Ownership stays with m_root, which is why it is
        // reset separately and ahead of the window.
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));

        // The root was created by the engine, so it already has a QML context from which the
        // slides can build their backgrounds.
        m_slides = std::make_unique<LiveHeroSlides>(c(), m_root.get());
        ASSERT_TRUE(waitUntil([&] { return !m_slides->slides().isEmpty(); }));
        m_carousel = m_root->findChild<QQuickItem *>(QStringLiteral("carousel"));
        ASSERT_TRUE(m_carousel);
        // Passes the slides on as a plain list of objects and replaces the whole property each
        // time. The slides keep ownership; the carousel only gets pointers.
        const auto place = [this] {
            QList<QObject *> items;
            for (HeroItem *item : m_slides->slides())
                items.append(item);
            m_carousel->setProperty("items", QVariant::fromValue(items));
        };
        // The slides are already there by now and no signal will announce them, so the first list
        // is placed by hand. The connection has the carousel as its context and ends with it.
        place();
        QObject::connect(m_slides.get(), &LiveHeroSlides::slidesChanged, m_carousel, place);
        spin(300);
    }

    std::optional<QString> m_language;
    QList<zv::LiveChannel> m_recents;
    QList<zv::LiveChannel> m_favourites;
    std::unique_ptr<QQmlEngine> m_qml;
    std::unique_ptr<QQuickItem> m_root;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<LiveHeroSlides> m_slides;
    // Belongs to the tree under m_root and is valid only as long as that is; each showCarousel
    // looks it up again.
    QQuickItem *m_carousel = nullptr;
};

// The channel carries its own stream address and names no playlist, so it can be played without a
// panel or a login.
zv::LiveChannel ownUrlChannel(const QString &streamId, const QString &name, const QString &url)
{
    LiveChannelFields fields;
    fields.streamId = streamId;
    fields.name = name;
    fields.streamUrl = url;
    return zv::LiveChannel(fields);
}

TEST_F(LiveHeroXvfb, PreviewShowsTheChannelInTheSlideAndLeavingHomeEndsIt)
{
    const auto &media = TestMedia::shared();
    ASSERT_TRUE(media.ok());
    StandInServer stream;
    StandInChannel served;
    served.file = media.patternLiveTs;
    // The file is served at its own bit rate, so the preview receives it at the pace of a live
    // channel and not all at once.
    served.bytesPerSecond = media.patternLiveTsBytesPerSecond;
    const QString path = QStringLiteral("/live/hero.ts");
    serveLive(stream, path, served);
    m_recents = {ownUrlChannel(QStringLiteral("7"), QStringLiteral("Pattern"), stream.url(path).toString())};

    showCarousel(false);
    ASSERT_EQ(m_slides->slides().size(), 1);
    HeroItem *slide = m_slides->slides().first();
    EXPECT_TRUE(itemsNamed(m_root.get(), QStringLiteral("livePreviewVideo")).isEmpty()) << "no preview before Preview";
    // The slide being on screen must not open the stream; the first request may come only from the
    // Preview button.
    EXPECT_EQ(stream.requestsTo(path).size(), 0);

    HeroAction *preview = slide->actionList().last();
    ASSERT_EQ(preview->label(), QStringLiteral("Preview"));
    Q_EMIT preview->pressed();
    QObject *player = nullptr;
    // The object appears before it can play, so the wait also asks for its ready flag. A real
    // player has to start and connect first, hence the longer limit.
    ASSERT_TRUE(waitUntil(
        [&] {
            player = previewPlayerIn(m_root.get());
            return player && player->property("ready").toBool();
        },
        std::chrono::seconds(15)));
    EXPECT_TRUE(slide->previewing());
    EXPECT_TRUE(player->property("hero").toBool());
    spin(500);
    keepWindowPicture(*m_window, QStringLiteral("live_hero_preview.png"));
    // The right of the slide, clear of the copy's scrim: the pattern's red half above its blue.
    const QImage shot = m_window->grabWindow();
    // In the 1280 by 720 window the two points are (1152, 180) and (1152, 432). The bounds are
    // wide because decoded video does not give back the pattern's exact colours.
    const QColor top = shot.pixelColor(kWidth * 9 / 10, kHeight / 4);
    const QColor bottom = shot.pixelColor(kWidth * 9 / 10, kHeight * 3 / 5);
    EXPECT_GT(top.red(), 150) << top.name().toStdString();
    EXPECT_LT(top.blue(), 60) << top.name().toStdString();
    EXPECT_GT(bottom.blue(), 150) << bottom.name().toStdString();
    EXPECT_LT(bottom.red(), 60) << bottom.name().toStdString();
    EXPECT_EQ(stream.requestsTo(path).size(), 1);
    EXPECT_TRUE(c().read(homeHeroMutedProvider)) << "the preview starts without sound";

    // The shell leaving Home: the preview goes and the backdrop is back.
    c().set(heroPreviewSlotProvider, std::optional<QString>());
    // The search goes through visual items, so it tells that the player has left the scene, not
    // that its object is gone. The deletion is posted and is run by hand below.
    ASSERT_TRUE(waitUntil([&] { return !previewPlayerIn(m_root.get()); }));
    // What the program's event loop does on its next turn: the views that left are deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(slide->previewing());
    EXPECT_EQ(preview->label(), QStringLiteral("Preview"));
    // The engines let go of their streams asynchronously, so the test waits for that before it
    // expects the server to have no connection left.
    runTask(previewEnginesReleased(), std::chrono::seconds(10));
    EXPECT_TRUE(waitUntil([&] { return stream.openConnections() == 0; }, std::chrono::seconds(2)))
        << stream.openConnections() << " open of " << stream.requestsTo(path).size();
}

TEST_F(LiveHeroXvfb, TheActionRowTakesTheFocusByKeysInEnglishAndArabic)
{
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(language.toStdString());
        LocaleController::instance().setLanguage(language);
        const bool mirrored = LocaleController::instance().isRightToLeft();
        EXPECT_EQ(mirrored, language == QLatin1String("ar"));
        // On the second pass these still hold the English scene. They go in the same order as in
        // TearDown, before showCarousel replaces the engine; on the first pass they are null.
        m_slides.reset();
        m_root.reset();
        m_window.reset();
        // No preview is started in this test, so the addresses only have to be there. One recent
        // and one favourite channel give the two slides expected below.
        m_recents = {ownUrlChannel(QStringLiteral("7"), QStringLiteral("Pattern One"), QStringLiteral("http://127.0.0.1:9/a.ts"))};
        m_favourites = {ownUrlChannel(QStringLiteral("8"), QStringLiteral("Pattern Two"), QStringLiteral("http://127.0.0.1:9/b.ts"))};
        showCarousel(mirrored);
        ASSERT_EQ(m_slides->slides().size(), 2);

        auto *billboard = m_root->findChild<QQuickItem *>(QStringLiteral("heroBillboard"));
        ASSERT_TRUE(billboard);
        billboard->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        spin(200);
        QQuickItem *focused = m_window->activeFocusItem();
        ASSERT_TRUE(focused);
        ASSERT_EQ(focused->objectName(), QStringLiteral("heroWatchNow")) << "Down lands on Watch";

        // Every button of the row lies wholly in the window, Watch first in reading order.
        const QList<QQuickItem *> row = [&] {
            QList<QQuickItem *> buttons = itemsNamed(m_root.get(), QStringLiteral("heroWatchNow"));
            buttons.append(itemsNamed(m_root.get(), QStringLiteral("heroLiveAction")));
            return buttons;
        }();
        // Watch has a name of its own, and the other three are Guide, Next and Preview. Four in
        // all, with two slides loaded, also shows that only one slide's row is visible.
        ASSERT_EQ(row.size(), 4);
        for (QQuickItem *button : row) {
            const QRectF r = sceneRectOf(button);
            EXPECT_GE(r.left(), 0);
            EXPECT_LE(r.right(), kWidth);
            EXPECT_GE(r.top(), 0);
            EXPECT_LE(r.bottom(), kHeight);
        }
        const qreal watchX = sceneRectOf(row.first()).center().x();
        const qreal lastX = sceneRectOf(row.last()).center().x();
        // In English Watch is left of the last button, so the comparison is false, as mirrored is;
        // in Arabic both are true.
        EXPECT_EQ(watchX > lastX, mirrored) << "Watch stands at the side reading starts from";

        keepWindowPicture(*m_window, QStringLiteral("live_hero_keys_%1_watch.png").arg(language));
        // The key toward the row's end moves the focus on to Guide.
        QTest::keyClick(m_window.get(), mirrored ? Qt::Key_Left : Qt::Key_Right);
        spin(200);
        QQuickItem *next = m_window->activeFocusItem();
        ASSERT_TRUE(next);
        EXPECT_NE(next, focused);
        EXPECT_EQ(next->property("label").toString(), QStringLiteral("Guide"));
        keepWindowPicture(*m_window, QStringLiteral("live_hero_keys_%1_guide.png").arg(language));
    }
}

} // namespace
} // namespace zv::test
