#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "data/database/db_rows.h"
#include "data/models/category.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The narrow Live layout's stand-in for the category rail: a row of quick chips, a dropdown
// naming the selected group or category, and the searchable picker sheet the dropdown opens.
// The strip keeps no selection of its own; choices go to the screen. UI thread only.

// One chip of the chips row.
struct LiveStripChip
{
    // What a tap selects; empty for All.
    QString selectionId;
    // The fixed text passed with the selection.
    QString selectLabel;
    QString label;
    QString icon;
    bool iconOnly = false;
    bool selected = false;
    int badge = 0;

    bool operator==(const LiveStripChip &) const = default;
};

// Recent (only with recent channels), All, Favourites (a heart only), Shared with its badge.
QList<LiveStripChip> liveStripChips(const std::optional<QString> &selection, int recentCount, int sharedBadge);

// What the dropdown shows: the selected group's name, else the selected category's, else the
// plain label; selected when either matched.
struct LiveStripDropdown
{
    QString text;
    bool selected = false;

    bool operator==(const LiveStripDropdown &) const = default;
};

LiveStripDropdown liveStripDropdown(const std::optional<QString> &selection, const QList<Category> &categories,
                                    const QList<MediaGroup> &groups);

// One row of the picker sheet.
struct LivePickerRow
{
    enum class Kind { section, divider, item };
    enum class Action { none, select, editGroups, showHide, recordings };

    Kind kind = Kind::item;
    QString icon;
    // "" for the row's text colour, "accent" for the palette's accent, else a colour name.
    QString iconColor;
    QString text;
    QString subtitle;
    bool selected = false;
    Action action = Action::none;
    QString selectionId;
    QString selectLabel;

    bool operator==(const LivePickerRow &) const = default;
};

// The sheet's rows for a query (trimmed and lower-cased here): with a query only the matching
// categories, else the fixed rows, the media groups, the management rows and every category.
QList<LivePickerRow> livePickerRows(const QList<Category> &categories, const QList<MediaGroup> &groups, int recordingsCount,
                                    const std::optional<QString> &selection, const QString &query);

// The open picker's rows over what the strip had when it opened; it does not follow later
// changes. The choice stays here until the strip applies it.
class CategoryPickerSheet : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged FINAL)

public:
    enum Role { KindRole = Qt::UserRole + 1, IconRole, IconColorRole, TextRole, SubtitleRole, SelectedRole };

    CategoryPickerSheet(QList<Category> categories, QList<MediaGroup> groups, int recordingsCount,
                        std::optional<QString> selection, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    const QList<LivePickerRow> &rows() const { return m_rows; }

    // True when the row does something (the sheet then answers and closes).
    Q_INVOKABLE bool choose(int row);
    std::optional<LivePickerRow> choice() const { return m_choice; }

Q_SIGNALS:
    void queryChanged();

private:
    QList<Category> m_categories;
    QList<MediaGroup> m_groups;
    int m_recordingsCount = 0;
    std::optional<QString> m_selection;
    QString m_query;
    QList<LivePickerRow> m_rows;
    std::optional<LivePickerRow> m_choice;
};

// The state behind CategoryChipStrip.
class CategoryChipStripState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // "" for All.
    Q_PROPERTY(QString selectedId READ selectedId WRITE setSelectedId NOTIFY selectedIdChanged FINAL)
    Q_PROPERTY(int sharedBadge READ sharedBadge WRITE setSharedBadge NOTIFY sharedBadgeChanged FINAL)
    // The screen that the sheet and pages open over.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    // One map per chip: selectionId, label, icon, iconOnly, selected, badge.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged FINAL)
    Q_PROPERTY(QString dropdownText READ dropdownText NOTIFY dropdownChanged FINAL)
    Q_PROPERTY(bool dropdownSelected READ dropdownSelected NOTIFY dropdownChanged FINAL)
    Q_PROPERTY(bool pickerOpen READ pickerOpen NOTIFY pickerOpenChanged FINAL)

public:
    explicit CategoryChipStripState(QObject *parent = nullptr);
    ~CategoryChipStripState() override;

    QString selectedId() const { return m_selection.value_or(QString()); }
    void setSelectedId(const QString &id);
    int sharedBadge() const { return m_sharedBadge; }
    void setSharedBadge(int badge);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    QVariantList chips() const;
    const QList<LiveStripChip> &chipList() const { return m_chips; }
    QString dropdownText() const { return m_dropdown.text; }
    bool dropdownSelected() const { return m_dropdown.selected; }
    bool pickerOpen() const { return m_pickerOpen; }

    Q_INVOKABLE void chooseChip(int index);
    // Opens the picker sheet; nothing while it is open.
    Q_INVOKABLE void openPicker();

    // The whole of the picker: the sheet over what the strip has now, the answer and what it
    // does. Completes once the choice has been applied (a page, once it has closed).
    QCoro::Task<void> pickAndApply();
    // The sheet while it is open.
    CategoryPickerSheet *openSheet() const { return m_sheet.get(); }

Q_SIGNALS:
    void selectedIdChanged();
    void sharedBadgeChanged();
    void viewChanged();
    void chipsChanged();
    void dropdownChanged();
    void pickerOpenChanged();
    void entrySelected(const QString &id, const QString &label);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    QObject *context();
    QCoro::Task<void> apply(LivePickerRow choice);

    std::optional<QString> m_selection;
    int m_sharedBadge = 0;
    QPointer<QQuickItem> m_view;
    QList<LiveStripChip> m_chips;
    LiveStripDropdown m_dropdown;
    bool m_pickerOpen = false;
    std::unique_ptr<CategoryPickerSheet> m_sheet;
    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
