// The Display, Home layout and Discover row pages over real preferences, and the first two on
// screen, driven by keys.

#include "features/settings/discover_section.h"
#include "features/settings/display_section.h"
#include "features/settings/home_layout_section.h"
#include "features/settings/settings_routes.h"

#include "core/navigation/navigator.h"
#include "core/shell/ui_scale_notifier.h"
#include "core/theme/zelvo_theme.h"
#include "core/theme/zelvo_type.h"
#include "state/app_scope_fixture.h"
#include "state/hidden_content_sets.h"
#include "state/preference_switches.h"
#include "support/root_navigator_scene.h"
#include "widgets/dpad_focus.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace zv::test {
namespace {

// Shared by the tests that drive the page states directly and, through AppearancePagesOnScreen, by
// those that press keys in a window.
class AppearancePagesTest : public AppScopeTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // The notifier works on the fixture's own store, so a test can seed ui_scale before making
        // a page and read back through m_prefs what the page wrote.
        return {uiScaleProvider.overrideWith([this](Ref &) { return std::make_unique<UiScaleNotifier>(*m_prefs); })};
    }
    // A page state is built in two steps, construction and then attaching to the container. The
    // caller owns the result; held in a local of the test body, it is destroyed before TearDown
    // runs.
    template<typename T>
    std::unique_ptr<T> made()
    {
        auto out = std::make_unique<T>();
        out->attach(c());
        return out;
    }
};

TEST(DisplaySize, ChoicesLabelsAndTheChipThatIsSelected)
{
    QStringList labels;
    // The chip for 1.0 is labelled "Default", while the percent text for the same scale in the
    // cases below is "100%".
    for (double value : displayScaleChoices())
        labels.append(displayScaleChoiceLabel(value));
    EXPECT_EQ(labels, (QStringList{"80%", "90%", "Default", "110%", "120%"}));
    // A selected value of -1 means that no chip matches. The match has a tolerance: 1.1004 still
    // selects chip 3 and reads "110%", but 0.85, halfway between the chips for 0.8 and 0.9,
    // selects none.
    const struct
    {
        double scale;
        int selected;
        const char *percent;
    } cases[] = {{0.9, 1, "90%"}, {1.0, 2, "100%"}, {1.2, 4, "120%"}, {0.85, -1, "85%"}, {1.1004, 3, "110%"}, {0.8, 0, "80%"}};
    for (const auto &c : cases) {
        EXPECT_EQ(selectedDisplayScaleChoice(c.scale), c.selected) << c.scale;
        EXPECT_EQ(displayScalePercent(c.scale), QString::fromLatin1(c.percent)) << c.scale;
    }
}

TEST(DisplaySize, EnteringTheChipsFromOutsideLandsOnTheSelectedOne)
{
    const struct
    {
        bool had, has;
        int selected, focused, target;
    } cases[] = {
        {false, true, 1, 3, 1},   // a move from outside aimed at another chip
        {false, true, 1, 1, -1},  // already on the selected chip
        {true, true, 1, 3, -1},   // moves between chips are left alone
        {false, true, -1, 3, -1}, // no chip selected: focus stays where the move put it
        {true, false, 1, -1, -1}, // leaving the group
    };
    // The result is the index of the chip to focus, or -1 to leave focus alone. An index comes
    // back just when focus enters the group, some chip is selected and focus is on a different
    // one.
    for (const auto &c : cases)
        EXPECT_EQ(displayChipEntryTarget(c.had, c.has, c.selected, c.focused), c.target) << c.had << c.selected << c.focused;
}

TEST(DisplaySize, OnlyAScaleOtherThanOneIsApplied)
{
    // For 1.0 the result is an empty optional, which tells the caller to leave text styles as they
    // are.
    EXPECT_FALSE(appliedTextScale(1.0).has_value());
    EXPECT_EQ(appliedTextScale(0.9), std::optional<double>(0.9));
    EXPECT_EQ(appliedTextScale(1.2), std::optional<double>(1.2));
    // The scaled size is rounded to whole pixels: a 14 pixel style at 1.2 would be 16.8 and become
    // 17.
    EXPECT_EQ(scaledTextStyle(ZelvoType::bodyMedium(), 1.2).pixelSize, std::round(ZelvoType::bodyMedium().pixelSize * 1.2));
}

