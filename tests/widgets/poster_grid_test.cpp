/*
 * Checks the poster grid from its arithmetic up to a live view. The first tests work out tile
 * width, columns and poster size, then the nodes that keep an identity for each index while the
 * item count changes. Key handling follows on a small scene with hand-placed targets, where the
 * state moves the focus between attached posters and asks the view for those not yet built. The
 * last fixture loads a QML grid of 400 cards and scrolls it, so that cells are reused while
 * address, selection and focus must stay with their index.
 */
#include "widgets/poster_grid.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/reactive/qml_container_link.h"
#include "state/app_scope_fixture.h"
#include "support/artwork_scope.h"
#include "support/image_host.h"
#include "support/run_task.h"
#include "widgets/artwork_controller.h"
#include "widgets/focus_scene.h"
#include "widgets/poster_card.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace zv::test {
namespace {

// Unbounded and undefined sizes go through the same functions as ordinary ones, and these two
// stand for them in the tables.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The rule is (height - 40) * 0.554, held between 120 and 200. A height of 300 gives 260 * 0.554 =
// 144.04, and 402 gives 200.548, which is cut to 200. Zero, negative, infinite and NaN heights
// skip the rule and give 200.
TEST(CatalogTileWidth, FollowsTheHeightWithinItsClamps)
{
    const struct
    {
        double height;
        double width;
    } cases[] = {
        {kInf, 200},
        {-kInf, 200},
        {kNaN, 200},
        {0, 200},
        {-5, 200},
        {std::numeric_limits<double>::denorm_min(), 120}, // above 0 already follows the rule
        {40, 120},
        {100, 120},
        {120 / 0.554 + 40, 120},
        {300, 144.04},
        {400, 199.44},
        {401, 360 * 0.554 + 0.554},
        {402, 200},
        {1e9, 200},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(catalogTileWidth(c.height), c.width, 1e-9) << c.height;
}

// Columns are the width less both paddings, divided by tile plus gap and rounded up. At 400 x 200
// that is 368 / 136, or 3 columns, and the posters share what the two gaps leave: (368 - 32) / 3 =
// 112. A width that is too small or not finite still gives one column, with posters of width 0.
TEST(PosterGridLayout, ColumnsRoundUpAndShareTheWidth)
{
    const struct
    {
        double width;
        double height;
        int columns;
        double posterWidth;
    } cases[] = {
        {400, 200, 3, 112},                   // tile 120: ceiling(368 / 136)
        {400, 300, 3, 112},                   // tile 144.04: ceiling(368 / 160.04)
        {464, kInf, 2, 208},                  // tile 200: exactly two tiles and their gap
        {465, kInf, 3, (465 - 32 - 32) / 3.0}, // a pixel more starts a third column
        {200, kInf, 1, 168},
        {20, 300, 1, 0},                      // narrower than the padding
        {kNaN, 300, 1, 0},
        {kInf, 300, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // With spacing and padding both 16, the usable width is 32 less than the given one.
        const PosterGridLayout layout = PosterGridLayout::compute(c.width, c.height, 16, 16);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_NEAR(layout.posterWidth, c.posterWidth, 1e-9);
        // The height follows from the shared-out poster width, not from the tile width: 112 /
        // 0.554 is about 202.2.
        EXPECT_NEAR(layout.posterHeight, c.posterWidth / 0.554, 1e-9);
    }
}

TEST(PosterGridLayout, TheStateFollowsItsSpace)
{
    // A new state already has 16 for spacing and padding, which is why 400 x 200 gives 112 here as
    // it does in the table above.
    PosterGridState state;
    EXPECT_EQ(state.columns(), 1) << "before any layout";
    QSignalSpy changed(&state, &PosterGridState::geometryChanged);
    // The height alone changes the geometry too, so each of the four setters in this test accounts
    // for one signal.
    state.setAvailableHeight(200);
    state.setAvailableWidth(400);
    EXPECT_EQ(state.columns(), 3);
    EXPECT_DOUBLE_EQ(state.tileWidth(), 120);
    EXPECT_DOUBLE_EQ(state.posterWidth(), 112);
    // Without gaps and padding 400 / 120 rounds up to 4 columns, and 400 / 4 leaves 100 for each
    // poster.
    state.setGridSpacing(0);
    state.setPadding(0);
    EXPECT_EQ(state.columns(), 4) << "ceiling(400 / 120)";
    EXPECT_DOUBLE_EQ(state.posterWidth(), 100);
    EXPECT_EQ(changed.count(), 4);
}

// The half-open range from up to but not including to. An index without a node would give 0.
std::vector<std::uint64_t> idsOf(const PosterGridState &state, int from, int to)
{
    std::vector<std::uint64_t> ids;
    for (int i = from; i < to; ++i)
        ids.push_back(state.nodeId(i));
    return ids;
}

// Node ids show whether an index kept its node or got a new one, which names cannot, since a name
// depends on the index alone. The count goes 10, 12, 8, 10, 10 and finally below zero.
TEST(PosterGridNodes, KeptWhileBelowTheCountNewAboveItDroppedWhenBeyond)
{
    PosterGridState state;
    QSignalSpy inserted(&state, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&state, &QAbstractItemModel::rowsRemoved);
    state.setItemCount(10);
    ASSERT_EQ(state.rowCount(), 10);
    const std::vector<std::uint64_t> first = idsOf(state, 0, 10);
    EXPECT_EQ(std::set<std::uint64_t>(first.begin(), first.end()).size(), 10u) << "one node each";
    // Plain items stand in for posters, as attaching only needs a pointer to compare later.
    QQuickItem nine;
    QQuickItem three;
    state.attach(9, &nine);
    state.attach(3, &three);

    // Growing must leave the first ten nodes and their attached posters alone and add just the two
    // new ones.
    state.setItemCount(12);
    EXPECT_EQ(idsOf(state, 0, 10), first);
    EXPECT_EQ(state.nodeName(10), "poster10");
    EXPECT_EQ(state.nodeName(11), "poster11");
    const std::uint64_t ten = state.nodeId(10);
    const std::uint64_t eleven = state.nodeId(11);
    EXPECT_NE(ten, 0u);
    EXPECT_NE(ten, eleven);
    EXPECT_EQ(std::count(first.begin(), first.end(), ten), 0);
    EXPECT_EQ(state.attachedItem(9), &nine);
    ASSERT_EQ(inserted.count(), 2);
    // The second signal; its arguments are parent, first row and last row. Rows are announced as
    // one range, so going from 10 to 12 gives 10 to 11 in a single signal.
    EXPECT_EQ(inserted[1][1].toInt(), 10);
    EXPECT_EQ(inserted[1][2].toInt(), 11);

    // Shrinking from 12 to 8 takes rows 8 to 11 away in one signal. Nodes 0 to 7 keep their ids.
    state.setItemCount(8);
    EXPECT_EQ(state.rowCount(), 8);
    EXPECT_EQ(idsOf(state, 0, 8), std::vector<std::uint64_t>(first.begin(), first.begin() + 8));
    // Beyond the count the name is empty and the id is 0, a value no real node has.
    EXPECT_EQ(state.nodeName(8), "");
    EXPECT_EQ(state.nodeId(9), 0u);
    EXPECT_EQ(state.attachedItem(9), nullptr) << "the dropped node lets go of its poster";
    EXPECT_EQ(state.attachedItem(3), &three);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 8);
    EXPECT_EQ(removed[0][2].toInt(), 11);

    // The names at 8 and 9 come back, but the ids are new, so anything still holding an old id
    // cannot mistake the new node for the dropped one.
    state.setItemCount(10);
    EXPECT_EQ(state.nodeName(9), "poster9");
    EXPECT_NE(state.nodeId(8), first[8]) << "a node that was dropped does not come back";
    EXPECT_NE(state.nodeId(9), first[9]);
    EXPECT_NE(state.nodeId(9), state.nodeId(8));
    EXPECT_EQ(state.attachedItem(9), nullptr);

    // Setting the same count again sends no model signal, so a view is not made to rebuild
    // anything.
    state.setItemCount(10);
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(removed.count(), 1);
    // A negative count is treated as 0 and drops all nodes together with their posters.
    state.setItemCount(-4);
    EXPECT_EQ(state.rowCount(), 0);
    EXPECT_EQ(state.attachedItem(3), nullptr);
}

// The node name is the model's data for a view, under a role QML reads as nodeName. Other roles
// give an invalid value, and a negative index gives an empty name.
TEST(PosterGridNodes, ModelRowsNameTheirNodes)
{
    PosterGridState state;
    state.setItemCount(3);
    const QHash<int, QByteArray> roles = state.roleNames();
    ASSERT_TRUE(roles.contains(PosterGridState::NodeNameRole));
    EXPECT_EQ(roles[PosterGridState::NodeNameRole], "nodeName");
    EXPECT_EQ(state.data(state.index(2), PosterGridState::NodeNameRole).toString(), "poster2");
    EXPECT_FALSE(state.data(state.index(2), Qt::DisplayRole).isValid());
    EXPECT_EQ(state.nodeName(-1), "");
}

// Attaching replaces the poster held for an index, while detaching works only for the one
// currently held. The order matters when a new view attaches before the old one has let go.
TEST(PosterGridNodes, OnlyTheHolderDetachesAndOnlyNodesAttach)
{
    PosterGridState state;
    state.setItemCount(4);
    QQuickItem poster;
    QQuickItem stale;
    // With four items the last node is 3, so this attach is ignored.
    state.attach(4, &poster);
    EXPECT_EQ(state.attachedItem(4), nullptr) << "no node 4";
    state.attach(2, &stale);
    state.attach(2, &poster);
    state.detach(2, &stale);
    EXPECT_EQ(state.attachedItem(2), &poster) << "a released view's late detach leaves the new poster";
    state.detach(2, &poster);
    EXPECT_EQ(state.attachedItem(2), nullptr);
    {
        // Destroyed without a detach. The state must then answer null and not a dangling pointer.
        QQuickItem gone;
        state.attach(1, &gone);
    }
    EXPECT_EQ(state.attachedItem(1), nullptr);
}

// Five posters in three columns make rows 0 1 2 and 3 4. Only the first row is attached here, so a
// test that needs the second row attaches it or has it asked for.
class PosterGridKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.isActive());
        // 200 x 400 with the default gaps works out to three columns, which the key tests count on
        // for moving up and down.
        state.setAvailableHeight(200);
        state.setAvailableWidth(400); // three columns
        state.setItemCount(5);
        for (int i = 0; i < 3; ++i)
            state.attach(i, scene.target({10.0 + 130 * i, 10, 112, 100}));
    }
    FocusScene scene;
    PosterGridState state;
};

