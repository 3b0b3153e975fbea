/*
 * Tests the function that places the popup under its chip, the selector chip with its popup, and
 * the small mark that stands for a playlist. Selector tests fill the database, may set a scope,
 * build a chip and press rows in the popup, then compare the changed signal, the scope providers
 * and the active playlist. The edit dialog and the add page are replaced through provider
 * overrides that record requests in m_requests. Popups close and playlists switch asynchronously,
 * so tests wait with popupGone or waitUntil, and use spin before claiming that nothing happened.
 */
#include "widgets/playlist_selector.h"

#include "core/app_library.h"
#include "core/async/ready_latch.h"
#include "core/navigation/navigator.h"
#include "core/reactive/qml_container_link.h"
#include "../state/app_scope_fixture.h"
#include "state/playlist_style.h"
#include "state/preference_switches.h"
#include "widgets/playlist_mark.h"
#include "widgets/playlist_screens.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace zv::test {
namespace {

using Scope = PlaylistSelectorState::Scope;

// The rules behind the table: 4 px under the chip, 16 px from the sides, at least 220 wide where
// the window allows it, and a height limit of at least 120. For the wide chip, y is 40 + 44 + 4 =
// 88 and the limit 720 - 84 - 16 = 620; the 4 px gap is not taken off the limit.
TEST(PlaylistPopupGeometry, UnderTheChipWithinTheWindowAndNeverBelowTheSmallestList)
{
    const struct
    {
        const char *what;
        QRectF anchor;
        QSizeF window;
        // Holds x, y, width and maxHeight, with sums left open to show their parts. A chip at x
        // 1200 would run past the edge, so x becomes 1280 - 220 - 16 = 1044. Near the bottom, 720
        // - 690 - 16 leaves 14, which is raised to 120. In a window lower than 120 the popup moves
        // to y 0 and takes the full height.
        PlaylistPopupGeometry expected;
    } cases[] = {
        {"a wide chip keeps its width", {100, 40, 300, 44}, {1280, 720}, {100, 88, 300, 720 - 84 - 16}},
        {"a narrow chip widens to 220", {100, 40, 120, 40}, {1280, 720}, {100, 84, 220, 720 - 80 - 16}},
        {"a 200 px window", {50, 40, 100, 40}, {200, 600}, {16, 84, 168, 600 - 80 - 16}},
        {"kept 16 from the right edge", {1200, 40, 160, 40}, {1280, 720}, {1280 - 220 - 16, 84, 220, 720 - 80 - 16}},
        {"kept 16 from the left edge", {4, 40, 160, 40}, {1280, 720}, {16, 84, 220, 720 - 80 - 16}},
        {"a chip wider than the window allows", {0, 10, 900, 40}, {800, 600}, {16, 54, 768, 600 - 50 - 16}},
        {"near the bottom the limit stays 120", {100, 650, 200, 40}, {1280, 720}, {100, 694, 220, 120}},
        {"no chip size yet", {}, {1000, 800}, {16, 124, 250, 800 - 120 - 16}},
        {"narrower than 32: the window's width", {5, 10, 20, 20}, {24, 600}, {0, 34, 24, 600 - 30 - 16}},
        {"lower than 120: inside the window", {10, 60, 300, 20}, {800, 100}, {16, 0, 300, 100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const PlaylistPopupGeometry g = playlistPopupGeometry(c.anchor, c.window);
        EXPECT_DOUBLE_EQ(g.x, c.expected.x);
        EXPECT_DOUBLE_EQ(g.y, c.expected.y);
        EXPECT_DOUBLE_EQ(g.width, c.expected.width);
        EXPECT_DOUBLE_EQ(g.maxHeight, c.expected.maxHeight);
    }
}

// What the selector's hooks were asked for.
struct ScreenRequests
{
    QStringList edited;
    int addPages = 0;
    // A test opens this to close the fake add page; until then the hook's task does not finish.
    ReadyLatch addPageClosed;
};

// Selectors in a shown window over the app's scope on a real database, under a root navigator.
class PlaylistSelectorTest : public AppScopeTest
{
protected:
    // The link needs the base's container, so the base runs first. Focus checks require an active
    // window, and the root navigator is what maybePop goes through when a test presses Back.
    void SetUp() override
    {
        AppScopeTest::SetUp();
        prepareEngine(m_engine);
        QmlContainerLink::attach(m_engine, &c());
        m_window.resize(1280, 720);
        m_window.show();
        m_window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_nav.setRoot(true);
    }
    void TearDown() override
    {
        m_chip.reset();
        QCoreApplication::processEvents();
        m_nav.setRoot(false);
        AppScopeTest::TearDown();
    }
    // Both hooks capture this and reach m_requests at call time, so it has to exist for as long as
    // they can be called. The edit hook finishes at once, while the add hook stays suspended on
    // the latch, so a test can look at the time in between.
    std::vector<Override> extraOverrides() override
    {
        return {
            playlistEditDialogProvider.overrideWithValue([this](QObject *, ProviderContainer &, Playlist playlist) -> QCoro::Task<void> {
                m_requests->edited.append(playlist.id);
                co_return;
            }),
            addPlaylistPageProvider.overrideWithValue([this](QObject *) -> QCoro::Task<void> {
                ++m_requests->addPages;
                auto closing = m_requests->addPageClosed.wait();
                co_await std::move(closing);
            }),
        };
    }

    // Alpha is active and first, Beta second, and the tests see each id as the playlist's name
    // too. Waiting for both in the provider means that a chip made next does not start on an empty
    // list.
    void twoPlaylists()
    {
        addRow(QStringLiteral("Alpha"), true, 0, QStringLiteral("http://alpha.example"));
        addRow(QStringLiteral("Beta"), false, 1, QStringLiteral("http://beta.example"));
        ASSERT_TRUE(settledValue(playlistsProvider, [](const QList<Playlist> &l) { return l.size() == 2; }));
    }
    // An empty optional means no scope, so the chip falls back to the active playlist;
    // allPlaylistsScope means all of them, and another value is taken as a playlist id.
    void setScope(Scope scope, std::optional<QString> value)
    {
        c().set(scope == Scope::VodScope ? vodScopeProvider : searchScopeProvider, std::move(value));
    }
    std::optional<QString> scopeValue(Scope scope)
    {
        return c().read(scope == Scope::VodScope ? vodScopeProvider : searchScopeProvider);
    }
    QString activeId() { return activePlaylistIdOf(c().read(activePlaylistProvider)); }

    // A chip of 100 × 40 at (x, y).
    PlaylistSelectorState *chip(Scope scope, bool showAll, bool scopeOnly, qreal x = 200, qreal y = 40)
    {
        // Position and parent are set between beginCreate and completeCreate, so the chip is
        // already in place when Component.onCompleted runs. At the default y of 40 the popup
        // belongs at 40 + 40 + 4 = 84.
        QQmlComponent component(&m_engine);
        const QString qml = QStringLiteral("import QtQuick\nimport ZelvoView\nPlaylistSelector {\n"
                                           "    width: 100; height: 40; scope: PlaylistSelectorState.%1\n"
                                           "    showAll: %2; scopeOnly: %3\n}")
                                .arg(scope == Scope::VodScope ? QStringLiteral("VodScope") : QStringLiteral("SearchScope"))
                                .arg(showAll ? QStringLiteral("true") : QStringLiteral("false"))
                                .arg(scopeOnly ? QStringLiteral("true") : QStringLiteral("false"));
        component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/playlist_selector_test.qml")));
        // A second call replaces the chip: the new one is created first, then reset deletes the
        // old one, so a state pointer from an earlier call must not be used again.
        m_chip.reset(qobject_cast<QQuickItem *>(component.beginCreate(m_engine.rootContext())));
        EXPECT_TRUE(m_chip) << component.errorString().toStdString();
        if (!m_chip)
            return nullptr;
        m_chip->setPosition({x, y});
        m_chip->setParentItem(m_window.contentItem());
        component.completeCreate();
        auto *state = m_chip->property("selector").value<PlaylistSelectorState *>();
        // Each chip gets a new spy, attached after creation, so counts start at 0 and leave out
        // signals sent while the chip was being built.
        m_changed = std::make_unique<QSignalSpy>(state, &PlaylistSelectorState::changed);
        return state;
    }

    // Popups are QObjects and not items, so childItems() would not list them. This returns the
    // first one found, so a popup has to be gone before the next is opened.
    QObject *popup() const
    {
        for (QObject *child : m_window.contentItem()->children())
            if (child->inherits("QQuickPopup"))
                return child;
        return nullptr;
    }
    QObject *openPopup(PlaylistSelectorState *state)
    {
        QMetaObject::invokeMethod(m_chip.get(), "activate");
        QObject *shown = nullptr;
        // opened follows the enter transition; being visible would be too early for pressing rows
        // or reading sizes.
        EXPECT_TRUE(waitUntil([&] {
            shown = popup();
            return shown && shown->property("opened").toBool();
        }));
        EXPECT_TRUE(state->popupOpen());
        return shown;
    }
    // A popup goes by deleteLater, which only a running event loop would carry out here.
    bool popupGone()
    {
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return popup() == nullptr;
        });
    }

    // Goes depth first with the parent before its children, so matches come out in sibling order,
    // which the helpers that take a row index rely on.
    static void collect(QQuickItem *at, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == name)
                out.append(child);
            collect(child, name, out);
        }
    }
    static QList<QQuickItem *> items(QObject *popup, const QString &name)
    {
        QList<QQuickItem *> out;
        collect(popup->property("contentItem").value<QQuickItem *>(), name, out);
        return out;
    }
    // Finds hidden items as well, so a result does not mean that the row is shown, and tests check
    // isVisible() separately. Null when nothing has that name.
    static QQuickItem *item(QObject *popup, const QString &name)
    {
        const QList<QQuickItem *> found = items(popup, name);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The playlist rows, top to bottom: name and selected flag.
    static QStringList rowsOf(QObject *popup)
    {
        QStringList out;
        // With Alpha chosen this gives "Alpha ✓" and "Beta", so one list comparison checks names,
        // order and mark together.
        for (QQuickItem *row : items(popup, QStringLiteral("playlistRow")))
            out.append(row->property("name").toString() + (row->property("selected").toBool() ? QStringLiteral(" ✓") : QString()));
        return out;
    }
    static QQuickItem *mainOf(QObject *popup, int row)
    {
        return items(popup, QStringLiteral("playlistRowMain")).value(row);
    }
    QQuickItem *chipItem(const char *name) const { return m_chip->findChild<QQuickItem *>(QLatin1String(name)); }

    std::unique_ptr<ScreenRequests> m_requests = std::make_unique<ScreenRequests>();
    QQmlEngine m_engine;
    QQuickWindow m_window;
    Navigator m_nav;
    std::unique_ptr<QQuickItem> m_chip;
    std::unique_ptr<QSignalSpy> m_changed;
};