TEST_F(AppearancePagesTest, DisplayWritesOnlyChangedChoices)
{
    auto page = made<DisplaySectionState>();
    // Nothing is stored yet, so these four values are the starting defaults: scale 0.9, which is
    // chip 1, and both switches on.
    EXPECT_EQ(page->scaleText(), QStringLiteral("90%"));
    EXPECT_EQ(page->selectedChoice(), 1);
    EXPECT_TRUE(page->showChannelLogos());
    EXPECT_TRUE(page->liveAutoPreview());

    page->choose(1);
    // The key stays absent after choosing the current chip, so the scale still counts as unset and
    // not as a choice of 0.9.
    EXPECT_FALSE(m_prefs->getDouble(QStringLiteral("ui_scale")).has_value()) << "the selected chip writes nothing";
    page->choose(2);
    // The chip labelled "Default" stores 1.0 and does not clear the key. Clearing it would give
    // 90%, the scale of an unset preference.
    EXPECT_EQ(m_prefs->getDouble(QStringLiteral("ui_scale")), std::optional<double>(1.0));
    EXPECT_EQ(page->selectedChoice(), 2);
    EXPECT_EQ(page->scaleText(), QStringLiteral("100%"));

    page->setShowChannelLogos(false);
    page->setLiveAutoPreview(false);
    EXPECT_FALSE(page->showChannelLogos());
    EXPECT_FALSE(page->liveAutoPreview());
    // Both switches are stored as shown, false for off, unlike the Discover row, whose key holds
    // the hidden state.
    EXPECT_EQ(m_prefs->getBool(QStringLiteral("show_channel_logos")), std::optional<bool>(false));
    EXPECT_EQ(m_prefs->getBool(QStringLiteral("live_auto_preview")), std::optional<bool>(false));
}

TEST_F(AppearancePagesTest, AScaleOfAnEarlierVersionSelectsNoChip)
{
    // Stored before the page is made, so the page starts from it. The value is displayed as it is
    // and not snapped to the nearest chip.
    m_prefs->setDouble(QStringLiteral("ui_scale"), 0.85);
    auto page = made<DisplaySectionState>();
    EXPECT_EQ(page->scaleText(), QStringLiteral("85%"));
    EXPECT_EQ(page->selectedChoice(), -1);
}

TEST(HomeLayout, FocusFollowsTheMovedBelt)
{
    // arrowAfterMove() takes the order as it is after the move, so each case swaps the belts first
    // and then asks about the arrow that was pressed.
    QList<HomeBelt> order = defaultHomeBeltOrder();
    // The second belt moved up is first now: its up arrow is gone, focus takes the down one.
    order.swapItemsAt(0, 1);
    EXPECT_EQ(arrowAfterMove(order, HomeBelt::top10, BeltArrow::up), BeltArrow::down);
    // The belt that gave up first place is now second and still has both arrows, so the pressed
    // one keeps the focus.
    EXPECT_EQ(arrowAfterMove(order, HomeBelt::continueWatching, BeltArrow::down), BeltArrow::down);
    order = defaultHomeBeltOrder();
    // The same rule at the other end: the film categories go from index 10 to 11, the last place,
    // where the down arrow is gone and focus takes the up one. The series categories, now at 10,
    // keep theirs.
    order.swapItemsAt(10, 11);
    EXPECT_EQ(arrowAfterMove(order, HomeBelt::movieCategories, BeltArrow::down), BeltArrow::up);
    EXPECT_EQ(arrowAfterMove(order, HomeBelt::seriesCategories, BeltArrow::up), BeltArrow::up);
}

