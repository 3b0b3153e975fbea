#pragma once

#include "core/reactive/async_value.h"
#include "core/reactive/container_bound_controller.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "features/catalog/catalog_routes.h"
#include "features/catalog/catalog_grid_model.h"
#include "features/catalog/catalog_sort.h"
#include "state/recommendations_placeholder.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The state of a view-all page: the chosen sort (recently added at first, never reversed), the
// watched list sorted by it and handed to the grid without selectors, marks, statistics or
// owner search; the app bar's playlist name. A tile opens the title's page. UI thread only.
class ViewAllController : public ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    // A ViewAllSource in a QVariant.
    Q_PROPERTY(QVariant source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY playlistIdChanged FINAL)
    // The view that title pages open from.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    Q_PROPERTY(CatalogGridModel *grid READ grid CONSTANT FINAL)
    // The named playlist's name, "" when the id is empty or names no playlist.
    Q_PROPERTY(QString playlistName READ playlistName NOTIFY playlistNameChanged FINAL)
    Q_PROPERTY(bool isSeries READ isSeries NOTIFY sourceChanged FINAL)

public:
    explicit ViewAllController(QObject *parent = nullptr);
    ~ViewAllController() override;

    QVariant source() const { return m_sourceValue; }
    void setSource(const QVariant &source);
    QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString &playlistId);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    CatalogGridModel *grid() const { return m_grid; }
    QString playlistName() const { return m_playlistName; }
    bool isSeries() const { return m_source.isSeries(); }
    CatalogSort sort() const { return m_sort; }

Q_SIGNALS:
    void sourceChanged();
    void playlistIdChanged();
    void viewChanged();
    void playlistNameChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebind();
    void publish();

    ViewAllSource m_source;
    QVariant m_sourceValue;
    QString m_playlistId;
    QPointer<QQuickItem> m_view;
    CatalogGridModel *m_grid = nullptr;
    std::unique_ptr<ViewRef> m_ref;
    CatalogSort m_sort = CatalogSort::recentlyAdded;
    QString m_playlistName;

    bool m_loading = true;
    QList<Movie> m_movies;
    QList<Series> m_series;
    // The titles in the order the grid shows them.
    QList<VodTitle> m_shown;
};

} // namespace zv

Q_DECLARE_METATYPE(zv::ViewAllSource)