TEST_F(PlaylistSelectorTest, TheAllScopeShowsOnTheChipAndTheAllRowIsChosenAndFocused)
{
    twoPlaylists();
    setScope(Scope::SearchScope, allPlaylistsScope);
    PlaylistSelectorState *state = chip(Scope::SearchScope, true, true);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->allOn());
    EXPECT_EQ(state->label(), QStringLiteral("All playlists"));
    EXPECT_TRUE(chipItem("chipAllIcon")->isVisible());
    EXPECT_FALSE(chipItem("chipMark")->isVisible());

    QObject *list = openPopup(state);
    ASSERT_TRUE(list);
    QQuickItem *allRow = item(list, QStringLiteral("allPlaylistsRow"));
    ASSERT_TRUE(allRow);
    EXPECT_TRUE(allRow->isVisible());
    EXPECT_TRUE(allRow->property("selected").toBool());
    EXPECT_TRUE(waitUntil([&] { return allRow->hasActiveFocus(); }));
    // Alpha is the active playlist but stays unmarked: under the all scope the mark belongs to the
    // all row.
    EXPECT_EQ(rowsOf(list), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
}

// Label and marked row follow different rules. The chip falls back to the active playlist when the
// scope's id is unknown, while the popup does not mark that fallback, so Alpha is named on the
// chip without a tick in the list.
TEST_F(PlaylistSelectorTest, AScopeOfARemovedPlaylistShowsTheActiveOneAndMarksNoRow)
{
    twoPlaylists();
    setScope(Scope::VodScope, QStringLiteral("removed-long-ago"));
    PlaylistSelectorState *state = chip(Scope::VodScope, true, true);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->allOn());
    EXPECT_EQ(state->markId(), QStringLiteral("Alpha"));
    EXPECT_EQ(state->label(), QStringLiteral("Alpha"));

    QObject *list = openPopup(state);
    ASSERT_TRUE(list);
    EXPECT_FALSE(item(list, QStringLiteral("allPlaylistsRow"))->property("selected").toBool());
    EXPECT_EQ(rowsOf(list), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
}

