#include "widgets/belt_focus_reveal.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/navigation/navigator.h"
#include "widgets/belt_edge_stop.h"
#include "widgets/dpad_focus.h"
#include "widgets/focus_scene.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(EdgeStop, SwallowsOnlyPressesThatWouldLeaveTheRow)
{
    // A mirrored row starts on the right: its first cell stops Right, its last one Left.
    constexpr Qt::LayoutDirection ltr = Qt::LeftToRight;
    constexpr Qt::LayoutDirection rtl = Qt::RightToLeft;
    const struct
    {
        Qt::LayoutDirection direction;
        bool isFirst;
        bool isLast;
        QEvent::Type type;
        int key;
        bool repeat;
        bool swallowed;
    } cases[] = {
        {ltr, true, false, QEvent::KeyPress, Qt::Key_Left, false, true},
        {ltr, true, false, QEvent::KeyPress, Qt::Key_Left, true, true},
        {ltr, true, false, QEvent::KeyPress, Qt::Key_Right, false, false},
        {ltr, false, true, QEvent::KeyPress, Qt::Key_Right, false, true},
        {ltr, false, true, QEvent::KeyPress, Qt::Key_Right, true, true},
        {ltr, false, true, QEvent::KeyPress, Qt::Key_Left, false, false},
        // One cell, the view-all tile alone: both edges.
        {ltr, true, true, QEvent::KeyPress, Qt::Key_Left, false, true},
        {ltr, true, true, QEvent::KeyPress, Qt::Key_Right, false, true},
        {ltr, true, true, QEvent::KeyPress, Qt::Key_Up, false, false},
        {ltr, true, true, QEvent::KeyPress, Qt::Key_Down, false, false},
        {ltr, true, true, QEvent::KeyPress, Qt::Key_Return, false, false},
        {ltr, false, false, QEvent::KeyPress, Qt::Key_Left, false, false},
        {ltr, false, false, QEvent::KeyPress, Qt::Key_Right, false, false},
        {rtl, true, false, QEvent::KeyPress, Qt::Key_Right, false, true},
        {rtl, true, false, QEvent::KeyPress, Qt::Key_Left, false, false},
        {rtl, false, true, QEvent::KeyPress, Qt::Key_Left, true, true},
        {rtl, false, true, QEvent::KeyPress, Qt::Key_Right, false, false},
        {rtl, true, true, QEvent::KeyPress, Qt::Key_Left, false, true},
        {rtl, true, true, QEvent::KeyPress, Qt::Key_Right, false, true},
        {rtl, true, true, QEvent::KeyPress, Qt::Key_Down, false, false},
        {rtl, false, false, QEvent::KeyPress, Qt::Key_Left, false, false},
        {rtl, false, false, QEvent::KeyPress, Qt::Key_Right, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.direction == rtl ? "mirrored " : "") << c.isFirst << c.isLast << " key " << c.key
                                        << " repeat " << c.repeat);
        EdgeStop stop;
        stop.setLayoutDirection(c.direction);
        stop.setIsFirst(c.isFirst);
        stop.setIsLast(c.isLast);
        QKeyEvent event(c.type, c.key, Qt::NoModifier, QString(), c.repeat);
        event.ignore();
        QCoreApplication::sendEvent(&stop, &event);
        EXPECT_EQ(event.isAccepted(), c.swallowed);
    }
}

TEST(EdgeStop, KeyReleasesNeverStop)
{
    EdgeStop stop;
    stop.setIsFirst(true);
    stop.setIsLast(true);
    for (const int key : {Qt::Key_Left, Qt::Key_Right}) {
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
        event.ignore();
        QCoreApplication::sendEvent(&stop, &event);
        EXPECT_FALSE(event.isAccepted()) << key;
    }
}

