#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "data/models/category.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQuickItem;

namespace zv {

class ProviderContainer;
class ViewRef;

// The guide grid on a page of its own under a category bar, and the bar's category picker.
// UI thread only.

inline constexpr int guidePickerRowHeight = 56;

// One row of the picker: the All row (no id) or a category.
struct GuidePickerRow
{
    std::optional<QString> id;
    QString name;
    bool selected = false;
    bool isAll() const { return !id.has_value(); }
    bool operator==(const GuidePickerRow &) const = default;
};

struct GuidePickerLayout
{
    QList<GuidePickerRow> rows;
    // The row that takes the focus, -1 for none.
    int focusRow = -1;
    // Where the list opens, in pixels from its top.
    int initialOffset = 0;
};

// The picker for a filter text: without a query the All row and every category, opened so a
// current row further down is the third one visible, the current row focused; with one (trimmed,
// lower-cased, matched as a part of the lower-cased name) only the matching categories from the
// top, the first focused. A current id that names no category selects and focuses nothing.
GuidePickerLayout guidePickerLayout(const QList<Category> &categories, const std::optional<QString> &currentId,
                                    const QString &filter);

// What the bar reads: "all" without a category, else its name, else "guide".
QString guideBarLabel(const std::optional<QString> &categoryId, const std::optional<QString> &displayName);

// The open picker's rows over the categories it opened with. Choosing a row reports the pick
// before the sheet closes.
class GuideCategoryPickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged FINAL)
    Q_PROPERTY(int focusRow READ focusRow NOTIFY queryChanged FINAL)
    Q_PROPERTY(int initialOffset READ initialOffset NOTIFY queryChanged FINAL)

public:
    enum Role { IsAllRole = Qt::UserRole + 1, NameRole, SelectedRole };
    using Pick = std::function<void(std::optional<QString> id, std::optional<QString> name)>;

    GuideCategoryPickerModel(QList<Category> categories, std::optional<QString> currentId, Pick pick,
                             QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int focusRow() const { return m_layout.focusRow; }
    int initialOffset() const { return m_layout.initialOffset; }
    const QList<GuidePickerRow> &rows() const { return m_layout.rows; }

    // Reports the row's pick; false for a row outside the list.
    Q_INVOKABLE bool choose(int row);

Q_SIGNALS:
    void queryChanged();

private:
    QList<Category> m_categories;
    std::optional<QString> m_currentId;
    Pick m_pick;
    QString m_query;
    GuidePickerLayout m_layout;
};

// The page's state: the current category, its name (resolved once, from the first category
// list that is not empty) and the picker.
class StandaloneGuideController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    // "" for all channels. Set by the page once; picks change it.
    Q_PROPERTY(QString categoryId READ categoryIdText WRITE setCategoryIdText NOTIFY categoryChanged FINAL)
    Q_PROPERTY(QString barLabel READ barLabel NOTIFY categoryChanged FINAL)
    // False while the categories load, failed or are none: the bar then opens nothing.
    Q_PROPERTY(bool canPick READ canPick NOTIFY categoriesChanged FINAL)
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)

public:
    explicit StandaloneGuideController(QObject *parent = nullptr);
    ~StandaloneGuideController() override;

    QString categoryIdText() const { return m_catId.value_or(QString()); }
    void setCategoryIdText(const QString &id);
    const std::optional<QString> &categoryId() const { return m_catId; }
    const std::optional<QString> &displayName() const { return m_displayName; }
    QString barLabel() const { return guideBarLabel(m_catId, m_displayName); }
    bool canPick() const { return !m_categories.isEmpty(); }
    QQuickItem *view() const;
    void setView(QQuickItem *view);

    // Opens the picker over the current categories; nothing while there are none or one is open.
    Q_INVOKABLE void pick();
    // What a choice in the picker does: both none for the All row.
    void applyPick(std::optional<QString> id, std::optional<QString> name);

Q_SIGNALS:
    void categoryChanged();
    void categoriesChanged();
    void viewChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    QCoro::Task<void> runPicker();

    std::optional<QString> m_catId;
    std::optional<QString> m_displayName;
    bool m_nameResolved = false;
    QList<Category> m_categories;
    bool m_pickerOpen = false;
    QPointer<QQuickItem> m_view;

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
