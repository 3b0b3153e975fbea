#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/citycams/citycams_routes.h"
#include "features/hub/hub_models.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class NavRoute;
class ProviderContainer;
class ViewRef;

// At most this many cards of a collection or a city show on the category screen.
inline constexpr int kHubBlockCards = 20;

// The category screen: the banner's texts, the status block, the collections with their first
// cards, and for Live Cams one block per city of its live-stream cameras. A value of an earlier
// success stays on screen while the category fails again. UI thread only.
class HubCategoryController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // The HubCat shown (the page's "category").
    Q_PROPERTY(QVariant category READ category WRITE setCategory NOTIFY categoryChanged FINAL)
    Q_PROPERTY(QString slug READ slug NOTIFY categoryChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY categoryChanged FINAL)
    Q_PROPERTY(QString blurb READ blurb NOTIFY categoryChanged FINAL)
    Q_PROPERTY(QString icon READ icon NOTIFY categoryChanged FINAL)
    Q_PROPERTY(QColor tint READ tint NOTIFY categoryChanged FINAL)
    // Asset path of the banner picture; "" without one.
    Q_PROPERTY(QString banner READ banner NOTIFY categoryChanged FINAL)
    // "loading", "failed", "empty" or "" (no status block).
    Q_PROPERTY(QString status READ status NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY contentChanged FINAL)
    // One map per collection with videos: id, title, logo, count, total, viewAll (bool),
    // viewAllLabel, cards (the first 20 video cards, see hubVideoCard).
    Q_PROPERTY(QVariantList collections READ collections NOTIFY contentChanged FINAL)
    // One map per city with live streams: id, name, credit, total, viewAll, viewAllLabel, cards
    // (the first 20 cam cards, see hubCamCard).
    Q_PROPERTY(QVariantList camRails READ camRails NOTIFY contentChanged FINAL)

public:
    explicit HubCategoryController(QObject *parent = nullptr);
    ~HubCategoryController() override;

    QVariant category() const { return m_category ? QVariant::fromValue(*m_category) : QVariant(); }
    void setCategory(const QVariant &category);
    void setCategory(const HubCat &category);
    QString slug() const { return m_category ? m_category->slug : QString(); }
    QString title() const { return m_category ? m_category->title : QString(); }
    QString blurb() const { return m_category ? m_category->blurb : QString(); }
    QString icon() const;
    QColor tint() const { return m_category ? QColor::fromRgba(m_category->tint) : QColor(); }
    QString banner() const { return m_category ? m_category->banner.value_or(QString()) : QString(); }
    QString status() const { return m_status; }
    QString statusTitle() const;
    QString statusMessage() const;
    QVariantList collections() const { return m_collectionCards; }
    QVariantList camRails() const { return m_camCards; }

    // The video at `item` of the collection at `collection`, queued with the collection's whole
    // item list.
    Q_INVOKABLE void playVideo(int collection, int item);
    Q_INVOKABLE void openCollection(int collection);
    // The camera at `cam` of the city at `rail`, queued with all the city's live streams.
    Q_INVOKABLE void playCam(int rail, int cam);
    Q_INVOKABLE void openCamGroup(int rail);
    Q_INVOKABLE int columnsFor(double windowWidth) const;

Q_SIGNALS:
    void categoryChanged();
    void contentChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    struct CamBlock
    {
        CityCamCity city;
        QList<CityCam> live;
    };

    void bind();
    void rebuild();

    std::unique_ptr<ViewRef> m_ref;
    std::optional<HubCat> m_category;
    QString m_status;
    QList<HubCollection> m_collections;
    QList<CamBlock> m_cams;
    QVariantList m_collectionCards;
    QVariantList m_camCards;
};

// The city's page of all its live streams. Page properties "title" and "cams" (cam cards).
NavRoute *pushHubCamGroupScreen(ProviderContainer &container, const QString &title, const QList<CityCam> &cams);

// The cam group page: what its cards play. UI thread only.
class HubCamGroupController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList cams READ cams WRITE setCams NOTIFY camsChanged FINAL)

public:
    explicit HubCamGroupController(QObject *parent = nullptr);

    QVariantList cams() const { return m_cams; }
    void setCams(const QVariantList &cams);

    // The camera at `index`, queued with every camera of the page.
    Q_INVOKABLE void play(int index);

Q_SIGNALS:
    void camsChanged();

private:
    QVariantList m_cams;
};

} // namespace zv