TEST_F(PlaylistSelectorTest, ScopeChipsSetTheirScopeAndLeaveTheActivePlaylistAlone)
{
    twoPlaylists();
    for (const Scope scope : {Scope::SearchScope, Scope::VodScope}) {
        SCOPED_TRACE(int(scope));
        PlaylistSelectorState *state = chip(scope, true, true);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->label(), QStringLiteral("Alpha")) << "no scope: the active playlist";

        QObject *list = openPopup(state);
        EXPECT_EQ(rowsOf(list), (QStringList{QStringLiteral("Alpha ✓"), QStringLiteral("Beta")}));
        QMetaObject::invokeMethod(mainOf(list, 1), "activate");
        ASSERT_TRUE(popupGone());
        ASSERT_TRUE(waitUntil([&] { return m_changed->count() == 1; }));
        EXPECT_EQ(scopeValue(scope), QStringLiteral("Beta"));
        EXPECT_EQ(state->label(), QStringLiteral("Beta"));
        EXPECT_EQ(state->markId(), QStringLiteral("Beta"));
        // A switch of the active playlist could end later than the scope change, so it gets 50 ms
        // to show up before Alpha is checked.
        spin(50);
        EXPECT_EQ(activeId(), QStringLiteral("Alpha"));

        list = openPopup(state);
        QMetaObject::invokeMethod(item(list, QStringLiteral("allPlaylistsRow")), "activate");
        ASSERT_TRUE(popupGone());
        ASSERT_TRUE(waitUntil([&] { return m_changed->count() == 2; }));
        EXPECT_EQ(scopeValue(scope), allPlaylistsScope);
        EXPECT_TRUE(state->allOn());
        setScope(scope, std::nullopt);
    }
}

