/*
 * Checks the guide's category picker at three levels: the pure layout function, the model that
 * wraps it, and the controller behind the bar label. The layout tests pass a category list, a
 * current id and a filter text, then check rows, focus and scroll offset without a panel. The
 * model test goes through the callback that receives the chosen id and name. The controller tests
 * load categories from the fake panel, so the answer is set before the panel is added and the
 * controller is attached last.
 */
#include "features/guide/standalone_guide_controller.h"

#include "state/live/live_lists_fixture.h"

namespace standalone_guide_test {

using namespace zv;
using namespace zv::test;

// Ids are the 1-based position in the list, so with the All row at index 0 a category's id equals
// its row: "5" is Sports Extra at row 5. Three names contain "spo" in differing case, which the
// filter tests depend on.
QList<Category> sevenCategories()
{
    QList<Category> out;
    const QStringList names{QStringLiteral("News"),   QStringLiteral("Sport"),       QStringLiteral("Films"),
                            QStringLiteral("Kids"),   QStringLiteral("Sports Extra"), QStringLiteral("Music"),
                            QStringLiteral("ESPORTS")};
    for (int i = 0; i < names.size(); ++i) {
        Category::Fields f;
        f.categoryId = QString::number(i + 1);
        f.categoryName = names.at(i);
        out.append(Category(std::move(f)));
    }
    return out;
}

// Flattens a layout for comparison. The star marks the selected row and is added after the name is
// chosen, so a selected All row reads "<all>*".
QStringList namesOf(const GuidePickerLayout &layout)
{
    QStringList names;
    for (const GuidePickerRow &row : layout.rows)
        names << (row.isAll() ? QStringLiteral("<all>") : row.name) + (row.selected ? QStringLiteral("*") : QString());
    return names;
}

class StandaloneGuideControllerTest : public LiveListsTest
{
protected:
    void TearDown() override
    {
        // The controller was attached to c(), so it goes before the base fixture takes its own
        // state down.
        m_controller.reset();
        LiveListsTest::TearDown();
    }

    // The id is set before the connection and the attach comes last, so m_labels records changes
    // from attaching onwards and not the initial setup. The returned reference is valid until the
    // next openOn or TearDown.
    StandaloneGuideController &openOn(const QString &categoryId)
    {
        m_controller = std::make_unique<StandaloneGuideController>();
        m_controller->setCategoryIdText(categoryId);
        QObject::connect(m_controller.get(), &StandaloneGuideController::categoryChanged, [this] {
            m_labels << m_controller->barLabel();
        });
        m_controller->attach(c());
        return *m_controller;
    }

    std::unique_ptr<StandaloneGuideController> m_controller;
    QStringList m_labels;
};


TEST(GuidePickerLayout, TheCurrentRowOpensAsTheThirdVisibleOne)
{
    const QList<Category> categories = sevenCategories();
    struct Case
    {
        std::optional<QString> current;
        int focusRow;
        int offset;
    };
    // A listed row scrolls by max(0, row - 2) × 56, leaving two rows above it: row 2 stays at 0,
    // row 3 gives 56.
    const QList<Case> cases{
        {std::nullopt, 0, 0},            // the All row
        {QStringLiteral("1"), 1, 0},     // 1st category
        {QStringLiteral("2"), 2, 0},     // 2nd
        {QStringLiteral("3"), 3, 56},    // 3rd
        {QStringLiteral("5"), 5, 168},   // 5th: (5 - 2) × 56
        {QStringLiteral("99"), -1, 0},   // not listed: nothing selected, at the top
    };
    for (const Case &c : cases) {
        const GuidePickerLayout layout = guidePickerLayout(categories, c.current, QString());
        const QString what = c.current.value_or(QStringLiteral("none"));
        EXPECT_EQ(layout.focusRow, c.focusRow) << what.toStdString();
        EXPECT_EQ(layout.initialOffset, c.offset) << what.toStdString();
        ASSERT_EQ(layout.rows.size(), 8);
        EXPECT_TRUE(layout.rows.first().isAll());
        // Counting the marks catches a second selected row, which checking the focus row alone
        // would miss.
        int selected = 0;
        for (const GuidePickerRow &row : layout.rows)
            selected += row.selected ? 1 : 0;
        EXPECT_EQ(selected, c.focusRow >= 0 ? 1 : 0) << what.toStdString();
        if (c.focusRow >= 0) {
            EXPECT_TRUE(layout.rows.at(c.focusRow).selected);
        }
    }
}

TEST(GuidePickerLayout, AFilterKeepsMatchingCategoriesInAnyCaseWithoutTheAllRow)
{
    const QList<Category> categories = sevenCategories();

    // The filter is trimmed and ignores case. Category 5 keeps its mark at row 1, yet focus goes
    // to row 0, the first match.
    const GuidePickerLayout filtered = guidePickerLayout(categories, QStringLiteral("5"), QStringLiteral("  sPo "));
    EXPECT_EQ(namesOf(filtered), (QStringList{QStringLiteral("Sport"), QStringLiteral("Sports Extra*"), QStringLiteral("ESPORTS")}));
    EXPECT_EQ(filtered.focusRow, 0);
    EXPECT_EQ(filtered.initialOffset, 0);

    EXPECT_TRUE(guidePickerLayout(categories, std::nullopt, QStringLiteral("zzz")).rows.isEmpty());
    EXPECT_EQ(guidePickerLayout(categories, std::nullopt, QStringLiteral("zzz")).focusRow, -1);
    // Clearing the filter brings the All row back.
    EXPECT_EQ(namesOf(guidePickerLayout(categories, std::nullopt, QStringLiteral("  "))).first(), QStringLiteral("<all>*"));
}

TEST(GuideCategoryPickerModel, ChoosingReportsTheRowsIdAndNameOrNoneForAll)
{
    QList<std::pair<std::optional<QString>, std::optional<QString>>> picks;
    GuideCategoryPickerModel model(sevenCategories(), QStringLiteral("2"),
                                   [&](std::optional<QString> id, std::optional<QString> name) { picks.append({id, name}); });
    EXPECT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.focusRow(), 2);

