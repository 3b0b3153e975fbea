#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/hub/hub_models.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// One free-hub rail of the home screen: its cards (nothing while loading, failed or empty) and
// its view-all tile, shown only when the slug names a category the service lists or a
// built-in. UI thread only.
class HomeHubRailController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString slug READ slug WRITE setSlug NOTIFY slugChanged FINAL)
    // One video card per rail item (see hubVideoCard).
    Q_PROPERTY(QVariantList cards READ cards NOTIFY railChanged FINAL)
    Q_PROPERTY(bool hasViewAll READ hasViewAll NOTIFY railChanged FINAL)

public:
    explicit HomeHubRailController(QObject *parent = nullptr);
    ~HomeHubRailController() override;

    QString slug() const { return m_slug; }
    void setSlug(const QString &slug);
    QVariantList cards() const { return m_cards; }
    bool hasViewAll() const { return m_category.has_value(); }

    // The item at `index`, queued with the rail's other items in rail order.
    Q_INVOKABLE void play(int index);
    // The category screen of the rail's category, even for news and sports.
    Q_INVOKABLE void viewAll();

Q_SIGNALS:
    void slugChanged();
    void railChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void bind();
    void rebuild();

    std::unique_ptr<ViewRef> m_ref;
    QString m_slug;
    QList<HubItem> m_items;
    std::optional<HubCat> m_category;
    QVariantList m_cards;
};

} // namespace zv
