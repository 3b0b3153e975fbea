#pragma once

#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class Clock;
class ClockTimer;
class ViewRef;

// One slide of the hub hero. Fixed English texts.
struct HubHeroSlide
{
    QString slug;
    QString title;
    QString blurb;
    QString button;
    QString picture; // "assets/hub/hero_" + slug + ".webp"
};

const QList<HubHeroSlide> &hubHeroSlides();

// The slide the hub hero shows; kept for the process, so coming back to the hub shows it again.
extern const SettableProvider<int> hubHeroSlideProvider;

// The hub hero's paging: every 8 s on hubClockProvider's clock while the focus is not inside
// the card, never while it is; Left and Right step a slide and give a full period before the
// next turn. Left and Right are the screen's sides in every language, as on the home
// billboard. UI thread only.
//
//     HubHeroController { id: hero; focused: card.activeFocus }
//     Keys.onPressed: (event) => event.accepted = hero.handleKey(event.key)
class HubHeroController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged FINAL)
    Q_PROPERTY(int count READ count CONSTANT FINAL)
    Q_PROPERTY(QString slug READ slug NOTIFY currentIndexChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY currentIndexChanged FINAL)
    Q_PROPERTY(QString blurb READ blurb NOTIFY currentIndexChanged FINAL)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY currentIndexChanged FINAL)
    Q_PROPERTY(QString picture READ picture NOTIFY currentIndexChanged FINAL)
    // The focus is inside the card.
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged FINAL)
    // A zv::Clock for tests (a TestClock's `clock`); null is hubClockProvider's.
    Q_PROPERTY(QObject *clock READ clockObject WRITE setClockObject NOTIFY clockChanged FINAL)
    Q_PROPERTY(bool paging READ paging NOTIFY pagingChanged FINAL)

public:
    static constexpr int kPeriodMs = 8'000;

    explicit HubHeroController(QObject *parent = nullptr);
    ~HubHeroController() override;

    int currentIndex() const { return m_index; }
    int count() const { return int(hubHeroSlides().size()); }
    QString slug() const { return slide().slug; }
    QString title() const { return slide().title; }
    QString blurb() const { return slide().blurb; }
    QString buttonLabel() const { return slide().button; }
    QString picture() const { return slide().picture; }
    bool focused() const { return m_focused; }
    void setFocused(bool focused);
    QObject *clockObject() const { return m_clockObject; }
    void setClockObject(QObject *clock);
    bool paging() const;

    // The picture of the slide at `index`.
    Q_INVOKABLE QString slideAt(int index) const;
    // A key-down or key-repeat inside the card; true for Left and Right, which step.
    Q_INVOKABLE bool handleKey(int key);
    // To the next (+1) or previous (−1) slide, with a full period before the next turn.
    Q_INVOKABLE void step(int by);
    // Opens the shown slide's category: the first of its slug among the categories last
    // delivered (else the built-ins); nothing when none has it.
    Q_INVOKABLE void open();

Q_SIGNALS:
    void currentIndexChanged();
    void focusedChanged();
    void clockChanged();
    void pagingChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    const HubHeroSlide &slide() const;
    void arm();
    void show(int index);
    Clock *clock() const;

    std::unique_ptr<ViewRef> m_ref;
    std::unique_ptr<ClockTimer> m_timer;
    QPointer<QObject> m_clockObject;
    int m_index = 0;
    bool m_focused = false;
};

} // namespace zv
