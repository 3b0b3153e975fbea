// The hub hero on a fake clock: its five slides, Left and Right around the ends, paging every
// 8 s only while the focus is elsewhere, the slide kept for the next visit, and what its button
// opens before and after the categories arrive.

#include "features/hub/hub_hero_controller.h"

#include "core/async/clock.h"
#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "features/hub/hub_pages.h"
#include "features/hub/hub_state.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// Time moves here by advanceMs alone, so the paging periods can be checked to the millisecond. The
// slide is read in two ways: from the controller, and through index() from the container, where it
// stays when the controller is gone.
class HubHeroTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_container = std::make_unique<ProviderContainer>(std::vector<Override>{
            hubClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            // The categories arrive 30 s into the test.
            hubCategoriesProvider.overrideWith([this](Ref) -> QCoro::Task<QList<HubCat>> {
                // The sleep is on the fake clock, so the provider has no value until a test has
                // advanced 30,000 ms in all. That gap is what lets a test open a slide before its
                // category is delivered.
                co_await m_clock.sleepMs(30'000);
                QList<HubCat> cats = hubBuiltInCats();
                // A title that differs from the built-in one shows later which of the two was
                // opened.
                cats[0].title = QStringLiteral("Delivered Cams");
                co_return cats;
            }),
        });
    }
    // The hero is attached to the container and the view was shown with it, so both go before the
    // container is disposed.
    void TearDown() override
    {
        m_hero.reset();
        m_view.reset();
        m_container->dispose();
    }

    // The controller is built and attached on the first call, and built anew after m_hero.reset().
    // Paging starts with it, so a test calls this before it advances the clock.
    HubHeroController &hero()
    {
        if (!m_hero) {
            m_hero = std::make_unique<HubHeroController>();
            m_hero->attach(*m_container);
        }
        return *m_hero;
    }
    int index() { return m_container->read(hubHeroSlideProvider); }

    // Declared first and so destroyed last: the container holds a pointer to this clock through
    // its override.
    FakeClock m_clock;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<HubHeroController> m_hero;
    std::unique_ptr<QQuickItem> m_view;
};

TEST_F(HubHeroTest, FiveFixedSlidesWithSafePictureNames)
{
    QStringList slugs;
    for (const HubHeroSlide &slide : hubHeroSlides()) {
        slugs.append(slide.slug);
        EXPECT_EQ(slide.picture, QStringLiteral("assets/hub/hero_") + slide.slug + QStringLiteral(".webp"));
    }
    EXPECT_EQ(slugs, (QStringList{"live_cams", "sports", "crime", "documentaries", "ufo"}));
    EXPECT_EQ(hero().title(), QStringLiteral("The world, live"));
    EXPECT_EQ(hero().buttonLabel(), QStringLiteral("Explore Live Cams"));
}

TEST_F(HubHeroTest, LeftAndRightWrapAroundAndAreConsumedOtherKeysPass)
{
    hero().setFocused(true);
    // Left from slide 0 wraps to slide 4, and the Right that follows wraps back from 4 to 0.
    EXPECT_TRUE(hero().handleKey(Qt::Key_Left));
    EXPECT_EQ(hero().currentIndex(), 4);
    EXPECT_EQ(index(), 4) << "the holder keeps it";
    EXPECT_EQ(hero().title(), QStringLiteral("Beyond the known"));
    EXPECT_TRUE(hero().handleKey(Qt::Key_Right));
    EXPECT_EQ(hero().currentIndex(), 0);
    for (int i = 0; i < 3; ++i)
        hero().handleKey(Qt::Key_Right);
    EXPECT_EQ(hero().currentIndex(), 3) << "each press or repeat steps once";
    // A false result leaves the key to the caller. Return and Select are among these, as opening
    // goes through open().
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Select})
        EXPECT_FALSE(hero().handleKey(key)) << key;
    EXPECT_EQ(hero().currentIndex(), 3);
}