TEST_F(PlaylistSelectorTest, TheLiveChipClearsTheSearchScopeAndMakesTheChosenPlaylistActive)
{
    twoPlaylists();
    setScope(Scope::SearchScope, allPlaylistsScope);
    // Without scopeOnly a choice changes the active playlist itself, and without showAll the all
    // row is hidden. The all scope still shows on the label, so choosing a playlist has to clear
    // it, or the chip would go on reading "All playlists".
    PlaylistSelectorState *state = chip(Scope::SearchScope, false, false);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->label(), QStringLiteral("All playlists"));

    QObject *list = openPopup(state);
    EXPECT_FALSE(item(list, QStringLiteral("allPlaylistsRow"))->isVisible()) << "the Live popup has no all row";
    EXPECT_EQ(rowsOf(list), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")})) << "nothing marked";

    QMetaObject::invokeMethod(mainOf(list, 1), "activate");
    ASSERT_TRUE(popupGone());
    ASSERT_TRUE(waitUntil([&] { return m_changed->count() == 1; }));
    EXPECT_EQ(scopeValue(Scope::SearchScope), std::nullopt);
    // Told only once the new active playlist is in the database.
    const std::optional<Playlist> stored = runTask(db().playlistById(QStringLiteral("Beta")));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isActive);
    ASSERT_TRUE(waitUntil([&] { return activeId() == QStringLiteral("Beta"); }));
    EXPECT_TRUE(waitUntil([&] { return state->label() == QStringLiteral("Beta"); }));

    list = openPopup(state);
    EXPECT_EQ(rowsOf(list), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta ✓")}));
}