// Up from the first row has no poster above it, so the state asks the handler, and the handler's
// answer decides whether the key was used. A handler that throws counts as one that did nothing.
TEST_F(PosterGridKeysTest, ABrokenUpHandlerPassesTheKeyOn)
{
    QJSEngine engine;
    state.setUpHandler(engine.evaluate(QStringLiteral("(function () { throw new Error('no chips') })")));
    state.attachedItem(1)->forceActiveFocus();
    EXPECT_FALSE(state.handleKey(Qt::Key_Up));
    EXPECT_EQ(scene.focused(), state.attachedItem(1));
    state.setUpHandler(engine.evaluate(QStringLiteral("(function () { return true })")));
    EXPECT_TRUE(state.handleKey(Qt::Key_Up));
    // An undefined value takes the handler away. It also leaves the state without a function from
    // the local engine, which ends before the state does.
    state.setUpHandler(QJSValue());
    EXPECT_FALSE(state.handleKey(Qt::Key_Up)) << "no handler: nothing moved";
}

// Down from 1 leads to 1 + 3 = 4, which has a node but no poster yet. The state asks for it and,
// if it is attached by the time the signal returns, moves the focus there.
TEST_F(PosterGridKeysTest, AnUnbuiltTargetIsRequestedFromTheView)
{
    QSignalSpy reveal(&state, &PosterGridState::revealRequested);
    QQuickItem *four = scene.target({140, 140, 112, 100});
    // Sender and receiver live in one thread, so this runs inside the emit and the poster is there
    // when handleKey goes on. It answers for index 4 only, so the later request for 3 stays unmet.
    QObject::connect(&state, &PosterGridState::revealRequested, &state, [&](int index) {
        if (index == 4)
            state.attach(index, four);
    });
    state.attachedItem(1)->forceActiveFocus();
    EXPECT_TRUE(state.handleKey(Qt::Key_Down));
    ASSERT_EQ(reveal.count(), 1);
    EXPECT_EQ(reveal[0][0].toInt(), 4);
    EXPECT_EQ(scene.focused(), four);
    EXPECT_EQ(state.focusedIndex(), 4);

    // Down from 0 aims at 3. When that poster does not come, the key is reported as unused and the
    // focus stays where it was.
    state.attachedItem(0)->forceActiveFocus();
    EXPECT_FALSE(state.handleKey(Qt::Key_Down)) << "poster 3 never came: the key goes on";
    EXPECT_EQ(scene.focused(), state.attachedItem(0));
}

