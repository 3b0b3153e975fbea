#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace zv {

class HeroItem;
class ProviderContainer;

// The home hero's live slides: up to three channels of the user's (the one watched last and
// the favourites), each in its own slot, kept up to date with the guide and the preview.
// Owns its HeroItems; a rebuild may replace them. UI thread only.
class LiveHeroSlides : public QObject
{
    Q_OBJECT

public:
    // `view` is the item the slides' dialogs, snacks and pages open over.
    LiveHeroSlides(ProviderContainer &container, QObject *view, QObject *parent = nullptr);
    ~LiveHeroSlides() override;

    // In slot order, 0 to 3.
    const QList<HeroItem *> &slides() const { return m_slides; }

Q_SIGNALS:
    void slidesChanged();

private:
    ProviderContainer &m_container;
    QPointer<QObject> m_view;
    QList<HeroItem *> m_slides;
};

} // namespace zv
