/*
 * Drives a real RestartWidget in a small QML view and checks that a restart pops the navigator,
 * drops the content subtree, disposes the engine's container and starts again on a fresh one. The
 * helpers look up the container, content item and gate anew on each call, since a restart replaces
 * all three. Part of the restart is deferred, so the first test checks what holds right after the
 * call and then waits for the restarted signal. The second test covers callers outside the widget,
 * for which nothing may change.
 */
#include "features/restart/restart_widget.h"

#include "../../state/app_scope_fixture.h"

#include "core/app_library.h"
#include "core/reactive/qml_container_link.h"
#include "core/shell/desktop_exit.h"
#include "features/root/root_gate.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>

namespace zv::test {
namespace {

using Phase = RootGateController::Phase;

// The view offers starting points on both sides of the widget: leafItem sits two levels deep in
// the content, outsideItem is a sibling of the widget. The navigator is a plain object that only
// counts its popToFirst calls.
constexpr char kView[] = R"(
import QtQuick
import ZelvoView

Item {
    width: 200; height: 200
    property alias widget: restart
    property alias navigator: nav
    property alias outside: outsideItem

    QtObject {
        id: nav
        property int pops: 0
        function popToFirst() { pops += 1 }
    }
    Item { id: outsideItem }
    RestartWidget {
        id: restart
        anchors.fill: parent
        navigator: nav
        content: Component {
            Item {
                property alias gate: gate
                property alias leaf: leafItem
                RootGateController { id: gate }
                Item { Item { id: leafItem } }
            }
        }
    }
}
)";

class RestartWidgetTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        prepareEngine(m_engine);
        // release() gives up the unique_ptr because the engine becomes the owner through
        // setParent; keeping both would delete the container twice. The link is made before the
        // component is created, so the view's objects find the container in place from the start.
        m_engineContainer = makeContainer().release();
        m_engineContainer->setParent(&m_engine);
        QmlContainerLink::attach(m_engine, m_engineContainer);
        QQmlComponent component(&m_engine);
        component.setData(kView, QUrl(QStringLiteral("qrc:/restart_widget_test.qml")));
        m_root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(m_root) << component.errorString().toStdString();
        m_widget = m_root->property("widget").value<RestartWidget *>();
        ASSERT_TRUE(m_widget);
    }
    void TearDown() override
    {
        // The items go before the base fixture tears down its state; the engine is a member and
        // lives until the fixture itself is destroyed.
        m_root.reset();
        AppScopeTest::TearDown();
    }

    ProviderContainer *engineContainer() { return QmlContainerLink::of(m_engine).container(); }
    RootGateController *gate() { return m_widget->contentItem()->property("gate").value<RootGateController *>(); }
    int pops() { return m_root->property("navigator").value<QObject *>()->property("pops").toInt(); }
    // The content item is checked first because it can be missing while a restart is under way,
    // and gate() dereferences it without a check.
    bool reaches(Phase phase)
    {
        return waitUntil([&] { return m_widget->contentItem() && gate()->phase() == phase; }, std::chrono::seconds(15));
    }

    QQmlEngine m_engine;
    ProviderContainer *m_engineContainer = nullptr;
    std::unique_ptr<QQuickItem> m_root;
    RestartWidget *m_widget = nullptr;
};