TEST(BeltFocusReveal, TheRectangleNearestTheRowStartWinsAndUnusableOnesDoNotCount)
{
    using R = std::optional<QRectF>;
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const qreal inf = std::numeric_limits<qreal>::infinity();
    constexpr Qt::LayoutDirection rtl = Qt::RightToLeft;
    const struct
    {
        const char *what;
        QList<R> rects;
        int winner;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    } cases[] = {
        {"smallest left edge, wherever it is in focus order", {R({300, 0, 100, 50}), R({-120, 0, 100, 50}), R({16, 0, 100, 50})}, 1},
        {"a tie goes to the first", {R({16, 0, 100, 50}), R({16, 60, 100, 50})}, 0},
        {"empty width is skipped", {R({-50, 0, 0, 50}), R({16, 0, 100, 50})}, 1},
        {"empty height is skipped", {R({-50, 0, 100, 0}), R({16, 0, 100, 50})}, 1},
        {"a left edge that is no number is skipped", {R({nan, 0, 100, 50}), R({16, 0, 100, 50})}, 1},
        {"an infinite left edge is skipped", {R(QRectF(QPointF(-inf, 0), QPointF(10, 50))), R({16, 0, 100, 50})}, 1},
        {"an item outside any window is skipped", {R(), R({16, 0, 100, 50})}, 1},
        {"none usable", {R(), R({0, 0, 0, 0})}, -1},
        {"none at all", {}, -1},
        // A mirrored row starts on the right.
        {"right to left: greatest right edge", {R({16, 0, 100, 50}), R({700, 0, 100, 50}), R({300, 0, 100, 50})}, 1, rtl},
        {"right to left: a wide one reaching further right wins", {R({650, 0, 100, 50}), R({500, 0, 300, 50})}, 1, rtl},
        {"right to left: a tie goes to the first", {R({600, 0, 100, 50}), R({600, 60, 100, 50})}, 0, rtl},
        {"right to left: an infinite right edge is skipped", {R(QRectF(QPointF(0, 0), QPointF(inf, 50))), R({16, 0, 100, 50})}, 1, rtl},
        {"right to left: empty width is skipped", {R({900, 0, 0, 50}), R({16, 0, 100, 50})}, 1, rtl},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BeltFocusReveal::leadingIndex(c.rects, c.direction), c.winner) << c.what;
}

TEST(BeltFocusReveal, LeadingFocusableFallsBackToTheFirstTarget)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    QQuickItem *row = scene.item({0, 0, 800, 200}, nullptr, false, false);
    EXPECT_EQ(BeltFocusReveal::leadingFocusable(row, Qt::LeftToRight), nullptr);
    EXPECT_EQ(BeltFocusReveal::firstFocusable(row), nullptr);

    QQuickItem *zeroWide = scene.target({200, 0, 0, 100}, row);
    QQuickItem *zeroHigh = scene.target({100, 0, 100, 0}, row);
    EXPECT_EQ(BeltFocusReveal::leadingFocusable(row, Qt::LeftToRight), zeroWide) << "nothing has a usable rectangle: the first";

    QQuickItem *right = scene.target({400, 0, 100, 100}, row);
    QQuickItem *left = scene.target({-150, 0, 100, 100}, row); // scrolled out, but still made
    EXPECT_EQ(BeltFocusReveal::leadingFocusable(row, Qt::LeftToRight), left);
    EXPECT_EQ(BeltFocusReveal::firstFocusable(row), zeroWide);
    Q_UNUSED(zeroHigh);
    Q_UNUSED(right);
}

// A root navigator with the rail on its first page; routes are pushed and popped without a view.
class BeltPopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.isActive());
        nav.setRoot(true);
        home = nav.push(QVariant(), {});
        page = scene.item({0, 0, 800, 600}, nullptr, false, true);
        home->setItem(page);
        reveal = new BeltFocusReveal;
        reveal->setClock(clock);
        reveal->setParentItem(page);
        ASSERT_EQ(reveal->route(), home);
    }
    void TearDown() override { delete reveal.data(); }

    void popAbove()
    {
        nav.push(QVariant(), {});
        ASSERT_TRUE(nav.pop());
    }

    FocusScene scene;
    FakeClock clock;
    Navigator nav;
    NavRoute *home = nullptr;
    QQuickItem *page = nullptr;
    QPointer<BeltFocusReveal> reveal;
};

TEST_F(BeltPopTest, APopAboveThePageMarksTheRailFor700Ms)
{
    EXPECT_FALSE(reveal->cameBackFromRoute());
    nav.push(QVariant(), {});
    EXPECT_FALSE(reveal->cameBackFromRoute()) << "a push is no return";
    ASSERT_TRUE(nav.pop());
    EXPECT_TRUE(reveal->cameBackFromRoute());
    clock.advanceMs(699);
    EXPECT_TRUE(reveal->cameBackFromRoute());
    clock.advanceMs(1);
    EXPECT_FALSE(reveal->cameBackFromRoute());
}

