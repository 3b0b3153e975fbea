#pragma once

#include "widgets/hero_item.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>

class QQuickItem;

namespace zv {

class Clock;
class ClockTimer;

// The home billboard's state: the current slide, autoplay, key paging and the focus flags.
// The current index is the truth; the view animates its pages to each `turnRequested` and
// reports swipes back through `currentIndex`. Autoplay turns every 18 s on the clock while there
// is more than one slide, the hero does not hold focus and the current slide is not previewing.
// Held arrow keys turn at most one page per 350 ms; single presses are never held back. A new
// list keeps the current slide by key (else title) and asks the view, after the frame, to jump
// to its new place. UI thread only.
class HeroCarouselController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QList<QObject *> items READ items WRITE setItems NOTIFY itemsChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged FINAL)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged FINAL)
    Q_PROPERTY(zv::HeroItem *currentItem READ currentItem NOTIFY currentItemChanged FINAL)
    // A zv::Clock (a TestClock's `clock` in tests); null is the system clock.
    Q_PROPERTY(QObject *clock READ clockObject WRITE setClockObject NOTIFY clockChanged FINAL)
    // The billboard's focus target itself has focus.
    Q_PROPERTY(bool billboardFocused READ billboardFocused WRITE setBillboardFocused NOTIFY billboardFocusedChanged FINAL)
    // Anything inside the wide hero has focus.
    Q_PROPERTY(bool heroHasFocus READ heroHasFocus WRITE setHeroHasFocus NOTIFY heroHasFocusChanged FINAL)
    // The billboard item (its nearest vertical scroll view comes to the top when it gains focus)
    // and the watch-now node (Down goes there).
    Q_PROPERTY(QQuickItem *billboard READ billboard WRITE setBillboard NOTIFY nodesChanged FINAL)
    Q_PROPERTY(QQuickItem *watchNode READ watchNode WRITE setWatchNode NOTIFY nodesChanged FINAL)
    Q_PROPERTY(bool autoplayRunning READ autoplayRunning NOTIFY autoplayRunningChanged FINAL)

public:
    // How a page turn is animated: autoplay 600 ms (fast-out-slow-in), keys 350 ms (ease-out),
    // a jump none.
    enum class Turn { Autoplay, Key, Jump };
    Q_ENUM(Turn)

    static constexpr int kAutoplayMs = 18'000;
    static constexpr int kAutoplayTurnMs = 600;
    static constexpr int kKeyTurnMs = 350;
    static constexpr int kScrollToTopMs = 250;

    explicit HeroCarouselController(QObject *parent = nullptr);
    ~HeroCarouselController() override;

    QList<QObject *> items() const { return m_items; }
    void setItems(const QList<QObject *> &items);
    int count() const { return int(m_items.size()); }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    HeroItem *currentItem() const;
    HeroItem *itemAt(int index) const;

    QObject *clockObject() const { return m_clockObject; }
    void setClockObject(QObject *clock);
    void setClock(Clock *clock);

    bool billboardFocused() const { return m_billboardFocused; }
    void setBillboardFocused(bool focused);
    bool heroHasFocus() const { return m_heroHasFocus; }
    void setHeroHasFocus(bool focused);
    QQuickItem *billboard() const;
    void setBillboard(QQuickItem *item);
    QQuickItem *watchNode() const;
    void setWatchNode(QQuickItem *item);
    bool autoplayRunning() const { return m_autoplayRunning; }

    // A key-down or key-repeat on the billboard; true when it is handled.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat);
    Q_INVOKABLE void next(zv::HeroCarouselController::Turn turn);
    Q_INVOKABLE void previous(zv::HeroCarouselController::Turn turn);

    // The new index after a list change: the old current slide's key, else its title, else 0.
    static int indexAfterListChange(const QList<HeroItem *> &before, int currentIndex, const QList<HeroItem *> &after);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void itemsChanged();
    void currentIndexChanged();
    void currentItemChanged();
    void clockChanged();
    void billboardFocusedChanged();
    void heroHasFocusChanged();
    void nodesChanged();
    void autoplayRunningChanged();
    // The view turns its pages to `index`, `step` pages on (1 next, −1 previous, 0 a jump).
    void turnRequested(int index, int step, zv::HeroCarouselController::Turn turn);
    // Up on the billboard.
    void up();

private:
    void turn(int step, Turn turn);
    void updateAutoplay(bool restart);
    void watchPreviewing();
    void setCurrent(int index);
    void scrollToTop();
    std::int64_t nowMs() const;

    QList<QObject *> m_items;
    int m_currentIndex = 0;
    QPointer<QObject> m_clockObject;
    Clock *m_clock;
    std::unique_ptr<ClockTimer> m_autoplay;
    bool m_autoplayRunning = false;
    bool m_billboardFocused = false;
    bool m_heroHasFocus = false;
    bool m_mounted = false;
    QPointer<QQuickItem> m_billboard;
    QPointer<QQuickItem> m_watchNode;
    std::int64_t m_lastPageMs = 0;
    bool m_paged = false;
    int m_jumpGeneration = 0;
    QMetaObject::Connection m_previewingWatch;
};

} // namespace zv