TEST_F(AppearancePagesTest, HomeLayoutListsTheBeltsAndResetsBoth)
{
    auto page = made<HomeLayoutSectionState>();
    const QList<HomeLayoutLine> &lines = page->lines();
    ASSERT_EQ(lines.size(), 12);
    QStringList labels;
    // Collects the belts that are hidden while nothing is stored: two of the twelve start switched
    // off.
    QStringList off;
    for (const HomeLayoutLine &line : lines) {
        labels.append(line.labelKey);
        if (!line.visible)
            off.append(line.labelKey);
    }
    EXPECT_EQ(labels, (QStringList{"continue_watching", "top_10", "trending_shorts", "whats_on_at_the_movies", "my_list", "movies",
                                   "series_and_shows", "live_or_favourites", "recordings", "shared_with_me", "movie_categories",
                                   "series_categories"}));
    EXPECT_EQ(off, (QStringList{"trending_shorts", "shared_with_me"}));
    EXPECT_TRUE(lines.first().first && !lines.first().canMoveUp && lines.first().canMoveDown);
    EXPECT_TRUE(lines.last().canMoveUp && !lines.last().canMoveDown);
    EXPECT_EQ(page->rows()->count(), 12);

    QStringList arrows;
    // Records each focus request as the belt's number followed by the arrow, so "1down" stands for
    // HomeBelt::top10 and its down arrow.
    QObject::connect(page.get(), &HomeLayoutSectionState::focusArrow,
                     [&arrows](int belt, const QString &arrow) { arrows.append(QString::number(belt) + arrow); });
    page->moveUp(int(HomeBelt::top10));
    page->moveDown(int(HomeBelt::movieCategories));
    page->setVisible(int(HomeBelt::movies), false);
    // Read without a wait, so both moves must ask for focus before they return. Changing the
    // visibility adds no request.
    EXPECT_EQ(arrows, (QStringList{"1down", "10up"}));
    // The visibility change reaches the lines later, hence the wait. Index 5 is still the films
    // belt, since the moves swapped just 0 with 1 and 10 with 11.
    ASSERT_TRUE(waitUntil([&] { return !page->lines()[5].visible; }));
    EXPECT_EQ(page->lines()[0].belt, HomeBelt::top10);
    EXPECT_EQ(page->lines()[11].belt, HomeBelt::movieCategories);
    // The model that QML reads must follow the same order as lines().
    EXPECT_EQ(page->rows()->rows()[0].value(QStringLiteral("belt")).toInt(), int(HomeBelt::top10));
    // The order is stored by belt name, and that name is not the label key: "top10" here, "top_10"
    // in the labels above.
    EXPECT_EQ(m_prefs->getStringList(QStringLiteral("home_belt_order"))->first(), QStringLiteral("top10"));

    page->reset();
    // Reset treats the two keys differently. The hidden set is written as an empty list, because
    // an absent key would bring back the two belts that are hidden by default, while the order key
    // is removed and so falls back to the default order.
    ASSERT_TRUE(waitUntil([&] { return m_prefs->getStringList(QStringLiteral("hidden_home_belts")) == QStringList(); }));
    EXPECT_FALSE(m_prefs->getStringList(QStringLiteral("home_belt_order")).has_value());
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(page->lines()[i].belt, defaultHomeBeltOrder()[i]);
        // Holds for all twelve, including the two that were off when the page was first opened.
        EXPECT_TRUE(page->lines()[i].visible) << i;
    }
}

