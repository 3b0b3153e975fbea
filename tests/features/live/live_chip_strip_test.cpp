#include "live_lists_fixture.h"

#include "data/repositories/media_groups_repository.h"
#include "features/live/live_chip_strip.h"
#include "features/live/media_groups_state.h"

#include <QSignalSpy>

namespace zv::test {
namespace {

Category stripCategory(const QString &id, const QString &name)
{
    return Category(CategoryFields{id, name, std::nullopt});
}

MediaGroup stripGroup(const QString &id, const QString &name)
{
    MediaGroup g;
    g.id = id;
    g.name = name;
    g.contentType = QStringLiteral("channel");
    return g;
}

// The ids are what a selection holds and the names are what a row shows, so "20" as a selection
// has to come out as "Sports".
const QList<Category> kStripCategories{stripCategory("10", "World News"), stripCategory("20", "Sports"),
                                       stripCategory("30", "Kids")};

// Each row as one word: "[SECTION]", "-", "text*" for a selected row, "text (subtitle)".
QStringList pickerShape(const QList<LivePickerRow> &rows)
{
    // The kinds carry different marks, so a heading that turned into an ordinary row, or a lost
    // divider, changes the list even when the text is the same.
    QStringList out;
    for (const LivePickerRow &row : rows) {
        switch (row.kind) {
        case LivePickerRow::Kind::section:
            out.append(u'[' + row.text + u']');
            break;
        case LivePickerRow::Kind::divider:
            out.append(QStringLiteral("-"));
            break;
        case LivePickerRow::Kind::item:
            // A selected "Recordings" row with subtitle "3" would read "Recordings* (3)"; an empty
            // subtitle adds no brackets.
            out.append(row.text + (row.selected ? QStringLiteral("*") : QString())
                       + (row.subtitle.isEmpty() ? QString() : QStringLiteral(" (") + row.subtitle + u')'));
            break;
        }
    }
    return out;
}

TEST(LiveStripChips, RecentNeedsRecentsAndSharedCarriesItsBadge)
{
    struct Case
    {
        const char *name;
        // No value means nothing is selected, which the first case expects to show as the All chip
        // being selected.
        std::optional<QString> selection;
        int recents;
        int badge;
        QStringList chips; // label, "*" when selected, "+n" for a badge
    };
    // The recent chip depends on the count of recents: 0 leaves it out and 3 puts it first. A
    // badge of 0 adds no suffix, while 12 gives "Shared+12".
    const QList<Case> cases{
        {"no recents: no recent chip", std::nullopt, 0, 0, {"All*", "Favourites", "Shared"}},
        {"recents and a badge of 12", QStringLiteral("__recent__"), 3, 12, {"Recent*", "All", "Favourites", "Shared+12"}},
        {"favourites selected", QStringLiteral("__favourites__"), 1, 0, {"Recent", "All", "Favourites*", "Shared"}},
        {"shared selected", QStringLiteral("__shared_with_me__"), 0, 1, {"All", "Favourites", "Shared*+1"}},
        {"a category selects no chip", QStringLiteral("10"), 0, 0, {"All", "Favourites", "Shared"}},
    };
    for (const Case &c : cases) {
        QStringList shown;
        for (const LiveStripChip &chip : liveStripChips(c.selection, c.recents, c.badge))
            shown.append(chip.label + (chip.selected ? "*" : "") + (chip.badge > 0 ? "+" + QString::number(chip.badge) : ""));
        EXPECT_EQ(shown, c.chips) << c.name;
    }

    // One recent is enough for the fourth chip, so the indexes below are Recent 0, All 1,
    // Favourites 2, Shared 3.
    const QList<LiveStripChip> chips = liveStripChips(std::nullopt, 1, 0);
    QList<std::pair<QString, QString>> selects;
    for (const LiveStripChip &chip : chips)
        selects.append({chip.selectionId, chip.selectLabel});
    // What a chip hands on can differ from its own label: the chip reading "Recent" selects
    // __recent__ under the longer title "Recently Watched". All hands on an empty id.
    EXPECT_EQ(selects, (QList<std::pair<QString, QString>>{{"__recent__", "Recently Watched"},
                                                           {"", "All"},
                                                           {"__favourites__", "Favourites"},
                                                           {"__shared_with_me__", "Shared with me"}}));
    EXPECT_TRUE(chips[2].iconOnly);
}

TEST(LiveStripDropdownFace, NamesTheSelectedGroupOrCategoryElseThePlainLabel)
{
    const QList<MediaGroup> groups{stripGroup("g1", "Kids Shows")};
    struct Case
    {
        std::optional<QString> selection;
        LiveStripDropdown face;
    };
    // An id found among the groups or categories gives its name and true. Fixed ids, the unknown
    // category "99", the missing group "gone" and no selection fall back to "Categories" and
    // false.
    const QList<Case> cases{
        {groupSelId("g1"), {"Kids Shows", true}}, {QStringLiteral("20"), {"Sports", true}},
        {QStringLiteral("__recent__"), {"Categories", false}}, {QStringLiteral("99"), {"Categories", false}},
        {groupSelId("gone"), {"Categories", false}}, {std::nullopt, {"Categories", false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(liveStripDropdown(c.selection, kStripCategories, groups), c.face) << c.selection.value_or("none").toStdString();
}

TEST(LivePicker, RowsWithoutAQueryAndWithOne)
{
    const QList<MediaGroup> groups{stripGroup("g1", "Kids Shows")};
    // No row is marked here because the case using it selects group g1, so "All Channels" must
    // lose its star.
    const QStringList fixedHead{"[ALL]", "All Channels", "Recently Watched", "Favourites", "Shared by me", "-"};
    // The second "[ALL]" heads the categories; it has the same text as the first heading, and the
    // position in the list tells them apart.
    const QStringList categoriesTail{"-", "[ALL]", "World News", "Sports", "Kids"};
    struct Case
    {
        const char *name;
        QList<MediaGroup> groups;
        int recordings;
        std::optional<QString> selection;
        QString query;
        QStringList rows;
    };
    // The query is trimmed and matched inside the name without regard to case: "  S  " becomes
    // "s", which is found in World News, Sports and Kids, while "NEWS " finds World News alone.
    // Headings, dividers and group rows drop out too, even though "Kids Shows" contains an s.
    const QList<Case> cases{
        {"no groups: no groups section, still edit groups", {}, 0, std::nullopt, {},
         QStringList{"[ALL]", "All Channels*", "Recently Watched", "Favourites", "Shared by me", "-", "Edit groups",
                     "Show / Hide Categories"}
             + categoriesTail},
        {"groups, recordings and a selected group", groups, 3, groupSelId("g1"), {},
         fixedHead + QStringList{"[MY GROUPS]", "Kids Shows*", "Edit groups", "Show / Hide Categories", "Recordings (3)"}
             + categoriesTail},
        {"a query hides every fixed row", groups, 3, QStringLiteral("20"), QStringLiteral("  S  "),
         {"World News", "Sports*", "Kids"}},
        {"matching anywhere, any case", groups, 0, std::nullopt, QStringLiteral("NEWS "), {"World News"}},
        {"a fixed selection marks only its row", {}, 0, QStringLiteral("__shared_by_me__"), QStringLiteral("kid"), {"Kids"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pickerShape(livePickerRows(kStripCategories, c.groups, c.recordings, c.selection, c.query)), c.rows) << c.name;
}

TEST(LivePicker, TheSheetFiltersWhatItCapturedAndKeepsTheChoice)
{
    CategoryPickerSheet sheet(kStripCategories, {stripGroup("g1", "Kids Shows")}, 0, std::nullopt);
    EXPECT_FALSE(sheet.choose(0)) << "a section heading does nothing";
    // Filtering renumbers the rows: "sport" leaves one, so row 0, a heading a moment ago, is now a
    // category that can be chosen.
    sheet.setQuery(QStringLiteral("sport"));
    ASSERT_EQ(sheet.rowCount(), 1);
    EXPECT_EQ(sheet.data(sheet.index(0), CategoryPickerSheet::TextRole).toString(), QStringLiteral("Sports"));
    ASSERT_TRUE(sheet.choose(0));
    ASSERT_TRUE(sheet.choice());
    EXPECT_EQ(sheet.choice()->selectionId, QStringLiteral("20"));
    EXPECT_EQ(sheet.choice()->selectLabel, QStringLiteral("Sports"));

    // Clearing the query brings back the full list. With one group, "Edit groups" is row 8, after
    // six fixed rows, the group heading and the group; looking it up by text keeps the test
    // independent of that count.
    sheet.setQuery(QString());
    const QStringList shape = pickerShape(sheet.rows());
    const int edit = static_cast<int>(shape.indexOf("Edit groups"));
    ASSERT_TRUE(sheet.choose(edit));
    // An action row replaces the earlier category choice, so the last successful choose decides
    // what the sheet reports.
    EXPECT_EQ(sheet.choice()->action, LivePickerRow::Action::editGroups);
}

// The strip over the real holders: the panel's categories and a channel group.
class ChipStripOverHolders : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        // The categories are set before the panel is added, so the first load already finds them.
        m_panel.setAnswer(QStringLiteral("get_live_categories"), {}, categoriesJson({{"10", "News"}, {"20", "Sports"}}));
        addPanel();
        waitForActiveRepo();
    }
};

TEST_F(ChipStripOverHolders, FollowsTheSelectionAndReportsChips)
{
    const QString group = runTask(c().read(mediaGroupsRepositoryProvider)->createGroup(QStringLiteral("channel"), QStringLiteral("Kids")));
    CategoryChipStripState strip;
    // Selection and badge are set before attach, so the strip must pick up values it was given
    // while it had no container.
    strip.setSelectedId(QStringLiteral("20"));
    strip.setSharedBadge(2);
    strip.attach(c());
    EXPECT_TRUE(waitUntil([&] { return strip.dropdownText() == QStringLiteral("Sports") && strip.dropdownSelected(); }));
    strip.setSelectedId(groupSelId(group));
    EXPECT_TRUE(waitUntil([&] { return strip.dropdownText() == QStringLiteral("Kids") && strip.dropdownSelected(); }));
    // An empty id stands for no selection here, so the dropdown falls back to its unselected face.
    strip.setSelectedId(QString());
    EXPECT_TRUE(waitUntil([&] { return !strip.dropdownSelected(); }));

    ASSERT_EQ(strip.chipList().size(), 3) << "nothing watched yet: no recent chip";
    EXPECT_EQ(strip.chipList()[2].badge, 2);
    // The spy starts after the selection changes above, so it counts the chip choices alone.
    // Without a recent chip, 2 is Shared and 0 is All; 7 lies past the end and must emit nothing,
    // hence two signals.
    QSignalSpy selected(&strip, &CategoryChipStripState::entrySelected);
    strip.chooseChip(2);
    strip.chooseChip(0);
    strip.chooseChip(7);
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected[0][0].toString(), QStringLiteral("__shared_with_me__"));
    EXPECT_EQ(selected[1][0].toString(), QString());
    EXPECT_EQ(selected[1][1].toString(), QStringLiteral("All"));
}

} // namespace
} // namespace zv::test
