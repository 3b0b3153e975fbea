// The film and series category pages over the stand-in panel, a real database and preferences.

#include "features/settings/category_visibility_section.h"
#include "features/settings/settings_routes.h"

#include "core/navigation/navigator.h"
#include "support/root_navigator_scene.h"

#include "state/catalog/vod_repository.h"
#include "state/category_order.h"
#include "state/content_actions/content_actions_fixture.h"
#include "state/hidden_content_sets.h"
#include "state/parental/adult_filter.h"
#include "state/preference_switches.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zv::test {
namespace {

// Builds the panel's answer to a category request. The array keeps the order of the argument,
// which the tests rely on when they compare the order on the page. Ids are written as JSON
// strings, not numbers.
QByteArray categoriesJson(const QList<std::pair<const char *, const char *>> &idAndName)
{
    QJsonArray out;
    for (const auto &[id, name] : idAndName)
        out.append(QJsonObject{{QStringLiteral("category_id"), QString::fromLatin1(id)},
                               {QStringLiteral("category_name"), QString::fromUtf8(name)}});
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

class CategoryVisibilityTest : public ContentActionsTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // Adult content is hidden, yet both sets of adult category ids are empty, so in these
        // tests a category can be left out just because of its name. The coroutines take their
        // arguments by value, since a coroutine's frame keeps copies of those alive while a
        // reference could outlive its target.
        return {
            adultVisibilityProvider.overrideWithValue(AdultVisibility::hidden),
            adultCategoryIdsProvider.overrideWith([](Ref) -> QCoro::Task<QSet<QString>> { co_return QSet<QString>{}; }),
            adultVodCategoryIdsForPlaylistProvider.overrideWith(
                [](Ref, QString) -> QCoro::Task<std::optional<QSet<QString>>> { co_return QSet<QString>{}; }),
        };
    }
    // The kind is set before attaching, so the state already knows which categories to follow when
    // it meets the container. The caller owns the result.
    std::unique_ptr<CategoryVisibilitySectionState> page(const char *kind)
    {
        auto out = std::make_unique<CategoryVisibilitySectionState>();
        out->setKind(QString::fromLatin1(kind));
        out->attach(c());
        return out;
    }
    // Puts order and visibility into one string: the ids in display order, with a "-" after each
    // hidden one. "101 102- 104" means three rows with the middle one hidden.
    static QString idsOf(const CategoryVisibilitySectionState &page)
    {
        QStringList ids;
        for (const CategoryVisibilityLine &line : page.lines())
            ids.append(line.id + (line.visible ? QString() : QStringLiteral("-")));
        return ids.join(QLatin1Char(' '));
    }
    // Waits until the whole list matches, because categories and preference changes arrive
    // asynchronously. It returns false and does not fail by itself, so a caller can print the
    // actual list.
    bool settles(const CategoryVisibilitySectionState &page, const char *ids)
    {
        return waitUntil([&] { return idsOf(page) == QString::fromLatin1(ids); });
    }
    QStringList stored(const QString &key) const { return m_prefs->getStringList(key).value_or(QStringList{"<none>"}); }
};

TEST(CategoryVisibilityLines, ArrowsSubtitlesAndFocus)
{
    // Makes n categories with the ids "0", "1" and so on, so the hidden set below can name a row
    // by its index.
    const auto categories = [](int n) {
        QList<Category> out;
        for (int i = 0; i < n; ++i)
            out.append(Category(CategoryFields{QString::number(i), QStringLiteral("C%1").arg(i), std::nullopt}));
        return out;
    };
    const QList<CategoryVisibilityLine> one = categoryVisibilityLines(categories(1), {QStringLiteral("0")});
    ASSERT_EQ(one.size(), 1);
    // A single category has nowhere to move and gets no arrows at all, unlike the end rows of a
    // longer list, which keep both and lose the use of one.
    EXPECT_FALSE(one[0].hasArrows);
    EXPECT_FALSE(one[0].visible);
    EXPECT_EQ(one[0].subtitleKey, QStringLiteral("hidden_toggle_on"));
    const QList<CategoryVisibilityLine> three = categoryVisibilityLines(categories(3), {});
    // Just the first row asks for the initial focus.
    EXPECT_TRUE(three[0].autofocus && three[0].hasArrows && !three[0].canMoveUp && three[0].canMoveDown);
    EXPECT_TRUE(!three[1].autofocus && three[1].canMoveUp && three[1].canMoveDown);
    EXPECT_TRUE(three[2].canMoveUp && !three[2].canMoveDown);
    EXPECT_EQ(three[2].subtitleKey, QStringLiteral("visible"));
}

