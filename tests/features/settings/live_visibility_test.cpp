// "Live TV categories" and the channels page of a category, against the stand-in panel, a real
// database and the real hidden sets.

#include "features/settings/category_channels_section.h"
#include "features/settings/live_categories_section.h"

#include "state/live/live_lists_fixture.h"

#include "core/shell/beta_flag.h"
#include "features/settings/bulk_selection.h"
#include "features/settings/visibility_rows_model.h"
#include "state/category_order.h"
#include "state/cross_device_sync.h"

namespace zv::test {
namespace {

const QString liveCategoriesAction = QStringLiteral("get_live_categories");
const QString liveStreamsAction = QStringLiteral("get_live_streams");

QStringList stored(PreferencesStore &prefs, const char *key)
{
    // The marker keeps a key that was not written apart from one holding an empty list. Tests
    // depend on that: a cancelled hide leaves the key absent, showing again leaves an empty list.
    return prefs.getStringList(QString::fromLatin1(key)).value_or(QStringList{QStringLiteral("<absent>")});
}

// What the pages asked: every question's title and body, and the answer to give.
struct Asked
{
    QStringList titles;
    QStringList bodies;
    bool answer = true;
    VisibilityConfirm confirm()
    {
        // The callback points back at this object, so it must outlive the page that holds it.
        // Resetting it by assignment is fine, as its address stays the same. Body comes before
        // title, and since both are strings a swap would still compile.
        return [this](QString body, QString title) -> QCoro::Task<bool> {
            titles << title;
            bodies << body;
            co_return answer;
        };
    }
    VisibilityAlert alert()
    {
        return [this](QString body, QString title) -> QCoro::Task<void> {
            titles << title;
            bodies << body;
            co_return;
        };
    }
};

class LiveCategoriesPage : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        // The answers are in place before the playlist is added, so the first fetch already sees
        // these three categories.
        m_panel.setAnswer(liveCategoriesAction, {}, categoriesJson({{"10", "X"}, {"20", "Y"}, {"30", "Z"}}));
        m_panel.setAnswer(liveStreamsAction, {}, streamsJson({{"11", "x1", "10"}, {"21", "y1", "20"}}));
        addPanel();
        waitForActiveRepo();
    }
    std::unique_ptr<LiveCategoriesSectionState> page()
    {
        auto state = std::make_unique<LiveCategoriesSectionState>();
        // The callback refers to the fixture's m_asked, which outlives the section that a test
        // holds locally.
        state->setConfirm(m_asked.confirm());
        state->attach(c());
        // An empty list also counts as Ready, so rows are waited for as well. EXPECT is used
        // because ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(waitUntil([&] { return state->listState() == LiveCategoriesSectionState::Ready && state->rows()->count() > 0; }));
        return state;
    }
    QStringList shownIds(const LiveCategoriesSectionState &state)
    {
        return state.rows()->ids();
    }

    Asked m_asked;
};

TEST_F(LiveCategoriesPage, TheBarAndTheTileWriteOnlyWhatTheyName)
{
    // 99 and 12 are not in the panel's answers, and the key ending in q belongs to another
    // playlist. The steps below show which of these each action may touch.
    runTask(c().read(hiddenLiveCategoriesProvider.notifier()).hideAll({"10", "99"}));
    runTask(c().read(hiddenChannelsProvider.notifier()).hideAll({"11", "12"}));
    m_prefs->setStringList(QStringLiteral("hidden_channels::q"), {"71"});
    auto state = page();
    // 12 is counted though the panel does not list it, so the number is the size of the hidden
    // set.
    ASSERT_TRUE(waitUntil([&] { return state->hiddenChannelCount() == 2; }));
    EXPECT_EQ(state->hiddenChannelsSubtitleText(), QStringLiteral("2 hidden · tap to unhide all"));
    EXPECT_FALSE(state->rows()->isShown(0));
    EXPECT_TRUE(state->rows()->isShown(1));

    // The steps build on each other and must keep this order. "hide all" starts from 10 and 99 and
    // appends 20 and 30; "show all" then empties the whole set, 99 included; the last step clears
    // the channels, which the first three left alone.
    const struct
    {
        const char *what;
        std::function<QCoro::Task<void>()> act;
        bool answer;
        const char *asked; // the question's title, or nothing asked
        QStringList categories;
        QStringList channels;
    } steps[] = {
        {"hide all, cancelled", [&] { return state->hideAll(); }, false, "Hide every category?", {"10", "99"}, {"11", "12"}},
        // 99 is not listed (an adult or vanished category): its state stays as it was.
        {"hide all", [&] { return state->hideAll(); }, true, "Hide every category?", {"10", "99", "20", "30"}, {"11", "12"}},
        {"show all", [&] { return state->showAll(); }, true, "Show every category?", {}, {"11", "12"}},
        {"unhide all channels, without asking", [&] { return state->unhideAllChannels(); }, true, nullptr, {}, {}},
    };
    for (const auto &step : steps) {
        m_asked = {};
        // Set after the reset, because the reset puts the answer back to true.
        m_asked.answer = step.answer;
        runTask(step.act());
        // A null title means that no question may have been asked.
        EXPECT_EQ(m_asked.titles, step.asked ? QStringList{QString::fromUtf8(step.asked)} : QStringList{}) << step.what;
        EXPECT_EQ(stored(*m_prefs, "hidden_live_categories::p"), step.categories) << step.what;
        EXPECT_EQ(stored(*m_prefs, "hidden_channels::p"), step.channels) << step.what;
        EXPECT_EQ(stored(*m_prefs, "hidden_channels::q"), QStringList{"71"}) << step.what;
    }
    // The count follows the stored set with a delay. At zero the subtitle changes from the count
    // to the hint.
    EXPECT_TRUE(waitUntil([&] { return state->hiddenChannelCount() == 0; }));
    EXPECT_EQ(state->hiddenChannelsSubtitleText(), QStringLiteral("Long-press a channel in Live TV to hide it"));
    EXPECT_TRUE(state->rows()->isShown(0));
}