// No scope is set, so Alpha's row counts as chosen. Pressing it must leave the scope empty and not
// store Alpha as a scope, which would pin the chip when the active playlist changes later.
TEST_F(PlaylistSelectorTest, ClosingWithoutAChoiceOrChoosingTheChosenRowChangesNothing)
{
    twoPlaylists();
    enum class Way { back, pressOutside, chosenRow };
    for (const Way way : {Way::back, Way::pressOutside, Way::chosenRow}) {
        SCOPED_TRACE(int(way));
        PlaylistSelectorState *state = chip(Scope::SearchScope, true, true);
        ASSERT_TRUE(state);
        QObject *list = openPopup(state);
        ASSERT_TRUE(list);
        switch (way) {
        case Way::back:
            EXPECT_TRUE(m_nav.maybePop());
            break;
        case Way::pressOutside:
            // The popup covers x 200 to 420, as the 100 px chip is widened to 220, so a press at x
            // 1200 lands outside it.
            QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, QPoint(1200, 650));
            break;
        case Way::chosenRow:
            QMetaObject::invokeMethod(mainOf(list, 0), "activate");
            break;
        }
        ASSERT_TRUE(popupGone());
        EXPECT_TRUE(waitUntil([&] { return !state->popupOpen(); }));
        spin(50);
        EXPECT_EQ(m_changed->count(), 0);
        EXPECT_EQ(scopeValue(Scope::SearchScope), std::nullopt);
        EXPECT_EQ(activeId(), QStringLiteral("Alpha"));
        // However the popup was closed, its entry must be out of the navigator; a leftover would
        // swallow the next Back press.
        EXPECT_FALSE(m_nav.maybePop()) << "Back has nothing left to close";
    }
}

TEST_F(PlaylistSelectorTest, APopupInANarrowWindowIsPlacedUnderItsChipWithinTheSides)
{
    twoPlaylists();
    m_window.resize(200, 600);
    ASSERT_TRUE(waitUntil([&] { return m_window.width() == 200; }));
    PlaylistSelectorState *state = chip(Scope::SearchScope, true, true, 50, 40);
    ASSERT_TRUE(state);
    QObject *list = openPopup(state);
    ASSERT_TRUE(list);
    // The window leaves 200 - 2 * 16 = 168 px. Starting at the chip's x of 50 the popup would end
    // at 218, so it moves to 16, and y is 40 + 40 + 4 = 84.
    EXPECT_DOUBLE_EQ(list->property("width").toDouble(), 168);
    EXPECT_DOUBLE_EQ(list->property("x").toDouble(), 16);
    EXPECT_DOUBLE_EQ(list->property("y").toDouble(), 84);
    // Four rows and the divider fit: the popup is as high as its list.
    EXPECT_LT(list->property("height").toDouble(), state->popupMaxHeight());
    EXPECT_GT(list->property("height").toDouble(), 3 * 40);
}

TEST_F(PlaylistSelectorTest, WithoutPlaylistsTheChipReadsPlaylistsAndThePopupOffersOnlyToAdd)
{
    ASSERT_TRUE(settledValue(playlistsProvider, [](const QList<Playlist> &l) { return l.isEmpty(); }));
    // Runs once in the Live form and once in the scope form: the all row depends on showAll, not
    // on there being playlists.
    for (const bool showAll : {false, true}) {
        SCOPED_TRACE(showAll);
        PlaylistSelectorState *state = chip(Scope::SearchScope, showAll, showAll);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->label(), QStringLiteral("Playlists"));
        EXPECT_TRUE(state->markId().isEmpty());
        EXPECT_FALSE(chipItem("chipMark")->isVisible());

        QObject *list = openPopup(state);
        ASSERT_TRUE(list);
        EXPECT_TRUE(rowsOf(list).isEmpty());
        EXPECT_EQ(item(list, QStringLiteral("allPlaylistsRow"))->isVisible(), showAll);
        EXPECT_TRUE(item(list, QStringLiteral("playlistPopupDivider"))->isVisible());
        QQuickItem *add = item(list, QStringLiteral("addPlaylistRow"));
        ASSERT_TRUE(add);
        EXPECT_FALSE(add->property("selected").toBool());
        EXPECT_TRUE(m_nav.maybePop());
        ASSERT_TRUE(popupGone());
    }
}