TEST_F(AppearancePagesTest, DiscoverCardsKeepTheirStateWhileTheRowIsHidden)
{
    // Hides an id that the page does not list, to show further down that the page's own writes
    // carry it along unchanged.
    m_prefs->setStringList(QStringLiteral("hidden_discover"), {QStringLiteral("files")});
    auto page = made<DiscoverSectionState>();
    const QList<QVariantMap> &cards = page->cards()->rows();
    ASSERT_EQ(cards.size(), 12);
    for (const QVariantMap &card : cards) {
        EXPECT_NE(card.value(QStringLiteral("cardId")).toString(), QStringLiteral("files"));
        EXPECT_TRUE(card.value(QStringLiteral("cardOn")).toBool());
    }
    // Reads the rows afresh on each call because the cards change during the test. An id that is
    // not listed gives false, the same as a card that is off.
    const auto on = [&](const char *id) {
        for (const QVariantMap &card : page->cards()->rows()) {
            if (card.value(QStringLiteral("cardId")).toString() == QLatin1String(id))
                return card.value(QStringLiteral("cardOn")).toBool();
        }
        return false;
    };
    page->setCardOn(QStringLiteral("news"), false);
    ASSERT_TRUE(waitUntil([&] { return !on("news"); }));
    // This id has no card, so the call must change nothing; the last check of the test relies on
    // that.
    page->setCardOn(QStringLiteral("files"), true);

    page->setRowShown(false);
    EXPECT_FALSE(page->rowShown());
    // The stored flag is the inverse of the switch: a row that is not shown is stored as true.
    EXPECT_EQ(m_prefs->getBool(QStringLiteral("discover_row_hidden")), std::optional<bool>(true));
    // With the row hidden, both calls must be ignored. One tries to switch a card off and the
    // other to switch one on, so each direction is covered.
    page->setCardOn(QStringLiteral("radio"), false);
    page->setCardOn(QStringLiteral("news"), true);
    // Nothing is expected to happen, so there is no condition to wait for. The short spin gives an
    // unwanted write time to show up before the checks.
    spin(50);
    EXPECT_TRUE(on("radio"));
    EXPECT_FALSE(on("news"));

    page->setRowShown(true);
    // Showing the row again brings back the card states from before it was hidden, with "news"
    // still off.
    EXPECT_FALSE(on("news"));
    page->setCardOn(QStringLiteral("news"), true);
    ASSERT_TRUE(waitUntil([&] { return on("news"); }));
    EXPECT_EQ(m_prefs->getStringList(QStringLiteral("hidden_discover")), QStringList{"files"}) << "files is never changed here";

}

TEST_F(AppearancePagesTest, ACardSwitchedOffAndOnLeavesAnEmptyStoredSet)
{
    auto page = made<DiscoverSectionState>();
    // Checked first, because an absent key and an empty list are different states: the test starts
    // from the one and ends with the other.
    EXPECT_FALSE(m_prefs->getStringList(QStringLiteral("hidden_discover")).has_value());
    page->setCardOn(QStringLiteral("trivia"), false);
    ASSERT_TRUE(waitUntil([&] { return m_prefs->getStringList(QStringLiteral("hidden_discover")) == QStringList{"trivia"}; }));
    page->setCardOn(QStringLiteral("trivia"), true);
    // An optional without a value does not equal an empty list, so this wait succeeds just when
    // the key exists and holds nothing.
    ASSERT_TRUE(waitUntil([&] { return m_prefs->getStringList(QStringLiteral("hidden_discover")) == QStringList(); }));
}

// Adds a real window, a QML engine and a navigator, so that focus and key presses go through the
// actual pages.
class AppearancePagesOnScreen : public AppearancePagesTest
{
protected:
    void TearDown() override
    {
        // The view is destroyed while the container that its items use still exists; the base
        // TearDown comes after it.
        m_view.reset();
        AppearancePagesTest::TearDown();
    }
    // Builds the navigator on the first call and pushes onto the same one afterwards. The route
    // name must be a known one, because the lookup result is dereferenced unchecked. Returns null
    // if the navigator or the page's item does not appear.
    QQuickItem *open(const char *route)
    {
        QString error;
        if (!m_nav)
            m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("appearance_pages_test"), &error);
        EXPECT_TRUE(m_nav) << error.toStdString();
        if (!m_nav)
            return nullptr;
        NavRoute *pushed = m_nav->push(QVariant(settingsRoute(QString::fromLatin1(route))->page));
        if (!pushed || !waitUntil([&] { return pushed->item() != nullptr; }))
            return nullptr;
        return pushed->item();
    }
    QQuickItem *focused() { return m_window.activeFocusItem(); }
    // The named item inside the row named `row`.
    QQuickItem *in(QQuickItem *page, const QString &row, const char *name) { return itemNamed(itemNamed(page, row), QString::fromLatin1(name)); }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    // Borrowed, not owned here. Null until the first open(), and not to be used once m_view is
    // reset.
    Navigator *m_nav = nullptr;
};

