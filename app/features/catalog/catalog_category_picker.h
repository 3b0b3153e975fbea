#pragma once

#include "data/database/db_rows.h"
#include "data/models/category.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace zv {

// What the category selector and its picker sheet are given.
struct CatalogPickerInput
{
    // In the order to show.
    QList<Category> categories;
    // None: all categories; "__group__<id>", "__zelvo_at_the_movies__" or a category id.
    std::optional<QString> selection;
    QList<MediaGroup> groups;
    bool offerCinema = false;
    // A manage-groups action exists: the sheet offers "Edit groups".
    bool hasManageGroups = false;
};

// One row of the picker sheet.
struct CatalogPickerRow
{
    enum class Kind { all, cinema, group, manageGroups, category, noMatch };

    Kind kind = Kind::all;
    QString label;
    bool selected = false;
    // What the row picks: none for All categories, "Edit groups" and the no-match text.
    std::optional<QString> id;

    bool operator==(const CatalogPickerRow &) const = default;
};

// The selector's text: "All categories", the cinema list's name, the group's or the category's
// name; a selection that names nothing known reads "All categories".
QString catalogSelectorLabel(const CatalogPickerInput &input);

// The sheet's rows for a search text, in order: All categories (while the text is blank or
// contained in the English "all categories"), then, only for a blank text, the cinema row, the
// groups and "Edit groups"; then the categories whose name contains the text; and
// "No matching categories" alone when neither All categories nor a category is left.
QList<CatalogPickerRow> catalogPickerRows(const CatalogPickerInput &input, const QString &query);

// The row that takes the focus when the sheet opens: the first selected one in TV mode, none
// (-1) otherwise.
int catalogPickerFocusRow(const QList<CatalogPickerRow> &rows, bool tv);

// A row as the sheet's QML reads it: label, selected, kind ("all", "cinema", "group",
// "manageGroups", "category", "noMatch") and id (null for none).
QVariantMap catalogPickerRowMap(const CatalogPickerRow &row);

} // namespace zv
