#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zv {

class HeroItem;

// The home hero's slides and its two ways out: the free hub slide, always first, switches the
// shell to the Hub, and Up on the billboard hands the focus to the top bar. UI thread only.
class HeroSectionController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // HeroItem objects, the free hub slide first.
    Q_PROPERTY(QList<QObject *> items READ items NOTIFY itemsChanged FINAL)

public:
    explicit HeroSectionController(QObject *parent = nullptr);
    ~HeroSectionController() override;

    QList<QObject *> items() const;
    const QList<HeroItem *> &slides() const { return m_slides; }

    // 0.57 of the window's height within 250..380.
    Q_INVOKABLE double heightFor(double windowHeight) const;
    Q_INVOKABLE void up();

Q_SIGNALS:
    void itemsChanged();

private:
    void openHub();

    HeroItem *m_hubSlide = nullptr;
    QList<HeroItem *> m_slides;
};

} // namespace zv
