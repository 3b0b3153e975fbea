#include "player/web/youtube_value_builder.h"

#include "core/app_library.h"

#include "support/fake_youtube_player_controller.h"
#include "support/run_task.h"

#include <QMouseEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {
namespace {

// Stands for the page's view: it counts the presses that reach it.
class PressCountingItem : public QQuickItem
{
public:
    PressCountingItem() { setAcceptedMouseButtons(Qt::AllButtons); }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

TEST(YoutubeValueBuilderTest, RebuildsOnlyWhenItsRuleHoldsAndFollowsANewControllerWithoutRebuilding)
{
    FakeYoutubePlayerController first;
    FakeYoutubePlayerController second;
    YoutubeValueBuilder builder;
    builder.setController(&first);
    builder.classBegin();
    builder.componentComplete();
    EXPECT_EQ(builder.rebuilds(), 1);
    EXPECT_TRUE(builder.notStarted());

    struct Step
    {
        const char *name;
        YoutubePlayerValue::Changes changes;
        bool rebuilds;
        bool notStarted;
    };
    const QList<Step> steps = {
        {"unStarted", {.playerState = PlayerState::unStarted}, true, true},
        {"a rate", {.playbackRate = 2.0}, false, true},
        {"a quality", {.playbackQuality = QStringLiteral("hd720")}, false, true},
        {"playing", {.playerState = PlayerState::playing}, true, false},
        {"an error alone", {.error = YoutubeError::videoNotFound}, false, false},
        {"paused", {.playerState = PlayerState::paused}, true, false},
        {"unknown again", {.playerState = PlayerState::unknown}, true, true},
    };
    for (const Step &step : steps) {
        const int before = builder.rebuilds();
        first.publish(first.value().copyWith(step.changes));
        EXPECT_EQ(builder.rebuilds() - before, step.rebuilds ? 1 : 0) << step.name;
        EXPECT_EQ(builder.notStarted(), step.notStarted) << step.name;
        EXPECT_EQ(builder.built().playerState, first.value().playerState) << step.name;
    }

    // Off screen a value only becomes the previous one: back on screen, the same state is no change.
    builder.setActive(false);
    first.reportState(PlayerState::playing);
    EXPECT_TRUE(builder.notStarted());
    builder.setActive(true);
    first.publish(first.value().copyWith({.playbackRate = 1.0}));
    EXPECT_TRUE(builder.notStarted()) << "playing was already the previous state";

    const int before = builder.rebuilds();
    second.reportState(PlayerState::buffering);
    builder.setController(&second);
    EXPECT_EQ(builder.rebuilds(), before) << "a new controller is no rebuild";
    first.reportState(PlayerState::ended);
    second.reportState(PlayerState::buffering);
    EXPECT_EQ(builder.rebuilds(), before) << "the old one is not heard and buffering was the previous state";
    second.reportState(PlayerState::playing);
    EXPECT_EQ(builder.rebuilds(), before + 1);
    builder.setRebuildWhen(YoutubeValueBuilder::RebuildWhen::Always);
    second.publish(second.value());
    EXPECT_EQ(builder.rebuilds(), before + 2);
}

class YoutubePlayerViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(*m_engine);
        m_window.resize(160, 160);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_controller.setWebView(&m_page);
    }
    void TearDown() override
    {
        m_scene.reset();
        m_engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void show(double ratio)
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport ZelvoView\n"
                          "Item {\n"
                          "    id: scene\n"
                          "    property YoutubePlayerController player\n"
                          "    property real ratio\n"
                          "    property bool shown: true\n"
                          "    Loader {\n"
                          "        anchors.fill: parent\n"
                          "        active: scene.shown\n"
                          "        sourceComponent: YoutubePlayer { controller: scene.player; aspectRatio: scene.ratio }\n"
                          "    }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/youtube_player_view_test.qml")));
        m_scene.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("player"), QVariant::fromValue<QObject *>(&m_controller)}, {QStringLiteral("ratio"), ratio}})));
        ASSERT_TRUE(m_scene) << qPrintable(component.errorString());
        m_scene->setParentItem(m_window.contentItem());
        m_scene->setSize(m_window.size());
    }
    QQuickItem *named(const char *name) const { return m_scene->findChild<QQuickItem *>(QLatin1String(name)); }
    void clickMiddle()
    {
        QTest::mouseClick(&m_window, Qt::LeftButton, {}, QPoint(80, 80));
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QQmlEngine> m_engine;
    QQuickWindow m_window;
    PressCountingItem m_page;
    FakeYoutubePlayerController m_controller;
    std::unique_ptr<QQuickItem> m_scene;
};

TEST_F(YoutubePlayerViewTest, TheCoverBlocksClicksUntilThePlayerStartsAndTheWebViewIsOnlyBorrowed)
{
    show(16.0 / 9.0);
    QQuickItem *box = named("youtubePlayerBox");
    QQuickItem *cover = named("youtubeLoadingCover");
    ASSERT_TRUE(box && cover);
    EXPECT_EQ(box->width(), 160);
    EXPECT_EQ(box->height(), 90);
    EXPECT_EQ(m_controller.calls().inits, 1);
    ASSERT_TRUE(m_page.parentItem());
    EXPECT_TRUE(box->isAncestorOf(&m_page));
    EXPECT_EQ(m_page.width(), 160);
    EXPECT_FALSE(m_page.activeFocusOnTab());

    EXPECT_TRUE(cover->property("shown").toBool());
    clickMiddle();
    EXPECT_EQ(m_page.presses, 0) << "unknown: the cover takes the click";
    m_controller.reportState(PlayerState::unStarted);
    clickMiddle();
    EXPECT_EQ(m_page.presses, 0) << "unStarted: still covered";
    m_controller.reportState(PlayerState::playing);
    EXPECT_FALSE(cover->property("shown").toBool());
    clickMiddle();
    EXPECT_EQ(m_page.presses, 1) << "playing: the click reaches the page";
    for (const PlayerState state : {PlayerState::buffering, PlayerState::paused, PlayerState::ended}) {
        m_controller.reportState(state);
        EXPECT_FALSE(cover->property("shown").toBool()) << qPrintable(playerStateName(state));
    }

    // Hidden and shown again: the controller is not started twice.
    m_scene->setVisible(false);
    m_scene->setVisible(true);
    EXPECT_EQ(m_controller.calls().inits, 1);

    m_scene->setProperty("shown", false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_page.parentItem(), nullptr) << "given back, not destroyed";
    EXPECT_EQ(m_controller.calls().closes, 0) << "the view never closes its controller";
}

TEST_F(YoutubePlayerViewTest, AShortsRatioGivesABoxNineWideForSixteenHigh)
{
    show(0.5625);
    QQuickItem *box = named("youtubePlayerBox");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->height(), 160);
    EXPECT_EQ(box->width(), 90);
}

} // namespace
} // namespace zv::test