TEST_F(AppearancePagesOnScreen, DisplayChipsTakeFocusOnTheCurrentSizeAndScaleTheText)
{
    QQuickItem *page = open("display");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property("title").toString(), QStringLiteral("Display"));
    QQuickItem *autoPreview = itemNamed(page, QStringLiteral("autoPreviewRow"));
    QQuickItem *selected = itemNamed(page, QStringLiteral("scaleChip1"));
    ASSERT_TRUE(autoPreview && selected);
    // Waits for the page to place its own first focus. Otherwise that could arrive after the
    // forced focus below and undo it.
    EXPECT_TRUE(waitUntil([&] { return itemNamed(page, QStringLiteral("channelLogosRow"))->hasActiveFocus(); }));
    EXPECT_EQ(itemNamed(page, QStringLiteral("displaySizePercent"))->property("text").toString(), QStringLiteral("90%"));

    autoPreview->forceActiveFocus();
    // Moves down from the row outside the chips. Wherever the chips lie on screen, the entry rule
    // must bring focus to the selected one, chip 1 for the unset 90%.
    ASSERT_TRUE(moveFocusDirectionally(&m_window, DpadFocus::Direction::Down));
    EXPECT_TRUE(waitUntil([&] { return selected->hasActiveFocus(); }));

    QQuickItem *title = itemNamed(page, QStringLiteral("settingsTitle"));
    const int before = title->property("font").value<QFont>().pixelSize();
    // The title is already scaled when the page opens, by the default 0.9 and with the same
    // rounding to whole pixels.
    EXPECT_EQ(before, int(std::round(ZelvoType::displaySmall().pixelSize * 0.9)));
    // OK on 120%, then on "Default".
    QQuickItem *largest = itemNamed(page, QStringLiteral("scaleChip4"));
    largest->forceActiveFocus();
    QTest::keyClick(&m_window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return m_prefs->getDouble(QStringLiteral("ui_scale")) == std::optional<double>(1.2); }));
    // The open page must grow its text by itself; it is not pushed again after the choice.
    EXPECT_TRUE(waitUntil([&] { return title->property("font").value<QFont>().pixelSize() > before; }));

    itemNamed(page, QStringLiteral("scaleChip2"))->forceActiveFocus();
    QTest::keyClick(&m_window, Qt::Key_Return);
    // At 1.0 the title has the unscaled size of its style, which is larger than the size it opened
    // with.
    EXPECT_TRUE(waitUntil([&] { return title->property("font").value<QFont>().pixelSize() == int(ZelvoType::displaySmall().pixelSize); }));
}

