#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/hub/hub_models.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// "<loaded> of <count>" while fewer are loaded than a count that is not 0, else the number
// loaded alone.
QString hubCollectionCountText(qsizetype loaded, int count);
// The cell after a page's tiles: "retry" after a failed load, "progress" while more may come,
// "" once the end is reached.
QString hubCollectionTrailing(const HubCollectionPage &page);

// The collection screen over the collection's pager, which outlives the screen: what is
// loaded, the count text, the trailing cell and what asks for the next page. UI thread only.
class HubCollectionController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 collectionId READ collectionId WRITE setCollectionId NOTIFY collectionIdChanged FINAL)
    // What the collection announces; 0 when it gives none.
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY pageChanged FINAL)
    // One video card per loaded item (see hubVideoCard).
    Q_PROPERTY(QVariantList cards READ cards NOTIFY pageChanged FINAL)
    // "37 of 120" while fewer are loaded than announced, else the number loaded.
    Q_PROPERTY(QString countText READ countText NOTIFY pageChanged FINAL)
    // Nothing loaded and the first page on its way: the page's centred progress.
    Q_PROPERTY(bool firstLoading READ firstLoading NOTIFY pageChanged FINAL)
    // The cell after the cards: "retry" after a failed load, "progress" while more may come,
    // "" once the end is reached.
    Q_PROPERTY(QString trailing READ trailing NOTIFY pageChanged FINAL)

public:
    // Nearer than this to the end of the grid asks for the next page.
    static constexpr double kLoadAhead = 800;

    explicit HubCollectionController(QObject *parent = nullptr);
    ~HubCollectionController() override;

    qint64 collectionId() const { return m_id; }
    void setCollectionId(qint64 id);
    int count() const { return m_count; }
    void setCount(int count);
    QVariantList cards() const { return m_cards; }
    QString countText() const;
    bool firstLoading() const { return m_page.items.isEmpty() && m_page.loading; }
    QString trailing() const;
    const HubCollectionPage &page() const { return m_page; }

    Q_INVOKABLE void loadMore();
    // The grid scrolled: `distanceToEnd` from its offset to the end of what it can scroll.
    Q_INVOKABLE void scrolled(double distanceToEnd);
    // After the page's first frame: a page kept failed from an earlier visit asks again.
    Q_INVOKABLE void shown();
    // The item at `index` with every other loaded item, in order, as its queue.
    Q_INVOKABLE void play(int index);

Q_SIGNALS:
    void collectionIdChanged();
    void pageChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void bind();

    std::unique_ptr<ViewRef> m_ref;
    qint64 m_id = 0;
    bool m_idSet = false;
    int m_count = 0;
    HubCollectionPage m_page;
    QVariantList m_cards;
};

} // namespace zv