// Left and Right go the way they point on screen: a mirrored grid fills its rows from the
// right, so there Right is the previous index. Five posters in rows of three; each case starts
// on `from` and expects the focus on `to` (`from` itself when the key is swallowed).
TEST_F(PosterGridKeysTest, SidewaysKeysFollowTheScreenInBothDirections)
{
    // The row ends are the cases to watch: from 2 the focus does not wrap on to 3, nor from 3 back
    // to 2, and 4 is the end of a short row. Mirrored, Left from 1 goes to 2 and Right from 1 goes
    // to 0.
    const struct
    {
        Qt::LayoutDirection direction;
        int key;
        int from;
        int to;
    } cases[] = {
        {Qt::LeftToRight, Qt::Key_Right, 1, 2}, {Qt::LeftToRight, Qt::Key_Left, 1, 0},
        {Qt::LeftToRight, Qt::Key_Right, 2, 2}, {Qt::LeftToRight, Qt::Key_Left, 0, 0},
        {Qt::LeftToRight, Qt::Key_Right, 4, 4}, {Qt::LeftToRight, Qt::Key_Left, 3, 3},
        {Qt::RightToLeft, Qt::Key_Right, 1, 0}, {Qt::RightToLeft, Qt::Key_Left, 1, 2},
        {Qt::RightToLeft, Qt::Key_Right, 0, 0}, {Qt::RightToLeft, Qt::Key_Left, 2, 2},
        {Qt::RightToLeft, Qt::Key_Left, 4, 4},  {Qt::RightToLeft, Qt::Key_Right, 3, 3},
    };
    // The second row is attached as well, so a key that wrongly left its row would find a poster
    // to land on and the case would fail.
    for (int i = 3; i < 5; ++i)
        state.attach(i, scene.target({10.0 + 130 * (i - 3), 140, 112, 100}));
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.direction == Qt::RightToLeft ? "mirrored" : "left to right") << " key " << c.key
                                        << " from " << c.from);
        state.setLayoutDirection(c.direction);
        state.attachedItem(c.from)->forceActiveFocus();
        // True even where the focus stays put, so the key does not travel on to whatever is beside
        // the grid.
        EXPECT_TRUE(state.handleKey(c.key)) << "a sideways key never leaves the grid";
        EXPECT_EQ(state.focusedIndex(), c.to);
    }
}