TEST_F(PlaylistSelectorTest, TheAddRowOpensTheAddPageAndTellsOnlyOnceItHasClosed)
{
    twoPlaylists();
    PlaylistSelectorState *state = chip(Scope::VodScope, true, true);
    ASSERT_TRUE(state);
    QObject *list = openPopup(state);
    QMetaObject::invokeMethod(item(list, QStringLiteral("addPlaylistRow")), "activate");
    ASSERT_TRUE(popupGone());
    ASSERT_TRUE(waitUntil([&] { return m_requests->addPages == 1; }));
    // The page has been asked for, but its hook still waits on the latch; 50 ms give a signal sent
    // too early the time to be counted.
    spin(50);
    EXPECT_EQ(m_changed->count(), 0) << "the page is still open";
    m_requests->addPageClosed.open();
    EXPECT_TRUE(waitUntil([&] { return m_changed->count() == 1; }));
    EXPECT_EQ(scopeValue(Scope::VodScope), std::nullopt);
}

TEST_F(PlaylistSelectorTest, EditButtonsAskForTheirPlaylistWhileThePopupStaysOpen)
{
    twoPlaylists();
    PlaylistSelectorState *state = chip(Scope::SearchScope, true, true);
    ASSERT_TRUE(state);
    QObject *list = openPopup(state);
    const QList<QQuickItem *> edits = items(list, QStringLiteral("playlistRowEdit"));
    ASSERT_EQ(edits.size(), 2);
    QMetaObject::invokeMethod(edits[1], "activate");
    EXPECT_TRUE(waitUntil([&] { return m_requests->edited == QStringList{QStringLiteral("Beta")}; }));
    spin(50);
    // It must be the same object, not a popup closed and opened again, so the user keeps their
    // place in the list.
    EXPECT_EQ(popup(), list);
    EXPECT_TRUE(list->property("opened").toBool());
    EXPECT_EQ(m_changed->count(), 0);
}

TEST_F(PlaylistSelectorTest, ArrowKeysMoveAmongTheRowsOfThePopup)
{
    twoPlaylists();
    PlaylistSelectorState *state = chip(Scope::SearchScope, true, true);
    ASSERT_TRUE(state);
    QObject *list = openPopup(state);
    QQuickItem *alpha = mainOf(list, 0);
    ASSERT_TRUE(waitUntil([&] { return alpha->hasActiveFocus(); })) << "the chosen row takes the focus";

    // From the top the rows are all, Alpha, Beta and add, with an edit button to the right in a
    // playlist row. Down from Beta's edit button leads to the add row, and three times Up from
    // there passes Beta and Alpha to the all row.
    QTest::keyClick(&m_window, Qt::Key_Down);
    EXPECT_TRUE(mainOf(list, 1)->hasActiveFocus());
    QTest::keyClick(&m_window, Qt::Key_Right);
    EXPECT_TRUE(items(list, QStringLiteral("playlistRowEdit"))[1]->hasActiveFocus());
    QTest::keyClick(&m_window, Qt::Key_Down);
    EXPECT_TRUE(item(list, QStringLiteral("addPlaylistRow"))->hasActiveFocus());
    QTest::keyClick(&m_window, Qt::Key_Up);
    QTest::keyClick(&m_window, Qt::Key_Up);
    QTest::keyClick(&m_window, Qt::Key_Up);
    EXPECT_TRUE(item(list, QStringLiteral("allPlaylistsRow"))->hasActiveFocus());
    QTest::keyClick(&m_window, Qt::Key_Up);
    EXPECT_TRUE(item(list, QStringLiteral("allPlaylistsRow"))->hasActiveFocus()) << "the top row keeps the focus";
    EXPECT_EQ(popup(), list);
}