    EXPECT_TRUE(model.choose(0));
    model.setQuery(QStringLiteral("spo"));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(1), GuideCategoryPickerModel::NameRole).toString(), QStringLiteral("Sports Extra"));
    // Rows are counted within the filtered list: row 1 is now Sports Extra with id "5", where
    // unfiltered it would be News.
    EXPECT_TRUE(model.choose(1));
    // Three matches occupy rows 0 to 2, so row 3 is refused and the callback does not run, which
    // the count of two picks confirms.
    EXPECT_FALSE(model.choose(3));

    ASSERT_EQ(picks.size(), 2);
    EXPECT_EQ(picks.at(0), std::make_pair(std::optional<QString>(), std::optional<QString>()));
    EXPECT_EQ(picks.at(1), std::make_pair(std::optional<QString>(QStringLiteral("5")), std::optional<QString>(QStringLiteral("Sports Extra"))));
}

TEST_F(StandaloneGuideControllerTest, TheBarNamesTheCategoryOnceItsListArrivesAndFollowsPicks)
{
    m_panel.setAnswer(QStringLiteral("get_live_categories"), QString(),
                      categoriesJson({{QStringLiteral("10"), QStringLiteral("News")}, {QStringLiteral("20"), QStringLiteral("Sport")}}));
    addPanel();

    StandaloneGuideController &guide = openOn(QStringLiteral("20"));
    EXPECT_EQ(guide.barLabel(), QStringLiteral("Guide"));
    ASSERT_TRUE(waitUntil([&] { return guide.canPick(); }));
    EXPECT_EQ(guide.barLabel(), QStringLiteral("Sport"));

    guide.applyPick(std::nullopt, std::nullopt);
    EXPECT_EQ(guide.barLabel(), QStringLiteral("All"));
    EXPECT_EQ(guide.categoryIdText(), QString());
    guide.applyPick(QStringLiteral("10"), QStringLiteral("News"));
    EXPECT_EQ(guide.barLabel(), QStringLiteral("News"));

    // A later list does not name the category again.
    m_panel.setAnswer(QStringLiteral("get_live_categories"), QString(),
                      categoriesJson({{QStringLiteral("10"), QStringLiteral("Headlines")}}));
    c().invalidate(liveCategoriesProvider);
    // No change is expected, so there is no condition to wait for; the fixed spin gives the
    // reloaded list time to arrive.
    spin(300);
    EXPECT_EQ(guide.barLabel(), QStringLiteral("News"));
    // One entry per categoryChanged: the initial "Guide" and the reload with "Headlines" add none.
    EXPECT_EQ(m_labels, (QStringList{QStringLiteral("Sport"), QStringLiteral("All"), QStringLiteral("News")}));
}

TEST_F(StandaloneGuideControllerTest, AnUnknownCategoryKeepsTheGuideLabel)
{
    m_panel.setAnswer(QStringLiteral("get_live_categories"), QString(),
                      categoriesJson({{QStringLiteral("10"), QStringLiteral("News")}}));
    addPanel();

    StandaloneGuideController &guide = openOn(QStringLiteral("77"));
    // Picking becomes possible once the list is there, even though id "77" is not in it.
    ASSERT_TRUE(waitUntil([&] { return guide.canPick(); }));
    EXPECT_EQ(guide.barLabel(), QStringLiteral("Guide"));
    EXPECT_EQ(guide.categoryIdText(), QStringLiteral("77"));
}

} // namespace standalone_guide_test