// A grid of 400 PosterCards made from the module's QML over the app's scope, under a focusable
// item, with posters from the loopback host: four columns of 180 px, about four rows built.
class PosterGridReuseTest : public AppScopeTest
{
protected:
    // The engine is prepared and linked to the scope before the component is made, and the window
    // must be active before any test moves the focus.
    void SetUp() override
    {
        AppScopeTest::SetUp();
        prepareEngine(m_engine);
        QmlContainerLink::attach(m_engine, &c());
        QQmlComponent component(&m_engine);
        // Selection goes by index % 3 while a row holds four, so scrolling by one row changes it
        // for most cells: 0 is selected, 4 is not. A reused card that kept its old selection would
        // be noticed. The base address is a required property and has to be there at creation.
        component.setData(R"(
import QtQuick
import ZelvoView

FocusScope {
    id: host
    required property string base
    property alias grid: grid
    property alias outside: outside
    width: 800
    height: 600

    ZelvoFocusable { id: outside; width: 100; height: 40; onTap: {} }
    PosterGrid {
        id: grid
        y: 60
        width: 800
        height: 540
        itemCount: 400
        spareLimit: 32
        upHandler: () => false
        itemBuilder: Component {
            PosterCard {
                required property int index
                name: "Film " + index
                posterUrl: host.base + index + ".jpg"
                selectionMode: true
                selected: index % 3 === 0
                onTap: {}
            }
        }
    }
}
)",
                          QUrl(QStringLiteral("qrc:/poster_grid_reuse_test.qml")));
        // Only the address for index 0 is asked for. The others are built by putting their own
        // number in its place, so the host has to draw whatever name it is asked for under this
        // path.
        const QString first = m_host.generated({60, 90}, QStringLiteral("0")).toString();
        // Cuts the five characters of "0.jpg" off the end and leaves the common start of all the
        // addresses.
        m_base = first.left(first.size() - int(qstrlen("0.jpg")));
        m_root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties({{QStringLiteral("base"), m_base}})));
        ASSERT_TRUE(m_root) << component.errorString().toStdString();
        m_root->setParentItem(m_window.contentItem());
        m_window.resize(800, 600);
        m_window.show();
        m_window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        // Borrowed pointers into the tree that m_root owns; they are not valid after it is reset.
        m_grid = qvariant_cast<QQuickItem *>(m_root->property("grid"));
        m_view = qvariant_cast<QQuickItem *>(m_grid->property("view"));
        m_state = qvariant_cast<PosterGridState *>(m_grid->property("gridState"));
        ASSERT_TRUE(m_grid && m_view && m_state);
        // 800 less 32 is 768, and 768 / 216 rounds up to 4. The posters are then (768 - 48) / 4 =
        // 180 wide.
        ASSERT_EQ(m_state->columns(), 4);
    }
    void TearDown() override
    {
        // The tree goes while the engine and the scope are still there, and the event loop gets a
        // moment before the scope ends.
        m_root.reset();
        spin(50);
        AppScopeTest::TearDown();
    }

    // Must build the address just as the QML card does, since the tests compare the two as text.
    QString urlOf(int index) const { return m_base + QString::number(index) + QStringLiteral(".jpg"); }
    void showAt(int index)
    {
        // Called by name through the meta-object, as the view is known here only as a QQuickItem.
        // The given index's row goes to the top as far as the content allows.
        QMetaObject::invokeMethod(m_view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0 /* Beginning */));
    }
    // Returns the controller behind the artwork, not the artwork item, or null if the poster has
    // none.
    static QObject *artworkOf(QQuickItem *poster)
    {
        auto *artwork = poster->findChild<QQuickItem *>(QStringLiteral("posterArtwork"));
        return artwork ? qvariant_cast<QObject *>(artwork->property("controller")) : nullptr;
    }
    static bool pictureShown(QQuickItem *poster)
    {
        auto *artwork = poster->findChild<QQuickItem *>(QStringLiteral("posterArtwork"));
        return artwork && artwork->property("pictureShown").toBool();
    }
    // The built posters by index, from the grid's nodes.
    std::map<int, QQuickItem *> built() const
    {
        // Goes through all nodes and keeps those with a poster attached. Called afresh after each
        // scroll, because the posters change index.
        std::map<int, QQuickItem *> out;
        for (int i = 0; i < m_state->itemCount(); ++i)
            if (QQuickItem *poster = m_state->attachedItem(i))
                out.emplace(i, poster);
        return out;
    }
    // Every built poster shows its own index's card, and the one focused is `focused`.
    void expectCardsOfTheirIndex(int focused)
    {
        // No waiting before or in between: a card must be right as soon as it has been handed on.
        // Pass -1 when no poster should have the focus, as no index matches it.
        for (const auto &[i, poster] : built()) {
            SCOPED_TRACE(testing::Message() << "poster " << i);
            EXPECT_EQ(poster->property("index").toInt(), i);
            // The cell around the poster carries the node's name, so a poster in the wrong cell is
            // caught even if its own index is right.
            EXPECT_EQ(poster->parentItem()->objectName(), m_state->nodeName(i));
            auto *card = qvariant_cast<PosterCardState *>(poster->property("card"));
            ASSERT_TRUE(card);
            EXPECT_EQ(card->title(), QStringLiteral("Film %1").arg(i));
            EXPECT_EQ(card->artworkUrl(), urlOf(i)) << "never the last index's address, not even for a turn";
            QObject *artwork = artworkOf(poster);
            ASSERT_TRUE(artwork);
            EXPECT_EQ(artwork->property("url").toString(), urlOf(i));
            EXPECT_EQ(poster->property("selected").toBool(), i % 3 == 0);
            // The focus is checked on the item and in the card's own property, so a focus look
            // left behind on a reused card is found too.
            EXPECT_EQ(poster->hasActiveFocus(), i == focused);
            EXPECT_EQ(poster->property("focused").toBool(), i == focused);
        }
    }

    FakeClock m_retryClock;
    // Takes the address of the clock declared just above, which therefore has to come first.
    ArtworkScope m_artwork{&m_retryClock};
    ImageHost m_host;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    QString m_base;
    // Owns the whole tree. Declared after the engine and the window, it would be destroyed before
    // them even if TearDown had not reset it.
    std::unique_ptr<QQuickItem> m_root;
    QQuickItem *m_grid = nullptr;
    QQuickItem *m_view = nullptr;
    PosterGridState *m_state = nullptr;
};