TEST_F(LiveCategoriesPage, ASwitchAndTheArrowsGoThroughTheNotifiers)
{
    auto state = page();
    EXPECT_EQ(shownIds(*state), (QStringList{"10", "20", "30"}));
    runTask(state->setShown(QStringLiteral("20"), false));
    EXPECT_EQ(stored(*m_prefs, "hidden_live_categories::p"), QStringList{"20"});
    // The row's state comes back through the provider after the write, so it is waited for.
    EXPECT_TRUE(waitUntil([&] { return !state->rows()->isShown(1); }));

    runTask(state->moveUp(QStringLiteral("20")));
    // A move stores the full order as a JSON list, not just the two rows that changed places.
    EXPECT_EQ(m_prefs->getString(categoryOrderKey(CatOrderKind::live)), QStringLiteral(R"(["20","10","30"])"));
    ASSERT_TRUE(waitUntil([&] { return shownIds(*state) == QStringList{"20", "10", "30"}; })) << shownIds(*state).join(u',').toStdString();
    EXPECT_FALSE(state->rows()->isShown(0)) << "the hidden category moved with its state";
    runTask(state->moveDown(QStringLiteral("30")));
    EXPECT_EQ(shownIds(*state), (QStringList{"20", "10", "30"})) << "the last row cannot move down";
    runTask(state->setShown(QStringLiteral("20"), true));
    // Showing the last hidden category leaves an empty list behind, not a missing key.
    EXPECT_EQ(stored(*m_prefs, "hidden_live_categories::p"), QStringList{});
}

TEST_F(LiveCategoriesPage, SelectionHidesAfterConfirmingAndShowsOneByOne)
{
    auto state = page();
    state->beginSelection();
    // Selection mode starts with each of the three rows selected, so the toggle takes 10 out and
    // leaves two.
    EXPECT_EQ(state->selection()->count(), 3);
    state->selection()->toggle(QStringLiteral("10"));

    m_asked.answer = false;
    runTask(state->hideSelected());
    EXPECT_EQ(m_asked.titles, QStringList{"Hide the selected?"});
    EXPECT_TRUE(m_asked.bodies.value(0).startsWith(QStringLiteral("2 selected. They will be hidden on this device")))
        << m_asked.bodies.value(0).toStdString();
    EXPECT_TRUE(state->selection()->active()) << "Cancel keeps the mode";
    EXPECT_EQ(state->selection()->ids(), (QStringList{"20", "30"}));
    // The cancelled question wrote nothing at all: the key does not exist yet.
    EXPECT_EQ(stored(*m_prefs, "hidden_live_categories::p"), QStringList{"<absent>"});

    m_asked.answer = true;
    runTask(state->hideSelected());
    EXPECT_EQ(stored(*m_prefs, "hidden_live_categories::p"), (QStringList{"20", "30"}));
    EXPECT_FALSE(state->selection()->active());

    state->beginSelection();
    state->selection()->selectNone();
    state->selection()->toggle(QStringLiteral("30"));
    state->selection()->toggle(QStringLiteral("20"));
    // Clears the earlier question, so an empty list of titles speaks for this call alone.
    m_asked = {};
    runTask(state->showSelected());
    EXPECT_TRUE(m_asked.titles.isEmpty()) << "showing asks nothing";
    EXPECT_EQ(stored(*m_prefs, "hidden_live_categories::p"), QStringList{});
    EXPECT_FALSE(state->selection()->active());
}