// Marks in a shown window over the same scope.
class PlaylistMarkTest : public PlaylistSelectorTest
{
protected:
    // Id and size are set before completeCreate, so the mark does not complete with its defaults
    // first. The fixture owns the item; the returned pointer stays valid when m_marks grows, as
    // the vector moves the owners and not the items.
    QQuickItem *mark(const QString &playlistId, qreal size = 13)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport ZelvoView\nPlaylistMark {}", QUrl(QStringLiteral("qrc:/playlist_mark_test.qml")));
        auto *made = qobject_cast<QQuickItem *>(component.beginCreate(m_engine.rootContext()));
        made->setProperty("playlistId", playlistId);
        made->setProperty("size", size);
        made->setParentItem(m_window.contentItem());
        component.completeCreate();
        m_marks.emplace_back(made);
        return made;
    }
    static QQuickItem *part(QQuickItem *mark, const char *name) { return mark->findChild<QQuickItem *>(QLatin1String(name)); }
    static PlaylistMarkState *stateOf(QQuickItem *mark) { return mark->property("mark").value<PlaylistMarkState *>(); }

    std::vector<std::unique_ptr<QQuickItem>> m_marks;
};

// Whitespace counts as blank. The zero implicit size matters beyond being hidden: a parent that
// sizes itself by it would otherwise keep a gap.
TEST_F(PlaylistMarkTest, ABlankIdDrawsNothingAndTakesNoRoom)
{
    for (const char *id : {"", "   "}) {
        QQuickItem *blank = mark(QString::fromLatin1(id));
        EXPECT_FALSE(blank->isVisible()) << '"' << id << '"';
        EXPECT_EQ(blank->implicitWidth(), 0);
        EXPECT_EQ(blank->implicitHeight(), 0);
    }
}

TEST_F(PlaylistMarkTest, ADotOfThePlaylistColourUntilAnIconIsChosen)
{
    twoPlaylists();
    QQuickItem *beta = mark(QStringLiteral("Beta"), 13);
    ASSERT_TRUE(waitUntil([&] { return stateOf(beta)->color().isValid(); }));
    const int index = c().read(playlistColourIndexProvider(QStringLiteral("Beta")));
    EXPECT_EQ(stateOf(beta)->color(), QColor::fromRgba(playlistPalette.at(std::size_t(index))));
    EXPECT_TRUE(beta->isVisible());
    // The disc is 8 px wider than the given size, 13 + 8 = 21, and the dot is 0.72 of the size, 13
    // * 0.72 = 9.36.
    EXPECT_EQ(beta->implicitWidth(), 21);
    EXPECT_EQ(part(beta, "markDisc")->width(), 21);
    EXPECT_TRUE(part(beta, "markDot")->isVisible());
    EXPECT_DOUBLE_EQ(part(beta, "markDot")->width(), 13 * 0.72);
    EXPECT_FALSE(part(beta, "markIcon")->isVisible());

    runTask(setPlaylistIcon(QStringLiteral("Beta"), 3, *m_prefs));
    runTask(setPlaylistColour(QStringLiteral("Beta"), 7, *m_prefs));
    // The preferences were written directly, so both override providers are invalidated to make
    // them read the stored values again.
    c().invalidate(playlistIconOverridesProvider);
    c().invalidate(playlistColourOverridesProvider);
    ASSERT_TRUE(waitUntil([&] { return stateOf(beta)->icon() == QStringLiteral("looks_4"); }));
    EXPECT_TRUE(waitUntil([&] { return stateOf(beta)->color() == QColor::fromRgba(playlistPalette.at(7)); }));
    EXPECT_TRUE(part(beta, "markIcon")->isVisible());
    EXPECT_EQ(part(beta, "markIcon")->property("name").toString(), QStringLiteral("looks_4"));
    EXPECT_EQ(part(beta, "markIcon")->property("size").toDouble(), 13);
    EXPECT_FALSE(part(beta, "markDot")->isVisible());

    // Another id follows that playlist's own style.
    beta->setProperty("playlistId", QStringLiteral(" Alpha "));
    // The spaces around the new id are ignored. Alpha has no icon chosen, so an empty icon shows
    // that Beta's style was let go, and the dot comes back.
    EXPECT_TRUE(waitUntil([&] { return stateOf(beta)->icon().isEmpty(); }));
    EXPECT_EQ(stateOf(beta)->color(), QColor::fromRgba(playlistPalette.at(std::size_t(c().read(playlistColourIndexProvider(QStringLiteral("Alpha")))))));
    EXPECT_TRUE(part(beta, "markDot")->isVisible());
}

} // namespace
} // namespace zv::test
