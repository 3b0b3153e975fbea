// The discover belt over real preferences: its columns, which cards it shows in which order,
// what a card opens on a shown root navigator, and the frame-by-frame focus return.

#include "features/home/discover_belt.h"
#include "widgets/vertical_openers.h"

#include "core/crash/maker_service_base.h"
#include "core/navigation/navigator.h"
#include "features/shell/shell_routes.h"
#include "state/app_scope_fixture.h"
#include "state/heartbeat.h"
#include "state/hidden_content_sets.h"
#include "state/preference_switches.h"
#include "state/remote_sources.h"
#include "support/root_navigator_scene.h"
#include "support/stand_in_server.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace zv::test {
namespace {

const QStringList kDiscoverAllShown{"hub",     "news",       "sports",  "radio", "podcasts", "audiobooks",
                            "trivia",  "weather",    "daily_dose", "cams", "classics", "space"};

// Works on its own copy of the list and keeps the order of what remains; an id that isn't in the
// list is ignored.
QStringList discoverIdsWithout(QStringList ids, const QStringList &gone)
{
    for (const QString &id : gone)
        ids.removeAll(id);
    return ids;
}

TEST(DiscoverLayout, FillsTheWidthWithOneToFiveColumns)
{
    // The figures fit 20 taken off the width, gaps of 12 and cards at least 150 wide once there
    // are two columns. 332 gives (332 - 20 - 12) / 2 = 150, so two columns just fit, while 331.9
    // falls back to one of 311.9. The widths 100 and 1920 reach the limits of one and five
    // columns.
    const struct
    {
        double width;
        int columns;
        double cardWidth;
    } cases[] = {{900, 5, 166.4}, {500, 3, 152}, {100, 1, 80}, {1920, 5, 370.4}, {332, 2, 150}, {331.9, 1, 311.9}};
    for (const auto &c : cases) {
        const DiscoverLayout layout = DiscoverLayout::forWidth(c.width);
        EXPECT_EQ(layout.columns, c.columns) << c.width;
        // Widths such as 166.4 have no exact binary form, so they are compared within a tiny
        // margin.
        EXPECT_NEAR(layout.cardWidth, c.cardWidth, 1e-9) << c.width;
    }
}

TEST(DiscoverFocusRestore, RetriesEachFrameUntilTheCardHoldsTheFocusAFrameAfterCentring)
{
    using Action = DiscoverFocusRestore::Action;
    using Step = DiscoverFocusRestore::Step;
    // What one frame finds, and the step due in answer to it.
    struct Look
    {
        bool onScreen;
        bool focused;
        Step expected;
    };
    // The looks of a case are consecutive frames. The same look can call for different steps: a
    // focused card is centred the first time, and the next focused frame confirms it and ends the
    // run.
    const struct
    {
        const char *what;
        QList<Look> looks;
    } cases[] = {
        {"already focused", {{true, true, {Action::centre, true}}, {true, true, {Action::none, false}}}},
        {"focus asked for first",
         {{true, false, {Action::requestFocus, true}}, {true, true, {Action::centre, true}}, {true, true, {Action::none, false}}}},
        {"not laid out yet",
         {{false, false, {Action::none, true}}, {true, false, {Action::requestFocus, true}}, {true, true, {Action::centre, true}},
          {true, true, {Action::none, false}}}},
        // Something else took the focus after the centring: it is asked for and centred again.
        {"focus lost after centring",
         {{true, true, {Action::centre, true}}, {true, false, {Action::requestFocus, true}}, {true, true, {Action::centre, true}},
          {true, true, {Action::none, false}}}},
    };
    for (const auto &c : cases) {
        // A fresh object for each case, since it remembers between frames whether the centring has
        // been done.
        DiscoverFocusRestore restore;
        restore.start(QStringLiteral("radio"));
        for (qsizetype i = 0; i < c.looks.size(); ++i) {
            const Look &look = c.looks[i];
            const Step step = restore.step(look.onScreen, look.focused);
            EXPECT_EQ(step.action, look.expected.action) << c.what << " look " << i;
            EXPECT_EQ(step.again, look.expected.again) << c.what << " look " << i;
        }
        EXPECT_FALSE(restore.running()) << c.what;
    }
}

TEST(DiscoverFocusRestore, GivesUpSilentlyAfterThirtyMoreFrames)
{
    // Whether the card never appears or appears but never takes the focus, the limit has to be the
    // same.
    for (const bool onScreen : {false, true}) {
        DiscoverFocusRestore restore;
        restore.start(QStringLiteral("radio"));
        int looks = 0;
        DiscoverFocusRestore::Step step;
        // The cap of 100 looks ends the loop if the restore never gives up, so the check below
        // fails instead of the test hanging.
        do {
            step = restore.step(onScreen, false);
            ++looks;
        } while (step.again && looks < 100);
        // The first look is not a retry, hence one more than kFrames.
        EXPECT_EQ(looks, DiscoverFocusRestore::kFrames + 1) << onScreen;
        EXPECT_FALSE(restore.running());
        // Once it has given up, even a focused card gets the default step; only a new start would
        // set it going again.
        EXPECT_EQ(restore.step(true, true), DiscoverFocusRestore::Step{});
    }
}

class DiscoverBeltTest : public AppScopeTest
{
protected:
    // The switchboard asks a stand-in that knows nothing, so only what is stored counts.
    void SetUp() override
    {
        setMakerServiceBase(m_service.url(QString()));
        AppScopeTest::SetUp();
    }
    void TearDown() override
    {
        AppScopeTest::TearDown();
        setMakerServiceBase(QUrl());
    }
    // The caller owns the controller and should let it go before disposing of the scope it is
    // attached to.
    std::unique_ptr<DiscoverBeltController> belt(ProviderContainer &scope)
    {
        auto out = std::make_unique<DiscoverBeltController>();
        out->attach(scope);
        return out;
    }