TEST_F(CategoryVisibilityTest, FilmPageFlipsMovesAndHidesOnlyWhatItLists)
{
    // The answer is set before the panel is added, so a request made at that moment already finds
    // it. Category 103 is there to be filtered out by its name.
    m_panel.setAnswer(QStringLiteral("get_vod_categories"), QString(),
                      categoriesJson({{"101", "Drama"}, {"102", "Comedy"}, {"103", "XXX Adult"}, {"104", "Sport"}}));
    addPanel();
    waitForPlaylists(1);
    auto films = page("movie");
    EXPECT_EQ(films->titleKey(), QStringLiteral("movie_categories"));
    // Three of the four categories are listed, and 103 is not among them.
    ASSERT_TRUE(settles(*films, "101 102 104")) << idsOf(*films).toStdString();
    EXPECT_EQ(films->status(), CategoryVisibilitySectionState::Status::Ready);

    // The name and the switch both flip.
    films->toggle(QStringLiteral("102"));
    ASSERT_TRUE(settles(*films, "101 102- 104"));
    // The key ends in the id of the playlist, "p" here, so each playlist has a hidden set of its
    // own.
    EXPECT_EQ(stored(QStringLiteral("hidden_vod_categories::p")), QStringList{"102"});
    // The wait above lets the first flip settle, so this second one starts from a row that is
    // shown as hidden.
    films->toggle(QStringLiteral("102"));
    ASSERT_TRUE(settles(*films, "101 102 104"));

    // Row 2 up: the order is saved with the displayed ids and the list re-sorts.
    films->moveUp(QStringLiteral("102"));
    ASSERT_TRUE(settles(*films, "102 101 104"));
    // The order is one string holding a JSON array, not a string list like the hidden set. It
    // contains the ids on display, so 103 is absent.
    EXPECT_EQ(m_prefs->getString(categoryOrderKey(CatOrderKind::movie)), QStringLiteral(R"(["102","101","104"])"));
    // The model that QML reads must be sorted again too, not just lines().
    EXPECT_EQ(films->rows()->rows().first().value(QStringLiteral("categoryId")).toString(), QStringLiteral("102"));

    // Hide all takes the listed ids only: the adult category keeps its state.
    films->hideAllListed();
    ASSERT_TRUE(settles(*films, "102- 101- 104-"));
    // The ids are stored in display order, hence 102 first, and 103 has not been added.
    EXPECT_EQ(stored(QStringLiteral("hidden_vod_categories::p")), (QStringList{"102", "101", "104"}));
    films->showAll();
    ASSERT_TRUE(settles(*films, "102 101 104"));
    EXPECT_EQ(stored(QStringLiteral("hidden_vod_categories::p")), QStringList());
}

TEST_F(CategoryVisibilityTest, AnotherScopeShowsThatPlaylistsCategoriesAndHiddenSet)
{
    XtreamPanel other;
    m_panel.setAnswer(QStringLiteral("get_vod_categories"), QString(), categoriesJson({{"101", "Drama"}, {"102", "Comedy"}}));
    other.setAnswer(QStringLiteral("get_vod_categories"), QString(), categoriesJson({{"301", "Cinema"}}));
    other.setAnswer(QStringLiteral("get_series_categories"), QString(), QByteArray("[]"));
    // Hides a category for the second playlist alone, so the test can tell which playlist's set
    // the page reads.
    m_prefs->setStringList(QStringLiteral("hidden_vod_categories::q"), {QStringLiteral("301")});
    addPanel();
    addPanel(QStringLiteral("q"), false, 1, &other);
    waitForPlaylists(2);
    auto films = page("movie");
    ASSERT_TRUE(settles(*films, "101 102"));

    // Changes the scope under a page that is already attached. The same object must switch both
    // its categories and its hidden set, giving "301-" where it had "101 102".
    c().set(vodScopeProvider, std::optional<QString>(QStringLiteral("q")));
    ASSERT_TRUE(settles(*films, "301-")) << idsOf(*films).toStdString();
    EXPECT_FALSE(films->lines()[0].hasArrows) << "one category shows no arrows";

    auto series = page("series");
    EXPECT_EQ(series->titleKey(), QStringLiteral("series_categories"));
    // Waits for the status, since having no rows would not by itself tell an empty answer from one
    // that has not arrived.
    EXPECT_TRUE(waitUntil([&] { return series->status() == CategoryVisibilitySectionState::Status::Empty; }));
    EXPECT_TRUE(series->rows()->rows().isEmpty());
}