TEST_F(HubHeroTest, PagesEveryEightSecondsOnlyWhileNotFocused)
{
    hero();
    EXPECT_TRUE(hero().paging());
    // One millisecond short of the period must not turn the slide; the next one completes 8,000 ms
    // and does.
    m_clock.advanceMs(7'999);
    EXPECT_EQ(index(), 0);
    m_clock.advanceMs(1);
    EXPECT_EQ(index(), 1);
    m_clock.advanceMs(8'000);
    EXPECT_EQ(index(), 2);

    hero().setFocused(true);
    EXPECT_FALSE(hero().paging());
    // Were paging still running, 60,000 ms would make seven turns and take slide 2 to slide 4.
    m_clock.advanceMs(60'000);
    EXPECT_EQ(index(), 2) << "never while focused";

    // Losing the focus starts a full new period; the time spent focused does not count towards it.
    hero().setFocused(false);
    m_clock.advanceMs(7'999);
    EXPECT_EQ(index(), 2);
    m_clock.advanceMs(1);
    EXPECT_EQ(index(), 3) << "once, 8 s after the focus left";
    m_clock.advanceMs(8'000);
    EXPECT_EQ(index(), 4) << "then every 8 s";
    m_clock.advanceMs(8'000);
    EXPECT_EQ(index(), 0);
}

TEST_F(HubHeroTest, AStepGivesAFullPeriodAndTheSlideOutlivesTheHero)
{
    hero();
    m_clock.advanceMs(5'000);
    // The step comes 5,000 ms into the first period. If that period ran on, it would turn the
    // slide again after 3,000 ms more, well before the 7,999 ms checked below.
    hero().step(1);
    EXPECT_EQ(index(), 1);
    m_clock.advanceMs(7'999);
    EXPECT_EQ(index(), 1) << "no turn 8 s after the earlier start";
    m_clock.advanceMs(1);
    EXPECT_EQ(index(), 2);

    // The next hero() call builds a new controller, which takes its slide from the container and
    // does not start again at 0.
    m_hero.reset();
    m_clock.advanceMs(40'000);
    EXPECT_EQ(index(), 2) << "a hero gone pages nothing";
    EXPECT_EQ(hero().currentIndex(), 2) << "coming back shows the same slide";
}

TEST_F(HubHeroTest, TheButtonOpensTheBuiltInBeforeTheDataAndTheDeliveredOneAfter)
{
    QQmlEngine engine;
    QQuickWindow window;
    QString error;
    Navigator *nav = showRootNavigator(engine, *m_container, window, m_view, QStringLiteral("hub_hero_test"), &error);
    ASSERT_TRUE(nav) << error.toStdString();
    // Reads the category of the page just opened and pops that page, so the next open starts from
    // the root again. The value is copied out before the pop. The result is empty both when no
    // page was pushed and when the page has no category.
    auto opened = [&]() -> std::optional<HubCat> {
        if (nav->depth() != 2)
            return std::nullopt;
        const QVariant category = nav->currentRoute()->properties().value(QStringLiteral("category"));
        nav->pop();
        if (!category.canConvert<HubCat>())
            return std::nullopt;
        return category.value<HubCat>();
    };

    // Focus holds slide 0 during the 30,000 ms advance below, which would otherwise make three
    // turns.
    hero().setFocused(true);
    hero().open();
    std::optional<HubCat> first = opened();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->slug, QStringLiteral("live_cams"));
    EXPECT_EQ(first->title, hubCategoryInfo(HubCategory::liveCams).title);

    m_clock.advanceMs(30'000);
    // Moving the clock ends the provider's sleep, but its value may take some event turns to show.
    ASSERT_TRUE(waitUntil([&] { return m_container->read(hubCategoriesProvider).hasValue(); }));
    EXPECT_EQ(hero().currentIndex(), 0) << "focused all along";
    hero().open();
    std::optional<HubCat> second = opened();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->title, QStringLiteral("Delivered Cams"));

    // Slide 1 is sports: its hub, not a category screen.
    hero().step(1);
    hero().open();
    // The depth is checked first because opened() is also empty when nothing was pushed.
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_FALSE(opened()) << "the sports hub takes no category";
}

} // namespace
} // namespace zv::test