TEST_F(BeltPopTest, ASecondPopStartsThe700MsAgain)
{
    popAbove();
    clock.advanceMs(500);
    popAbove();
    clock.advanceMs(500);
    EXPECT_TRUE(reveal->cameBackFromRoute());
    clock.advanceMs(200);
    EXPECT_FALSE(reveal->cameBackFromRoute());
}

TEST_F(BeltPopTest, PopsOfAnotherNavigatorAreNotHeard)
{
    Navigator other;
    other.push(QVariant(), {});
    other.push(QVariant(), {});
    ASSERT_TRUE(other.pop());
    EXPECT_FALSE(reveal->cameBackFromRoute());
}

TEST_F(BeltPopTest, ARailTakenDownWithinThe700MsIsLeftAlone)
{
    popAbove();
    // Taken out of the window: the clearing finds it unmounted and writes nothing.
    reveal->setParentItem(nullptr);
    clock.advanceMs(700);
    EXPECT_TRUE(reveal->cameBackFromRoute());

    delete reveal.data();
    popAbove();
    EXPECT_EQ(appRouteObserver().subscriberCount(home), 0);
    clock.advanceMs(700);
}

// A rail of 60 cards and its view-all tile, 800 px wide (about four cards in view), scrolled as
// a held key scrolls it: a step a card wide to the end and back, left to right and mirrored.
class BeltReuseTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        prepareEngine(m_engine);
        QQmlComponent component(&m_engine);
        component.setData(R"(
import QtQuick
import ZelvoView

Item {
    id: host
    property bool mirrored: false
    property int made: 0
    property alias belt: belt
    property alias outside: outside
    width: 800
    height: 400
    LayoutMirroring.enabled: mirrored
    LayoutMirroring.childrenInherit: true

    Belt {
        id: belt
        width: 800
        title: "Rail"
        itemCount: 60
        itemHeight: 100
        onViewAll: {}
        itemBuilder: Component {
            ZelvoFocusable {
                required property int index
                objectName: "card" + index
                width: 200
                height: 100
                onTap: {}
                Component.onCompleted: host.made++
            }
        }
    }
    ZelvoFocusable { id: outside; y: 300; width: 100; height: 40; onTap: {} }
}
)",
                          QUrl(QStringLiteral("qrc:/belt_reuse_test.qml")));
        m_root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties({{QStringLiteral("mirrored"), GetParam()}})));
        ASSERT_TRUE(m_root) << component.errorString().toStdString();
        m_root->setParentItem(m_window.contentItem());
        m_window.resize(800, 400);
        m_window.show();
        m_window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        auto *belt = qvariant_cast<QQuickItem *>(m_root->property("belt"));
        m_list = belt->findChild<QQuickItem *>(QStringLiteral("beltList"));
        ASSERT_TRUE(m_list);
    }

    QQuickItem *slot(int index) const
    {
        QQuickItem *slot = nullptr;
        QMetaObject::invokeMethod(m_list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, slot), Q_ARG(int, index));
        return slot;
    }
    // What a cell holds: its card or tile (a cell is the slot, its edge stop, then the content).
    static QList<QQuickItem *> contents(QQuickItem *slot)
    {
        auto *stop = slot->findChild<EdgeStop *>();
        return stop ? stop->childItems() : QList<QQuickItem *>();
    }
    // Every built cell holds exactly its own card, or the tile for the last one.
    void expectCellsOfTheirIndex()
    {
        for (int i = 0; i <= 60; ++i) {
            QQuickItem *cell = slot(i);
            if (!cell)
                continue;
            SCOPED_TRACE(testing::Message() << "cell " << i);
            const QList<QQuickItem *> held = contents(cell);
            ASSERT_EQ(held.size(), 1);
            if (i == 60) {
                EXPECT_EQ(held[0]->objectName(), QStringLiteral("viewAllTile"));
            } else {
                EXPECT_EQ(held[0]->objectName(), QStringLiteral("card%1").arg(i));
                EXPECT_EQ(held[0]->property("index").toInt(), i);
            }
            auto *stop = cell->findChild<EdgeStop *>();
            EXPECT_EQ(stop->isFirst(), i == 0);
            EXPECT_EQ(stop->isLast(), i == 60);
        }
        // The cells set aside for reuse hold no focus target: the rail's entry and the
        // directional search see only the cards the row has built (the list's current one,
        // kept out of view, among them).
        auto *current = qvariant_cast<QQuickItem *>(m_list->property("currentItem"));
        for (QQuickItem *target : focusTargetsBelow(m_list)) {
            const int i = target->property("index").toInt();
            const bool built = target->objectName() == QStringLiteral("viewAllTile") || (slot(i) && slot(i)->isAncestorOf(target))
                               || (current && current->isAncestorOf(target));
            EXPECT_TRUE(built) << target->objectName().toStdString() << " is not in its cell";
        }
    }
    void scrollBy(double dx)
    {
        const double start = m_list->property("originX").toDouble() - m_list->property("leftMargin").toDouble();
        const double end = m_list->property("originX").toDouble() + m_list->property("contentWidth").toDouble()
                           + m_list->property("rightMargin").toDouble() - m_list->width();
        m_list->setProperty("contentX", std::clamp(m_list->property("contentX").toDouble() + dx, start, end));
    }
    // The row's forward direction on screen: mirrored, the cards after the first lie to the left.
    double forward() const { return GetParam() ? -212 : 212; }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
    QQuickItem *m_list = nullptr;
};

