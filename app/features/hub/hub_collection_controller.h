#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/hub/hub_models.h"

#include <QAbstractListModel>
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

// The grid's cells: one per loaded item (role "card", a video card map) and, until the end, the
// trailing cell (role "trailing": "retry" or "progress"; "" on a tile). A new page inserts its
// rows, so the cells shown and the focused one stay as they are while the collection grows.
class HubTileModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { CardRole = Qt::UserRole + 1, TrailingRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The cards and the trailing cell now; with `appended` the cards shown are the first of
    // `cards`, so their rows stay and only the new ones are inserted.
    void update(const QVariantList &cards, bool appended, const QString &trailing);

private:
    QVariantList m_cards;
    QString m_trailing;
};

// The collection screen over the collection's pager, which outlives the screen: what is
// loaded, the count text, the trailing cell and what asks for the next page. UI thread only.
class HubCollectionController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 collectionId READ collectionId WRITE setCollectionId NOTIFY collectionIdChanged FINAL)
    // What the collection announces; 0 when it gives none.
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY pageChanged FINAL)
    // The grid's cells, tiles and the trailing cell.
    Q_PROPERTY(QAbstractItemModel *tiles READ tiles CONSTANT FINAL)
    // How many items are loaded: the grid's tiles come first, then the trailing cell.
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY pageChanged FINAL)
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
    // One video card per loaded item (see hubVideoCard).
    QVariantList cards() const { return m_cards; }
    QAbstractItemModel *tiles() { return &m_tiles; }
    int loadedCount() const { return int(m_cards.size()); }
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
    HubTileModel m_tiles;
};

} // namespace zv