TEST_F(AppearancePagesOnScreen, HomeLayoutFocusFollowsTheMovedBelt)
{
    QQuickItem *page = open("home_layout");
    ASSERT_TRUE(page);
    // Row names carry the belt's number, for example homeBelt_1 for HomeBelt::top10, so a row is
    // found by its belt and not by its place in the list.
    const auto row = [](HomeBelt belt) { return QStringLiteral("homeBelt_") + QString::number(int(belt)); };
    // The first belt cannot move up, so the page starts on its down arrow.
    EXPECT_TRUE(waitUntil([&] { return focused() == in(page, row(HomeBelt::continueWatching), "beltDown"); }));

    in(page, row(HomeBelt::top10), "beltUp")->forceActiveFocus();
    QTest::keyClick(&m_window, Qt::Key_Return);
    // Looks the arrow up again on each try, since a move may replace the row's items. The extra
    // focused() test matters: without it, no focus and no such item would compare as two equal
    // nulls.
    EXPECT_TRUE(waitUntil([&] { return focused() && focused() == in(page, row(HomeBelt::top10), "beltDown"); }));
    EXPECT_FALSE(in(page, row(HomeBelt::top10), "beltUp")->isEnabled()) << "the top arrow is no focus stop";

    in(page, row(HomeBelt::movieCategories), "beltDown")->forceActiveFocus();
    QTest::keyClick(&m_window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return focused() && focused() == in(page, row(HomeBelt::movieCategories), "beltUp"); }));

    // The switch's stop flips the belt.
    in(page, row(HomeBelt::shorts), "beltSwitch")->forceActiveFocus();
    QTest::keyClick(&m_window, Qt::Key_Return);
    // Two belts start hidden with no stored set. Switching one of them on writes the whole
    // remaining set, which leaves the other as its single entry.
    EXPECT_TRUE(waitUntil([&] { return m_prefs->getStringList(QStringLiteral("hidden_home_belts")) == QStringList{"shared_with_me"}; }));

    itemNamed(page, QStringLiteral("homeLayoutReset"))->forceActiveFocus();
    QTest::keyClick(&m_window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return m_prefs->getStringList(QStringLiteral("hidden_home_belts")) == QStringList(); }));
    EXPECT_FALSE(m_prefs->getStringList(QStringLiteral("home_belt_order")).has_value());
}

TEST_F(AppearancePagesOnScreen, DiscoverPageListsTwelveCardsThatTheHiddenRowLocks)
{
    QQuickItem *page = open("discover");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property("title").toString(), QStringLiteral("Discover row"));
    QQuickItem *rowSwitch = itemNamed(page, QStringLiteral("discoverRowSwitch"));
    EXPECT_TRUE(waitUntil([&] { return rowSwitch->hasActiveFocus(); }));
    QStringList cards;
    // A std::function, because the lambda has to call itself for the children. It walks the items
    // that really exist, so all twelve cards must have been created, not just modelled.
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->objectName().startsWith(QStringLiteral("discoverCard_")))
            cards.append(item->objectName());
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(page);
    EXPECT_EQ(cards.size(), 12) << cards.join(u',').toStdString();
    EXPECT_FALSE(cards.contains(QStringLiteral("discoverCard_files")));

    QQuickItem *trivia = itemNamed(page, QStringLiteral("discoverCard_trivia"));
    ASSERT_TRUE(trivia);
    // The row switch already has the focus from the wait above, so this key press hides the row.
    QTest::keyClick(&m_window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return m_prefs->getBool(QStringLiteral("discover_row_hidden")) == std::optional<bool>(true); }));
    trivia->forceActiveFocus();
    QTest::keyClick(&m_window, Qt::Key_Return);
    spin(50);
    EXPECT_TRUE(trivia->property("checked").toBool()) << "a card of the hidden row shows its state and keeps it";
    // The key is still absent, so the press on the locked card wrote nothing at all, not even an
    // unchanged set.
    EXPECT_FALSE(m_prefs->getStringList(QStringLiteral("hidden_discover")).has_value());

    rowSwitch->forceActiveFocus();
    QTest::keyClick(&m_window, Qt::Key_Return);
    // Showing the row again stores false and does not remove the key.
    EXPECT_TRUE(waitUntil([&] { return m_prefs->getBool(QStringLiteral("discover_row_hidden")) == std::optional<bool>(false); }));
    trivia->forceActiveFocus();
    QTest::keyClick(&m_window, Qt::Key_Return);
    // The same key press on the same card that was ignored above now takes effect.
    EXPECT_TRUE(waitUntil([&] { return !trivia->property("checked").toBool(); }));
    EXPECT_EQ(m_prefs->getStringList(QStringLiteral("hidden_discover")), QStringList{"trivia"});
}

} // namespace
} // namespace zv::test
