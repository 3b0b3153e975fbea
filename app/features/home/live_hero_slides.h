#pragma once

#include "core/async/life_guard.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

namespace zv {

class ClockTimer;
class HeroItem;
class ProviderContainer;
class ViewRef;

// The home hero's live slides: up to three channels of the user's (the one watched last and
// the favourites), each in its own slot, kept up to date with the guide and the preview.
//
// A slot keeps its HeroItem and its HeroAction buttons while it stays filled: a change of
// channel, guide, preview or mute updates them in place, so the carousel keeps its page and
// the focused button. slidesChanged tells only of slots filled or emptied. UI thread only.
class LiveHeroSlides : public QObject
{
    Q_OBJECT

public:
    // `view` is the item the slides' dialogs, snacks and pages open over; the slides' views
    // (backdrop, preview) are made by its QML engine, and without one slides have none.
    LiveHeroSlides(ProviderContainer &container, QObject *view, QObject *parent = nullptr);
    ~LiveHeroSlides() override;

    // In slot order, 0 to 3.
    const QList<HeroItem *> &slides() const { return m_slides; }
    // The channels the slots choose from, the recent one first.
    const QList<LiveChannel> &candidates() const { return m_candidates; }

Q_SIGNALS:
    void slidesChanged();

private:
    struct Slot;
    struct Plan;

    void rebuild();
    void tick();
    QList<LiveChannel> candidatesNow(QSet<QString> &favouriteKeys) const;
    void apply(Slot &slot, const Plan &plan);
    void applyBackground(Slot &slot, const QString &source);
    Slot *slotNamed(const QString &name) const;
    bool shown() const;

    void watch(const QString &slotName);
    QCoro::Task<void> runWatch(QString slotName, QList<LiveChannel> candidates, int index, bool ownsPreview);
    QCoro::Task<void> playLive(QList<LiveChannel> candidates, int index);
    void openGuide(const QString &slotName);
    QCoro::Task<void> record(LiveChannel channel);
    void togglePreview(const QString &slotName);
    void snack(const QString &text);

    ProviderContainer &m_container;
    // Tells whether m_container still stands: the slides may outlive it.
    // The container is there and not disposed: a restart disposes it before the views go.
    bool scopeLive() const;
    QPointer<ProviderContainer> m_scope;
    QPointer<QObject> m_view;
    std::unique_ptr<ViewRef> m_ref;
    std::unique_ptr<ClockTimer> m_tick;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QList<HeroItem *> m_slides;
    QList<LiveChannel> m_candidates;
    QStringList m_primedNames;
    bool m_watching = false;
    LifeGuard m_life;
};

} // namespace zv
