#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/home/short_clips.h"

#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// The home's trending shorts belt: one card per clip of the feed, nothing while the feed loads,
// when it came back empty or while no embedded video player exists here. UI thread only.
class ShortsBeltController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // Maps with "id", "title", "channel", "label" and "thumb", in feed order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged FINAL)

public:
    explicit ShortsBeltController(QObject *parent = nullptr);
    ~ShortsBeltController() override;

    QVariantList cards() const { return m_cards; }

    // The shorts player over the whole feed, at the card's clip.
    Q_INVOKABLE void open(int index);

Q_SIGNALS:
    void cardsChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();

    std::unique_ptr<ViewRef> m_ref;
    QList<ShortClip> m_clips;
    QVariantList m_cards;
};

} // namespace zv
