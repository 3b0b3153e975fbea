#pragma once

#include "core/reactive/container_bound_controller.h"
#include "data/models/category.h"
#include "features/settings/settings_rows_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// One row of a category visibility page.
struct CategoryVisibilityLine
{
    QString id;
    QString name;
    bool visible = true;
    // "visible" or "hidden_toggle_on".
    QString subtitleKey;
    bool autofocus = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
    // Whether the row shows its arrows at all: a list of one has none.
    bool hasArrows = false;
};

QList<CategoryVisibilityLine> categoryVisibilityLines(const QList<Category> &categories, const QSet<QString> &hidden);

// The film or the series categories page: the scope's categories with their
// switches and order arrows, and the bar that hides or shows them all. Holds no
// data: every change goes to the hidden set and the category order of its kind.
// UI thread only.
class CategoryVisibilitySectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // "movie" or "series"; set before the page completes.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString descriptionKey READ descriptionKey NOTIFY kindChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY changed FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed FINAL)
    // Roles categoryId, name, shown, subtitleKey, autofocus, canMoveUp,
    // canMoveDown, hasArrows.
    Q_PROPERTY(zv::SettingsRowsModel *rows READ rows CONSTANT FINAL)

public:
    enum class Status {
        Loading,
        Failed,
        Empty,
        Ready
    };
    Q_ENUM(Status)

    explicit CategoryVisibilitySectionState(QObject *parent = nullptr);
    ~CategoryVisibilitySectionState() override;

    QString kind() const { return m_series ? QStringLiteral("series") : QStringLiteral("movie"); }
    void setKind(const QString &kind);
    QString titleKey() const;
    QString descriptionKey() const;
    Status status() const { return m_status; }
    QString errorText() const { return m_error; }
    SettingsRowsModel *rows() { return &m_rows; }
    const QList<CategoryVisibilityLine> &lines() const { return m_lines; }

    // The name area and the switch of a row both flip it.
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void moveUp(const QString &id);
    Q_INVOKABLE void moveDown(const QString &id);
    // Each asks its confirmation first.
    Q_INVOKABLE void askHideAll();
    Q_INVOKABLE void askShowAll();
    // What a confirmed hide all and show all do: hide the listed categories only
    // (those left out of the list, such as adult ones, keep their state), or
    // empty the hidden set.
    void hideAllListed();
    void showAll();

Q_SIGNALS:
    void kindChanged();
    void changed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void bind();
    QStringList shownIds() const;

    std::unique_ptr<ViewRef> m_ref;
    bool m_series = false;
    Status m_status = Status::Loading;
    QString m_error;
    QList<CategoryVisibilityLine> m_lines;
    SettingsRowsModel m_rows;
};

} // namespace zv
