#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/home/home_frame.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// The home list's rows for a view. A new list is applied by key (moves, insertions, removals,
// changes in place), so a reordered belt keeps its delegate and the focus inside it.
class HomeRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { RowKeyRole = Qt::UserRole + 1, KindRole, BeltRole, RailSlugRole, RailTitleRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<HomeRow> &rows() const { return m_rows; }
    void setRows(const QList<HomeRow> &rows);

private:
    QList<HomeRow> m_rows;
};

// The home screen: its rows (roles rowKey, kind "hero" | "discover" | "hubRail" | "belt" |
// "empty", belt (the storage key), railSlug, railTitle) and the sizes it hands every belt.
// UI thread only.
class HomeScreenController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::HomeRowsModel *rows READ rows CONSTANT FINAL)
    Q_PROPERTY(double posterWidth READ posterWidth NOTIFY sizesChanged FINAL)
    Q_PROPERTY(double posterBeltHeight READ posterBeltHeight NOTIFY sizesChanged FINAL)
    Q_PROPERTY(double topTenRowHeight READ topTenRowHeight NOTIFY sizesChanged FINAL)
    Q_PROPERTY(double sharedTileWidth READ sharedTileWidth NOTIFY sizesChanged FINAL)
    Q_PROPERTY(double sharedTileHeight READ sharedTileHeight NOTIFY sizesChanged FINAL)

public:
    explicit HomeScreenController(QObject *parent = nullptr);
    ~HomeScreenController() override;

    HomeRowsModel *rows() { return &m_rows; }
    double posterWidth() const { return m_sizes.posterWidth; }
    double posterBeltHeight() const { return m_sizes.posterBeltHeight; }
    double topTenRowHeight() const { return m_sizes.topTenRowHeight; }
    double sharedTileWidth() const { return m_sizes.sharedTileWidth; }
    double sharedTileHeight() const { return m_sizes.sharedTileHeight; }

Q_SIGNALS:
    void sizesChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    std::unique_ptr<ViewRef> m_ref;
    HomeRowsModel m_rows;
    HomeBeltSizes m_sizes = homeBeltSizesFor(0.9);
};

} // namespace zv