TEST_F(LiveCategoriesPage, ShowSelectedShowsOneAtATimeInSelectionOrder)
{
    runTask(c().read(hiddenLiveCategoriesProvider.notifier()).hideAll({"10", "20", "30"}));
    auto state = page();
    QList<QStringList> seen;
    // Records each state the set passes through. The final state alone would not tell three single
    // steps from one bulk write.
    const auto watching = c().listen(hiddenLiveCategoriesProvider, [&](const HiddenIds *, const HiddenIds &next) { seen << next.ids(); });

    state->beginSelection();
    state->selection()->selectNone();
    for (const char *id : {"30", "10", "20"})
        state->selection()->toggle(QString::fromLatin1(id));
    runTask(state->showSelected());
    // The order is that of the toggles, 30, 10, 20, and not that of the rows. From 10, 20, 30 it
    // leaves 10 and 20, then 20, then nothing.
    EXPECT_EQ(seen, (QList<QStringList>{{"10", "20"}, {"20"}, {}}));
    EXPECT_EQ(stored(*m_prefs, "hidden_live_categories::p"), QStringList{});
}

// Built on the plain lists fixture, because LiveCategoriesPage sets up three categories and its
// page() waits for rows that do not come here.
TEST_F(LiveListsTest, AnEmptyCategoryListIsReadyWithNoRows)
{
    m_panel.setAnswer(liveCategoriesAction, {}, "[]");
    addPanel();
    waitForActiveRepo();
    LiveCategoriesSectionState state;
    state.attach(c());
    ASSERT_TRUE(waitUntil([&] { return state.listState() == LiveCategoriesSectionState::Ready; }));
    EXPECT_EQ(state.rows()->count(), 0);
    EXPECT_EQ(state.hiddenChannelsSubtitleText(), QStringLiteral("Long-press a channel in Live TV to hide it"));
}

// One category of 1,001 channels; 3,000 synced rows in use: 6 in the database, the rest
// hidden ids of another playlist.
class ChannelsPageBudget : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        XtreamCatalogue catalogue;
        catalogue.liveCategories = 1;
        // One more than the 1000 rows that remain when 3000 of 4000 are in use, so selecting the
        // whole category just fails to fit.
        catalogue.liveChannels = 1001;
        m_panel.setCatalogue(catalogue);
        addPanel();
        waitForActiveRepo();
        for (const char *kind : {"channel", "movie", "series"})
            runTask(db().addFavourite({.profileId = QStringLiteral("default"), .contentType = QString::fromLatin1(kind),
                                       .contentId = QStringLiteral("1"), .playlistId = QStringLiteral("p"), .addedAt = qint64(1)}));
        runTask(db().upsertMediaGroup({.id = QStringLiteral("g"), .profileId = QStringLiteral("default"),
                                       .contentType = QStringLiteral("channel"), .name = QStringLiteral("G"), .createdAt = qint64(1)}));
        for (const char *member : {"a", "b"})
            runTask(db().addGroupMember({.groupId = QStringLiteral("g"), .contentId = QString::fromLatin1(member),
                                         .playlistId = QStringLiteral("p"), .addedAt = qint64(1)}));
        QStringList elsewhere;
        // Three favourites, one group and its two members make 6 rows, and 2994 ids bring the
        // total to 3000.
        for (int i = 0; i < 2994; ++i)
            elsewhere << QString::number(i);
        m_prefs->setStringList(QStringLiteral("hidden_channels::other"), elsewhere);
        // Checks the set-up itself, so a change in what is counted fails here and not as a
        // puzzling refusal in a test.
        ASSERT_EQ(runTask(CrossDeviceSync::rowsInUse(c().read(appDatabaseProvider), *m_prefs)), 3000);

        m_page = std::make_unique<CategoryChannelsSectionState>();
        // The category and both callbacks are set before attaching, so they are in place when the
        // section starts loading.
        m_page->setCategoryId(XtreamCatalogue::liveCategoryId(0));
        m_page->setConfirm(m_asked.confirm());
        m_page->setAlert(m_asked.alert());
        m_page->attach(c());
        ASSERT_TRUE(waitUntil([&] { return m_page->listState() == CategoryChannelsSectionState::Ready; }));
        ASSERT_EQ(m_page->rows()->count(), 1001);
    }
    void TearDown() override
    {
        // The page uses the container and is destroyed before the fixture takes that down.
        m_page.reset();
        LiveListsTest::TearDown();
    }
    qsizetype hiddenHere() { return m_prefs->getStringList(QStringLiteral("hidden_channels::p")).value_or(QStringList{}).size(); }

    Asked m_asked;
    std::unique_ptr<CategoryChannelsSectionState> m_page;
};

