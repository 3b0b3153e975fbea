#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/settings/settings_rows_model.h"
#include "state/home_belts.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// One row of the Home layout page.
struct HomeLayoutLine
{
    HomeBelt belt;
    QString labelKey;
    bool visible = true;
    bool canMoveUp = false;
    bool canMoveDown = false;
    bool first = false;
};

QList<HomeLayoutLine> homeLayoutLines(const QList<HomeBelt> &order, const QSet<QString> &hidden);

enum class BeltArrow {
    up,
    down
};

// The arrow of `belt` that takes focus after it moved: the arrow of the same
// direction, else the other one when the move took the belt to the top or the
// bottom (a disabled arrow is no focus stop).
BeltArrow arrowAfterMove(const QList<HomeBelt> &orderAfter, HomeBelt belt, BeltArrow moved);

// The Home layout page: the belts in the user's order with their switches, and
// the reset. Writes the belt order and the hidden-belts set. UI thread only.
class HomeLayoutSectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // Roles belt (int), labelKey, shown, canMoveUp, canMoveDown, first, in
    // display order.
    Q_PROPERTY(zv::SettingsRowsModel *rows READ rows CONSTANT FINAL)

public:
    explicit HomeLayoutSectionState(QObject *parent = nullptr);
    ~HomeLayoutSectionState() override;

    SettingsRowsModel *rows() { return &m_rows; }
    const QList<HomeLayoutLine> &lines() const { return m_lines; }

    // Move the belt; afterwards focusArrow tells which of its arrows should hold
    // focus.
    Q_INVOKABLE void moveUp(int belt);
    Q_INVOKABLE void moveDown(int belt);
    Q_INVOKABLE void setVisible(int belt, bool visible);
    Q_INVOKABLE void reset();

Q_SIGNALS:
    // After a move, once the rows show the new order: "up" or "down".
    void focusArrow(int belt, const QString &arrow);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void move(int belt, BeltArrow direction);

    std::unique_ptr<ViewRef> m_ref;
    QList<HomeLayoutLine> m_lines;
    SettingsRowsModel m_rows;
};

} // namespace zv
