/*
 * Builds the category selector's label and the picker sheet's rows from the same input and keeps
 * no state of its own. Rows are made afresh for a search text, so a row index holds only for the
 * text it was built with. A row carries the selection it stands for, and its map form hands kind
 * and id to QML as plain values. CatalogGridModel::pickRow reads those two back to decide what was
 * picked.
 */
#include "features/catalog/catalog_category_picker.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "state/catalog/catalogue_state.h"
#include "state/live/media_groups_state.h"

namespace zv {

namespace {

const QString kCinemaLabel = QStringLiteral("What's On at the Movies");
// Matched in English whatever the interface language, so "cat" keeps the row everywhere.
const QString kAllCategoriesLiteral = QStringLiteral("all categories");

QString pickerText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

// These strings are a contract with CatalogGridModel::pickRow, which compares against "noMatch"
// and "manageGroups"; renaming one here changes what a press does.
QString pickerKindName(CatalogPickerRow::Kind kind)
{
    switch (kind) {
    case CatalogPickerRow::Kind::all:
        return QStringLiteral("all");
    case CatalogPickerRow::Kind::cinema:
        return QStringLiteral("cinema");
    case CatalogPickerRow::Kind::group:
        return QStringLiteral("group");
    case CatalogPickerRow::Kind::manageGroups:
        return QStringLiteral("manageGroups");
    case CatalogPickerRow::Kind::category:
        return QStringLiteral("category");
    case CatalogPickerRow::Kind::noMatch:
        return QStringLiteral("noMatch");
    }
    return QString();
}

} // namespace

QString catalogSelectorLabel(const CatalogPickerInput &input)
{
    const std::optional<QString> &selection = input.selection;
    if (!selection)
        return pickerText("all_categories");
    if (*selection == cinemaCategoryId && input.offerCinema)
        return kCinemaLabel;
    // A group id that is no longer in the list falls through to the category search and ends at
    // "All categories".
    if (isGroupSel(selection)) {
        const QString groupId = groupIdOf(*selection);
        for (const MediaGroup &group : input.groups) {
            if (group.id == groupId)
                return group.name;
        }
    }
    for (const Category &category : input.categories) {
        if (category.categoryId() == *selection)
            return category.categoryName();
    }
    return pickerText("all_categories");
}

QList<CatalogPickerRow> catalogPickerRows(const CatalogPickerInput &input, const QString &query)
{
    using Kind = CatalogPickerRow::Kind;
    const QString q = query.trimmed().toLower();
    const std::optional<QString> &selection = input.selection;
    QList<CatalogPickerRow> rows;

    // "cat" and "all c" are contained in the literal and keep the row, while "movies" drops it.
    const bool allShown = q.isEmpty() || kAllCategoriesLiteral.contains(q);
    if (allShown)
        rows.append({Kind::all, pickerText("all_categories"), !selection, std::nullopt});

    if (q.isEmpty()) {
        if (input.offerCinema)
            rows.append({Kind::cinema, kCinemaLabel, selection == cinemaCategoryId, cinemaCategoryId});
        for (const MediaGroup &group : input.groups) {
            // The group's id is stored in its selection form, the same form input.selection uses,
            // so the comparison and the later pick agree.
            const QString id = groupSelId(group.id);
            rows.append({Kind::group, group.name, selection == id, id});
        }
        if (input.hasManageGroups)
            rows.append({Kind::manageGroups, pickerText("edit_groups"), false, std::nullopt});
    }

    bool anyCategory = false;
    for (const Category &category : input.categories) {
        if (!q.isEmpty() && !category.categoryName().toLower().contains(q))
            continue;
        anyCategory = true;
        rows.append({Kind::category, category.categoryName(), selection == category.categoryId(), category.categoryId()});
    }

    // With no matching category, "cat" still leaves the All categories row, so no message is
    // added; "zzz" leaves nothing and gets this one row.
    if (!anyCategory && !allShown)
        rows.append({Kind::noMatch, pickerText("no_matching_categories"), false, std::nullopt});
    return rows;
}

int catalogPickerFocusRow(const QList<CatalogPickerRow> &rows, bool tv)
{
    if (!tv)
        return -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].selected)
            return int(i);
    }
    return -1;
}

QVariantMap catalogPickerRowMap(const CatalogPickerRow &row)
{
    // A missing id becomes an invalid QVariant, which CatalogGridModel::pickCategory reads as all
    // categories.
    return {
        {QStringLiteral("label"), row.label},
        {QStringLiteral("selected"), row.selected},
        {QStringLiteral("kind"), pickerKindName(row.kind)},
        {QStringLiteral("id"), row.id ? QVariant(*row.id) : QVariant()},
    };
}

} // namespace zv