TEST_F(ChannelsPageBudget, AHideThatWouldPassTheSharedRowsIsRefusedWithTheAlert)
{
    m_page->beginSelection();
    runTask(m_page->hideSelected());
    // 1001 selected against 1000 left is refused before the question is reached, and nothing is
    // stored.
    ASSERT_EQ(m_asked.titles, QStringList{"That is a lot of channels"}) << "the alert only, no question";
    EXPECT_TRUE(m_asked.bodies.value(0).startsWith(QStringLiteral("Hiding this many stores one row per channel")));
    EXPECT_TRUE(m_asked.bodies.value(0).endsWith(QStringLiteral("\n\n1001 selected · 1000 sync rows left")))
        << m_asked.bodies.value(0).toStdString();
    EXPECT_EQ(hiddenHere(), 0);
    // The selection survives the refusal, so the user can drop some channels and try again, as the
    // next step does.
    EXPECT_TRUE(m_page->selection()->active());

    m_asked = {};
    // Taking out one channel leaves 1000, exactly what is left, and an exact fit is allowed.
    m_page->selection()->toggle(XtreamCatalogue::liveStreamId(0));
    runTask(m_page->hideSelected());
    ASSERT_EQ(m_asked.titles, QStringList{"Hide the selected?"});
    EXPECT_TRUE(m_asked.bodies.value(0).startsWith(QStringLiteral("1000 selected. They will be hidden on this device")));
    EXPECT_EQ(hiddenHere(), 1000);
    EXPECT_FALSE(m_page->selection()->active());
    // Channel 0 was the one taken out of the selection, so its row stays shown while the next one
    // is hidden.
    EXPECT_TRUE(waitUntil([&] { return !m_page->rows()->isShown(1) && m_page->rows()->isShown(0); }));
}

TEST_F(ChannelsPageBudget, AFailingCountRefusesEvenOneChannel)
{
    // A plain string where a list is expected makes the counting fail. The key belongs to another
    // playlist and another kind, yet it takes part in the shared count.
    m_prefs->setString(QStringLiteral("hidden_vod_categories::x"), QStringLiteral("not a list"));
    m_page->beginSelection();
    // Replaces the full selection made by beginSelection, so a single channel is left in it.
    m_page->selection()->selectAll({XtreamCatalogue::liveStreamId(3)});
    runTask(m_page->hideSelected());
    ASSERT_EQ(m_asked.titles, QStringList{"That is a lot of channels"});
    // A count that failed is treated as nothing left, so even one channel is too many.
    EXPECT_TRUE(m_asked.bodies.value(0).endsWith(QStringLiteral("1 selected · 0 sync rows left")));
    EXPECT_EQ(hiddenHere(), 0);

    // One switch is no bulk hide: it is never budgeted.
    runTask(m_page->setShown(XtreamCatalogue::liveStreamId(3), false));
    EXPECT_EQ(hiddenHere(), 1);
    // The refused hide left channel 3 selected, so this shows the very channel the switch has just
    // hidden, then ends the selection.
    runTask(m_page->showSelected());
    EXPECT_EQ(hiddenHere(), 0);
    EXPECT_FALSE(m_page->selection()->active());
}

TEST(SyncBudget, WhatIsLeftOfFourThousandRowsDecides)
{
    // What remains is 4000 minus the rows in use and may go below zero, as 4200 gives -200. A
    // selection is allowed up to and including that number: 1000 fits into 1000, 1001 does not,
    // and an empty selection passes even with 0 left.
    const struct
    {
        int selected, inUse, remaining;
        bool allows;
    } cases[] = {
        {1000, 3000, 1000, true}, {1001, 3000, 1000, false}, {1, CrossDeviceSync::kSyncRowBudget, 0, false},
        {1, 4200, -200, false},   {0, 4000, 0, true},
    };
    for (const auto &c : cases) {
        const SyncBudget budget = syncBudgetFor(c.selected, c.inUse);
        EXPECT_EQ(budget.remaining, c.remaining) << c.selected << " of " << c.inUse;
        EXPECT_EQ(budget.allows, c.allows) << c.selected << " of " << c.inUse;
    }
}

} // namespace
} // namespace zv::test