TEST_F(RestartWidgetTest, RestartThrowsAwayViewsAndStateAndRunsStartUpAgain)
{
    ASSERT_TRUE(reaches(Phase::Onboarding));
    // A QPointer turns null when its object is deleted, which is how the end of the test sees that
    // the old container is really gone.
    QPointer<ProviderContainer> oldContainer = engineContainer();
    const std::size_t oldOverrides = oldContainer->overrides().size();
    const auto oldDb = oldContainer->read(appDatabaseProvider);
    // State of the old run that a fresh container must not carry over.
    oldContainer->set(demoModeProvider, true);
    ASSERT_TRUE(reaches(Phase::Shell));

    QPointer<QQuickItem> oldSubtree = m_widget->contentItem();
    QQuickItem *leaf = oldSubtree->property("leaf").value<QQuickItem *>();
    bool subtreeGoneAtDispose = false;
    bool dbStepAtDispose = false;
    // Both flags are taken at the moment of disposal. Looking after the restart would prove
    // nothing about the order: the subtree is gone by then anyway, and the database step may
    // already belong to the new container.
    QObject::connect(oldContainer, &ProviderContainer::aboutToDispose, [&] {
        subtreeGoneAtDispose = oldSubtree.isNull();
        dbStepAtDispose = DesktopExit::sequence().hasDatabase();
    });
    QSignalSpy restarted(m_widget, &RestartWidget::restarted);

    ASSERT_TRUE(RestartWidget::restart(leaf));
    // The navigator is popped at once; the subtree goes only after the caller has returned.
    EXPECT_EQ(pops(), 1);
    EXPECT_FALSE(oldSubtree.isNull());
    EXPECT_TRUE(m_widget->restarting());
    // A second request while one runs joins it.
    EXPECT_TRUE(RestartWidget::restart(leaf));
    EXPECT_EQ(pops(), 1);

    ASSERT_TRUE(waitUntil([&] { return restarted.count() == 1; }, std::chrono::seconds(15)));
    EXPECT_TRUE(subtreeGoneAtDispose);
    EXPECT_TRUE(dbStepAtDispose);
    EXPECT_TRUE(oldDb->isClosed());
    // The key starts at 0 and goes up with a restart, so 1 also shows that the two requests above
    // led to a single one.
    EXPECT_EQ(m_widget->key(), 1);
    EXPECT_FALSE(m_widget->restarting());

    ProviderContainer *fresh = engineContainer();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, oldContainer.data());
    EXPECT_FALSE(fresh->isDisposed());
    // Same overrides: the same database file, keychain and preferences.
    EXPECT_EQ(fresh->overrides().size(), oldOverrides);
    ASSERT_TRUE(m_widget->contentItem());
    EXPECT_NE(m_widget->contentItem(), oldSubtree.data());

    // The new root gate runs the start-up work again, over the new database, without demo mode.
    EXPECT_TRUE(reaches(Phase::Onboarding));
    EXPECT_TRUE(fresh->contains(startupProvider));
    const auto newDb = fresh->read(appDatabaseProvider);
    EXPECT_NE(newDb, oldDb);
    EXPECT_FALSE(newDb->isClosed());
    EXPECT_TRUE(DesktopExit::sequence().hasDatabase());
    EXPECT_FALSE(fresh->read(demoModeProvider));
    // The old container was the engine's child and is deleted.
    EXPECT_TRUE(waitUntil([&] { return oldContainer.isNull(); }));

    // Disposing the new container clears the quit sequence's database step: it was the new one's.
    fresh->dispose();
    EXPECT_FALSE(DesktopExit::sequence().hasDatabase());
}

TEST_F(RestartWidgetTest, RestartFromOutsideTheWidgetDoesNothing)
{
    ASSERT_TRUE(reaches(Phase::Onboarding));
    ProviderContainer *before = engineContainer();
    QPointer<QQuickItem> subtree = m_widget->contentItem();
    // Four callers are tried: a sibling of the widget, the widget's own parent, an object that is
    // no item and has no parent, and null.
    QObject free;
    for (QObject *from : {static_cast<QObject *>(m_root->property("outside").value<QQuickItem *>()),
                          static_cast<QObject *>(m_root.get()), &free, static_cast<QObject *>(nullptr)})
        EXPECT_FALSE(RestartWidget::restart(from));
    // A restart does its work after the caller has returned, so the event loop must run for a
    // while before "nothing changed" means anything.
    spin(50);
    EXPECT_EQ(pops(), 0);
    EXPECT_EQ(engineContainer(), before);
    EXPECT_FALSE(before->isDisposed());
    EXPECT_EQ(m_widget->contentItem(), subtree.data());
    EXPECT_EQ(m_widget->key(), 0);
}

} // namespace
} // namespace zv::test