// Scrolled away, the grid hands its cells' posters to the indices coming in: each shows the new
// index's title, selection and address at once (its picture only once that address loaded), and
// the focused poster stays built and focused however far the view goes.
TEST_F(PosterGridReuseTest, AReusedCellShowsTheNewIndexsCardAndTheFocusStays)
{
    ASSERT_TRUE(waitUntil([&] { return m_state->attachedItem(5) && pictureShown(m_state->attachedItem(5)); }));
    // Remembers which poster stood at which index before any scrolling; reuse is later recognised
    // by comparing against this.
    const std::map<int, QQuickItem *> first = built();
    ASSERT_GE(first.size(), 8u);
    QQuickItem *zero = m_state->attachedItem(0);
    QQuickItem *five = m_state->attachedItem(5);
    // Poster 0 keeps the focus inside its cell once 5 has it; its cell must not take it along.
    ASSERT_TRUE(moveFocus(zero));
    ASSERT_TRUE(moveFocus(five));
    ASSERT_TRUE(waitUntil([&] { return pictureShown(zero); }));

    // Row by row as a held key or the wheel goes, then a jump far down.
    std::set<QQuickItem *> reused;
    // One row is four indices, so each step passes a single row of cells on and any leftover from
    // the previous index shows up at once.
    const double row = m_view->property("cellHeight").toDouble();
    // Twelve steps of one row, then a jump to 396, the first index of the last of the hundred
    // rows.
    for (int step = 1; step <= 13; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        if (step < 13)
            m_view->setProperty("contentY", m_view->property("contentY").toDouble() + row);
        else
            showAt(396);
        expectCardsOfTheirIndex(5);
        EXPECT_EQ(m_state->focusedIndex(), 5) << "the focused poster stays built out of view";
        EXPECT_TRUE(five->hasActiveFocus());
        // A poster counts as reused when it was there at the start under another index. Poster 5
        // keeps its index throughout and so does not get into this set.
        for (const auto &[i, poster] : built())
            if (std::any_of(first.begin(), first.end(), [&, p = poster](const auto &e) { return e.second == p && e.first != i; }))
                reused.insert(poster);
    }
    EXPECT_FALSE(reused.empty()) << "the view built new cells instead of reusing them";
    // Pictures load later than titles and addresses, so they are awaited only here. The address is
    // read again afterwards to make sure the picture belongs to the current index.
    for (QQuickItem *poster : reused) {
        if (!m_state->attachedItem(poster->property("index").toInt()))
            continue; // handed on again since
        const int i = poster->property("index").toInt();
        EXPECT_TRUE(waitUntil([&] { return pictureShown(poster); })) << "poster " << i << " shows its new picture";
        EXPECT_EQ(artworkOf(poster)->property("url").toString(), urlOf(i));
    }

    showAt(0);
    expectCardsOfTheirIndex(5);
    // The same object as before the scrolling, not a new poster for the same index.
    EXPECT_EQ(m_state->attachedItem(5), five);
    EXPECT_TRUE(five->hasActiveFocus());
    // The grid must still be usable after all that: Right from 5 needs a poster at 6, whose cell
    // may have been handed on in the meantime.
    EXPECT_TRUE(m_state->handleKey(Qt::Key_Right));
    EXPECT_EQ(m_state->focusedIndex(), 6);
}

