#pragma once

#include <QAbstractListModel>
#include <QJSValue>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <cstdint>
#include <vector>

namespace zv {

// The width of one catalogue poster tile for the height a poster grid has: 200 when the height
// is unbounded, not a number or not above 0, else (height - 40) x 0.554 within 120..200.
double catalogTileWidth(double availableHeight);

// How a poster grid of width × height lays its posters out.
struct PosterGridLayout
{
    static constexpr double kPosterAspect = 0.554; // width : height

    double tileWidth = 200;
    int columns = 1;
    double posterWidth = 0;
    double posterHeight = 0;

    static PosterGridLayout compute(double width, double height, double padding, double spacing);
};

// The state behind PosterGrid: one focus node per poster, the layout, and the arrow keys.
//
// The nodes are the rows of this model, so a view over it keeps the delegates of the items that
// stay when the count changes. Node i is named "poster" + i and keeps its identity while i stays
// below itemCount; the nodes at or above a smaller count are detached and dropped, and a larger
// count makes new ones. Only the posters a view has built are attached (attach / detach), so the
// state of a grid of 10,000 posters is a list of numbers and a map of the few built ones.
//
// handleKey moves the focus cell by cell. Left and Right go the way they point on screen: in a
// left-to-right grid Right is the next index, in a mirrored one (rows filled from the right) it
// is the previous one; the arrow that points off a row's end is swallowed, Up in the first row asks upHandler (passed on unless it answers true), Down leaves
// the grid only from the last row (through the directional search) and otherwise falls back to
// the last poster when the row below is short. When a target poster is not built,
// revealRequested asks the view to build it first.
//
// It also makes the posters, from itemBuilder, and keeps up to spareLimit of those whose cells
// the view let go, parked under spareHolder (in the window, so their scene graph nodes stay), to
// lay over the cells it makes next with the new index: a scroll step rebinds a row of posters
// instead of building one. Qt 6.4's GridView does not reuse its own delegates while it scrolls.
// The posters belong to this state. UI thread only.
class PosterGridState : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int itemCount READ itemCount WRITE setItemCount NOTIFY itemCountChanged FINAL)
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double padding READ padding WRITE setPadding NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double gridSpacing READ gridSpacing WRITE setGridSpacing NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double tileWidth READ tileWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(int columns READ columns NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double posterWidth READ posterWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double posterHeight READ posterHeight NOTIFY geometryChanged FINAL)
    // The direction the view fills its rows in (its effectiveLayoutDirection).
    Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection WRITE setLayoutDirection NOTIFY layoutDirectionChanged FINAL)
    // Called for Up in the first row; true when it moved the focus.
    Q_PROPERTY(QJSValue upHandler READ upHandler WRITE setUpHandler NOTIFY upHandlerChanged FINAL)
    // Makes poster i, given `index`; spares of another builder are dropped.
    Q_PROPERTY(QQmlComponent *itemBuilder READ itemBuilder WRITE setItemBuilder NOTIFY itemBuilderChanged FINAL)
    Q_PROPERTY(int spareLimit READ spareLimit WRITE setSpareLimit NOTIFY spareLimitChanged FINAL)
    Q_PROPERTY(QQuickItem *spareHolder READ spareHolder WRITE setSpareHolder NOTIFY spareHolderChanged FINAL)

public:
    enum Role { NodeNameRole = Qt::UserRole + 1 };

    explicit PosterGridState(QObject *parent = nullptr);
    ~PosterGridState() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int itemCount() const { return m_itemCount; }
    void setItemCount(int count);
    double availableWidth() const { return m_width; }
    void setAvailableWidth(double width);
    double availableHeight() const { return m_height; }
    void setAvailableHeight(double height);
    double padding() const { return m_padding; }
    void setPadding(double padding);
    double gridSpacing() const { return m_spacing; }
    void setGridSpacing(double spacing);
    double tileWidth() const { return m_layout.tileWidth; }
    int columns() const { return m_layout.columns; }
    double posterWidth() const { return m_layout.posterWidth; }
    double posterHeight() const { return m_layout.posterHeight; }
    Qt::LayoutDirection layoutDirection() const { return m_layoutDirection; }
    void setLayoutDirection(Qt::LayoutDirection direction);
    QJSValue upHandler() const { return m_upHandler; }
    void setUpHandler(const QJSValue &handler);
    QQmlComponent *itemBuilder() const { return m_builder; }
    void setItemBuilder(QQmlComponent *builder);
    int spareLimit() const { return m_spareLimit; }
    void setSpareLimit(int limit);
    QQuickItem *spareHolder() const { return m_spareHolder; }
    void setSpareHolder(QQuickItem *holder);
    int spareCount() const { return static_cast<int>(m_spares.size()); }

    // Node i's name, "" when there is no node i.
    Q_INVOKABLE QString nodeName(int index) const;
    // A number that stays with node i for its life and is never given to another node; 0 when
    // there is no node i.
    std::uint64_t nodeId(int index) const;

    // The built poster of item `index` takes its node; an index without a node is ignored.
    Q_INVOKABLE void attach(int index, QQuickItem *item);
    // Only the item that holds the node gives it up.
    Q_INVOKABLE void detach(int index, QQuickItem *item);
    Q_INVOKABLE QQuickItem *attachedItem(int index) const;
    // The poster of item `index`, laid over `cell` and attached: a spare given the index, else
    // one made from itemBuilder. Null when the builder fails.
    Q_INVOKABLE QQuickItem *takePoster(QQuickItem *cell, int index);
    // The cell of `poster` was let go: it is detached, and kept as a spare or dropped.
    Q_INVOKABLE void putAway(QQuickItem *poster);
    // The cell of `poster` is being destroyed: it is detached and dropped.
    Q_INVOKABLE void dropPoster(QQuickItem *poster);

    // The first node whose poster holds the focus, or -1.
    Q_INVOKABLE int focusedIndex() const;
    // Focuses the first poster that is built; false when none could take the focus.
    Q_INVOKABLE bool focusFirst();
    // The arrow keys of the grid, for key presses and repeats; true when the key is consumed.
    Q_INVOKABLE bool handleKey(int key);

Q_SIGNALS:
    void itemCountChanged();
    void geometryChanged();
    void upHandlerChanged();
    void itemBuilderChanged();
    void spareLimitChanged();
    void spareHolderChanged();
    void layoutDirectionChanged();
    // Build the poster of `index` now (scroll it into reach); handleKey waits for it.
    void revealRequested(int index);

private:
    void syncNodes();
    void setLayoutInput(double &field, double value);
    void relayout();
    bool focusNode(int index);
    bool callUpHandler();
    QQuickItem *makePoster(QQuickItem *cell, int index);
    void trimSpares(int keep);

    int m_itemCount = 0;
    double m_width = 0;
    double m_height = 0;
    double m_padding = 16;
    double m_spacing = 16;
    PosterGridLayout m_layout;
    Qt::LayoutDirection m_layoutDirection = Qt::LeftToRight;
    QJSValue m_upHandler;
    std::vector<std::uint64_t> m_nodes;
    std::uint64_t m_nextNodeId = 1;
    QMap<int, QPointer<QQuickItem>> m_attached;
    QPointer<QQmlComponent> m_builder;
    QPointer<QQuickItem> m_spareHolder;
    QList<QPointer<QQuickItem>> m_spares;
    int m_spareLimit = 0;
};

} // namespace zv