    StandInServer m_service;
};

TEST_F(DiscoverBeltTest, CardsReadInRankOrderWithoutFilesAndFollowTheSwitches)
{
    auto discover = belt(c());
    // There is no wait here: the cards are expected as soon as the controller is attached.
    EXPECT_EQ(discover->cardIds(), kDiscoverAllShown);
    EXPECT_TRUE(discover->hasContent());

    runTask(c().read(hiddenDiscoverProvider.notifier()).setHidden(QStringLiteral("news"), true));
    // value(1) gives an empty string for a shorter list, which would also end the wait, so the
    // full comparison below is the one that decides.
    ASSERT_TRUE(waitUntil([&] { return discover->cardIds().value(1) != QLatin1String("news"); }));
    EXPECT_EQ(discover->cardIds(), discoverIdsWithout(kDiscoverAllShown, {"news"})) << "sports second, the rest in their order";

    // The switch for the whole row empties the belt even though most cards are still switched on.
    c().read(discoverRowHiddenProvider.notifier()).set(true);
    ASSERT_TRUE(waitUntil([&] { return !discover->hasContent(); }));
    EXPECT_TRUE(discover->cards().isEmpty());
}

TEST_F(DiscoverBeltTest, StoredSwitchesChooseTheCards)
{
    // In the remote case radio is off, cams is on by name and the other cards aren't mentioned;
    // only radio goes, so a card without an entry counts as on.
    const struct
    {
        const char *what;
        QStringList hidden;
        bool rowHidden;
        QByteArray remote;
        QStringList shown;
    } cases[] = {
        {"nothing switched off", {}, false, {}, kDiscoverAllShown},
        {"files hidden by hand changes nothing", {"files"}, false, {}, kDiscoverAllShown},
        {"the user's switches", {"hub", "trivia", "space"}, false, {}, discoverIdsWithout(kDiscoverAllShown, {"hub", "trivia", "space"})},
        {"the remote switchboard", {}, false, R"({"discover":{"radio":{"on":false},"cams":{"on":true}}})", discoverIdsWithout(kDiscoverAllShown, {"radio"})},
        {"every card switched off", kDiscoverAllShown, false, {}, {}},
        {"the whole row hidden", {}, true, {}, {}},
    };
    for (const auto &c : cases) {
        // The preferences are written before the container is made, so the belt starts from stored
        // values and not from a change it hears about. Inside this loop c is the case and hides
        // the fixture's c().
        m_prefs->setStringList(QStringLiteral("hidden_discover"), c.hidden);
        m_prefs->setBool(QStringLiteral("discover_row_hidden"), c.rowHidden);
        // The key is removed, not left alone, because the remote case would otherwise still switch
        // radio off in the cases after it.
        if (c.remote.isEmpty())
            m_prefs->remove(RemoteSourcesNotifier::key);
        else
            m_prefs->setString(RemoteSourcesNotifier::key, QString::fromUtf8(c.remote));
        std::unique_ptr<ProviderContainer> scope = makeContainer();
        auto discover = belt(*scope);
        EXPECT_EQ(discover->cardIds(), c.shown) << c.what;
        EXPECT_EQ(discover->hasContent(), !c.shown.isEmpty()) << c.what;
        // The controller goes first, as it is attached to the scope that is about to be disposed
        // of.
        discover.reset();
        // Its request ended before the scope goes, so nothing is cut off midway.
        EXPECT_TRUE(waitUntil([&] { return !scope->read(remoteSourcesProvider.notifier()).refreshing(); }));
        scope->dispose();
    }
}

class DiscoverOpenersTest : public DiscoverBeltTest
{
protected:
    // The view was built on the fixture's scope, so it is released before the base class takes the
    // scope down.
    void TearDown() override
    {
        m_view.reset();
        DiscoverBeltTest::TearDown();
    }
    // Built on the first call and reused for the rest of the test. Tests call it before activating
    // a card, so that there is a navigator to push on.
    Navigator &navigator()
    {
        if (!m_nav) {
            QString error;
            m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("discover_openers_test"), &error);
            EXPECT_TRUE(m_nav) << error.toStdString();
        }
        return *m_nav;
    }
    std::optional<QString> activity() { return c().read(currentActivityProvider); }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(DiscoverOpenersTest, ACardOfAVerticalNotBuiltYetShowsNotAvailableUnderItsActivity)
{
    // Title and activity are listed apart because they can differ: the sports page is titled
    // "Sports Hub" but reports "Sports". The hub card is left out, as it asks for a tab and pushes
    // no page.
    const struct
    {
        const char *id;
        const char *title;
        const char *activity;
    } cases[] = {
        {"news", "News Hub", "News"},
        {"sports", "Sports Hub", "Sports"},
        {"radio", "Radio", "Radio"},
        {"podcasts", "Podcasts", "Podcasts"},
        {"audiobooks", "Audiobooks", "Audiobooks"},
        {"trivia", "Trivia", "Trivia"},
        {"weather", "Weather", "Weather"},
        {"daily_dose", "Daily Dose", "Daily Dose"},
        {"cams", "City Cams", "City Cams"},
        {"classics", "Documentaries", "Documentaries"},
        {"space", "Earth & Satellite Tracker", "Earth & Satellites"},
    };
    Navigator &nav = navigator();
    auto discover = belt(c());
    // A known starting activity, so the loop can tell that a closed page has put it back.
    c().set(currentActivityProvider, std::optional<QString>(QStringLiteral("Home")));
    for (const auto &card : cases) {
        discover->activate(QString::fromLatin1(card.id));
        EXPECT_EQ(c().read(lastOpenedDiscoverIdProvider), std::optional<QString>(QString::fromLatin1(card.id)));
        // The root and one page. This also fails if the page of the card before is still on the
        // stack.
        ASSERT_EQ(nav.depth(), 2) << card.id;
        NavRoute *route = nav.currentRoute();
        ASSERT_TRUE(waitUntil([&] { return route->item() != nullptr; })) << card.id;
        QQuickItem *page = itemNamed(route->item(), QStringLiteral("notAvailablePage"));
        ASSERT_TRUE(page) << card.id;
        EXPECT_EQ(page->property("title").toString(), QString::fromUtf8(card.title)) << card.id;
        EXPECT_EQ(activity(), std::optional<QString>(QString::fromUtf8(card.activity))) << card.id;

        nav.pop();
        // The activity may return a little after the pop, and the next card must start from "Home"
        // again.
        EXPECT_TRUE(waitUntil([&] { return activity() == std::optional<QString>(QStringLiteral("Home")); }))
            << card.id << " gives the activity back when it goes";
    }
    // Cards that push a page must leave the tab request untouched.
    EXPECT_EQ(c().read(requestShellTabProvider), std::nullopt);
}

TEST_F(DiscoverOpenersTest, TheHubCardAsksForTheHubTabAndIsRememberedForTheNextReturn)
{
    Navigator &nav = navigator();
    auto discover = belt(c());
    discover->activate(QStringLiteral("hub"));
    EXPECT_EQ(c().read(requestShellTabProvider), std::optional<int>(5));
    EXPECT_EQ(nav.depth(), 1) << "no page of its own";
    EXPECT_EQ(c().read(lastOpenedDiscoverIdProvider), std::optional<QString>(QStringLiteral("hub")));

    // A card that is not shown does nothing.
    c().set(requestShellTabProvider, std::optional<int>());
    runTask(c().read(hiddenDiscoverProvider.notifier()).setHidden(QStringLiteral("radio"), true));
    // The belt takes up the switch a little later, and activate has to be tried after radio has
    // left its cards.
    ASSERT_TRUE(waitUntil([&] { return !discover->cardIds().contains(QStringLiteral("radio")); }));
    discover->activate(QStringLiteral("radio"));
    // "files" is not among the cards even with nothing switched off, so it is refused like the
    // hidden radio.
    discover->activate(QStringLiteral("files"));
    EXPECT_EQ(nav.depth(), 1);
    // A refused card must not replace the remembered one, or the next return would look for a card
    // that isn't there.
    EXPECT_EQ(c().read(lastOpenedDiscoverIdProvider), std::optional<QString>(QStringLiteral("hub")));
}

} // namespace
} // namespace zv::test