// A page over the grid takes the focus and gives it back: the view hands it to the poster that
// had it, after the cells around it were handed on and back again.
TEST_F(PosterGridReuseTest, TheFocusComesBackToItsPosterAfterTheCellsWereReused)
{
    ASSERT_TRUE(waitUntil([&] { return m_state->attachedItem(6) != nullptr; }));
    // Two posters get the focus in turn, so on the way back the state has to choose the later one
    // and not just any that once had it.
    ASSERT_TRUE(moveFocus(m_state->attachedItem(2)));
    ASSERT_TRUE(moveFocus(m_state->attachedItem(6)));
    auto *outside = qvariant_cast<QQuickItem *>(m_root->property("outside"));
    ASSERT_TRUE(moveFocus(outside));
    // With the focus outside, no poster is held in place by it, and the cells at 2 and 6 are free
    // to be handed on. The last stop brings index 6 back into view.
    for (const int at : {120, 300, 0}) {
        showAt(at);
        expectCardsOfTheirIndex(-1);
    }
    // Focuses the view and not a poster, so it is the grid that has to find the right one.
    m_view->forceActiveFocus();
    EXPECT_EQ(m_state->focusedIndex(), 6);
    expectCardsOfTheirIndex(6);

    // Away from a focused poster that is out of view, the focus goes back to it there.
    showAt(300);
    // The focus leaves while poster 6 is far above the visible rows, so coming back cannot rely on
    // what is on screen.
    ASSERT_TRUE(moveFocus(outside));
    m_view->forceActiveFocus();
    EXPECT_EQ(m_state->focusedIndex(), 6);
}

} // namespace
} // namespace zv::test