// Depth-first search that also compares the starting item. It accepts null and returns null for
// it, so calls can be nested: while a row does not exist yet, looking for a name inside it simply
// finds nothing.
QQuickItem *categoryPageItem(QQuickItem *from, const QString &name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = categoryPageItem(child, name))
            return found;
    }
    return nullptr;
}

class CategoryVisibilityOnScreen : public CategoryVisibilityTest
{
protected:
    void TearDown() override
    {
        // The view goes while the container that its items use still exists, before the base
        // TearDown.
        m_view.reset();
        CategoryVisibilityTest::TearDown();
    }
    // Creates the navigator on the first call and reuses it afterwards, so a second page is pushed
    // onto the same stack. Returns null if the page's item does not appear.
    QQuickItem *open(const char *route)
    {
        QString error;
        if (!m_nav)
            m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("category_visibility_test"), &error);
        EXPECT_TRUE(m_nav) << error.toStdString();
        NavRoute *pushed = m_nav ? m_nav->push(QVariant(settingsRoute(QString::fromLatin1(route))->page)) : nullptr;
        if (!pushed || !waitUntil([&] { return pushed->item() != nullptr; }))
            return nullptr;
        return pushed->item();
    }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    // Borrowed, not owned here; null until the first open().
    Navigator *m_nav = nullptr;
};

TEST_F(CategoryVisibilityOnScreen, TheNameFlipsTheRowAndAnEmptyListHasNoBar)
{
    m_panel.setAnswer(QStringLiteral("get_vod_categories"), QString(), categoriesJson({{"101", "Drama"}, {"102", "Comedy"}}));
    m_panel.setAnswer(QStringLiteral("get_series_categories"), QString(), QByteArray("[]"));
    addPanel();
    waitForPlaylists(1);
    QQuickItem *page = open("movie_categories");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property("title").toString(), QStringLiteral("Movie categories"));
    QQuickItem *name = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Looked up inside the wait, because the row is created once the categories have arrived.
        // The pointer found last is used again below.
        name = categoryPageItem(categoryPageItem(page, QStringLiteral("category_101")), QStringLiteral("categoryName"));
        return name && name->hasActiveFocus();
    })) << "the first row's name takes the focus";
    EXPECT_TRUE(categoryPageItem(page, QStringLiteral("categoriesBar"))->isVisible());
    QTest::keyClick(&m_window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("hidden_vod_categories::p")) == QStringList{"101"}; }));
    // The same item is still focused, so a flip must update the existing row. Rebuilding it would
    // lose the focus and leave this pointer dangling.
    EXPECT_TRUE(name->hasActiveFocus()) << "the row keeps its focus when it flips";
    EXPECT_EQ(categoryPageItem(categoryPageItem(page, QStringLiteral("category_101")), QStringLiteral("categorySubtitle"))->property("text").toString(),
              QStringLiteral("Hidden — toggle on to show"));

    // Hide all asks first; Confirm hides both.
    QMetaObject::invokeMethod(categoryPageItem(page, QStringLiteral("hideAllButton")), "activate");
    QQuickItem *confirm = nullptr;
    // The dialog is not part of the page's item tree, so it is searched for through the window.
    // The assignment inside the condition keeps the button that ended the wait.
    ASSERT_TRUE(waitUntil([&] { return (confirm = popupItemNamed(m_window, QStringLiteral("confirmButton"))) != nullptr; }));
    EXPECT_EQ(popupItemNamed(m_window, QStringLiteral("confirmTitle"))->property("text").toString(), QStringLiteral("Hide every category?"));
    QMetaObject::invokeMethod(confirm, "activate");
    // 101 was hidden by the key press before, and hiding all must not list it twice.
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("hidden_vod_categories::p")) == (QStringList{"101", "102"}); }));

    // Pushed over the film page in the same navigator.
    QQuickItem *series = open("series_categories");
    ASSERT_TRUE(series);
    QQuickItem *message = categoryPageItem(series, QStringLiteral("categoriesMessage"));
    ASSERT_TRUE(message);
    EXPECT_TRUE(waitUntil([&] { return message->isVisible(); }));
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("No categories"));
    // With no rows, the message takes the place of the bar. The bar's item still exists and is
    // just not visible, so the lookup must find it.
    EXPECT_FALSE(categoryPageItem(series, QStringLiteral("categoriesBar"))->isVisible());
}

} // namespace
} // namespace zv::test