// Cells that scroll out are handed the index coming in: each shows that index's card, the last
// cell the view-all tile and never a card, and only the first screen's cards are ever made.
TEST_P(BeltReuseTest, ReusedCellsShowTheirIndexsCardAndTheTileOnlyAtTheEnd)
{
    ASSERT_TRUE(slot(0));
    const int firstScreen = m_root->property("made").toInt();
    for (int pass = 0; pass < 2; ++pass) {
        const double dx = pass == 0 ? forward() : -forward();
        for (int step = 0; step < 62; ++step) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << " step " << step);
            scrollBy(dx);
            expectCellsOfTheirIndex();
        }
    }
    EXPECT_TRUE(slot(0)) << "back at the start";
    EXPECT_LE(m_root->property("made").toInt(), firstScreen + 4) << "the cards were made anew instead of reused";
}

// A card scrolled out with the focus lets it go as a destroyed one would, rather than take it to
// the index its cell is handed next; the card that comes back in its place has none.
TEST_P(BeltReuseTest, AFocusedCardScrolledOutLetsTheFocusGo)
{
    ASSERT_TRUE(slot(1));
    QQuickItem *card = contents(slot(1)).value(0);
    ASSERT_TRUE(moveFocus(card));
    for (int step = 0; step < 20; ++step)
        scrollBy(forward());
    ASSERT_FALSE(slot(1));
    QQuickItem *focused = m_window.activeFocusItem();
    EXPECT_FALSE(focused && focused->objectName().startsWith(QStringLiteral("card"))) << "the focus went along to "
                                                                                      << focused->objectName().toStdString();
    for (int step = 0; step < 20; ++step)
        scrollBy(-forward());
    ASSERT_TRUE(slot(1));
    for (int i = 0; i < 8; ++i)
        if (QQuickItem *cell = slot(i))
            EXPECT_FALSE(contents(cell).value(0)->hasActiveFocus()) << "card " << i;

    // The focus left the rail, its card staying the rail's choice for its return; scrolled out,
    // that card is no choice for whatever index it is handed.
    ASSERT_TRUE(moveFocus(contents(slot(2)).value(0)));
    ASSERT_TRUE(moveFocus(qvariant_cast<QQuickItem *>(m_root->property("outside"))));
    for (int step = 0; step < 20; ++step)
        scrollBy(forward());
    m_list->forceActiveFocus();
    focused = m_window.activeFocusItem();
    EXPECT_FALSE(focused && focused->objectName().startsWith(QStringLiteral("card"))) << "the focus came back to "
                                                                                      << focused->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothDirections, BeltReuseTest, ::testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Mirrored" : "LeftToRight"; });

} // namespace
} // namespace zv::test
