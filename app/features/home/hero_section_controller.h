#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/home/hero_slides.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class HeroItem;
class LiveHeroSlides;
class ViewRef;

// The home hero's slides: the free hub slide first, then films, series, cinema films and live
// channels in their order (hero_slides.h), rebuilt whenever what they show changes. The free
// hub slide switches the shell to the Hub, and Up on the billboard hands the focus to the top
// bar. UI thread only.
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
    // What each slide of slides() was made from, in the same order.
    const QList<HeroSlidePlan> &plans() const { return m_plans; }

    // 0.57 of the window's height within 250..380.
    Q_INVOKABLE double heightFor(double windowHeight) const;
    Q_INVOKABLE void up();

Q_SIGNALS:
    void itemsChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    void show(HeroBuild build);
    HeroItem *makeItem(const HeroSlidePlan &plan);
    void openHub();
    QList<HeroLiveFacts> liveFacts() const;
    void followLiveSlides();
    void liveSlideChanged();

    std::unique_ptr<ViewRef> m_ref;
    LiveHeroSlides *m_live = nullptr;
    HeroItem *m_hubSlide = nullptr;
    QList<HeroItem *> m_slides;
    QList<HeroSlidePlan> m_plans;
    QStringList m_lastNotes;
    // The live slides and their facts the last build used.
    QList<HeroItem *> m_liveUsed;
    QList<HeroLiveFacts> m_liveFactsUsed;
    // The 48-hour period whose end wakes a rebuild, and the clock it waits on.
    std::int64_t m_wakePeriod = -1;
    const void *m_wakeClock = nullptr;
};

} // namespace zv
