#pragma once

#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "features/watchlist/watchlist_routes.h"
#include "state/favourites/watchlist_lists.h"
#include "state/recommendations_placeholder.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// The state of the My List page: its two rails, or why it has none. It shows the loading state,
// not "empty", until both lists have settled, since a list that is still loading may yet hold
// titles. UI thread only.
class WatchlistScreenState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::WatchlistScreenState::Status status READ status NOTIFY listsChanged FINAL)
    Q_PROPERTY(QVariantList movies READ movies NOTIFY listsChanged FINAL)
    Q_PROPERTY(QVariantList series READ series NOTIFY listsChanged FINAL)

public:
    enum class Status { Loading, Empty, Lists };
    Q_ENUM(Status)

    explicit WatchlistScreenState(QObject *parent = nullptr);
    ~WatchlistScreenState() override;

    Status status() const { return m_status; }
    QVariantList movies() const { return m_moviePosters; }
    QVariantList series() const { return m_seriesPosters; }

    // The film or series at `index` of its rail opens its page.
    Q_INVOKABLE void openMovie(int index);
    Q_INVOKABLE void openSeries(int index);

Q_SIGNALS:
    void listsChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    void openTitlePage(const VodTitle &title);

    std::unique_ptr<ViewRef> m_ref;
    Status m_status = Status::Loading;
    QList<Movie> m_movies;
    QList<Series> m_series;
    QVariantList m_moviePosters;
    QVariantList m_seriesPosters;
};

} // namespace zv
