/*
 * Builds catalogue grids and a view-all source for QML tests and plays the part of their owner.
 * makeGrid() fills the probe's items and parameters and hands them to the grid; the grid's
 * callbacks log the pick, and selection and sort changes are also written to those parameters and
 * sent back. The view-all list takes another path, through a provider in the engine's container.
 */
#include "support/catalog_grid_probe.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/reactive/view_ref.h"
#include "features/catalog/catalog_grid_model.h"
#include "features/catalog/view_all_controller.h"

#include <QQmlEngine>
#include <QVariantList>

namespace zv::test {
namespace {

// Stays in the loading state until setViewAllMovies() sets a list.
const SettableProvider<AsyncValue<QList<Movie>>> probeViewAllMovies =
    SettableProvider<AsyncValue<QList<Movie>>>(AsyncValue<QList<Movie>>::loading()).named("probeViewAllMovies");

class CatalogGridProbe : public QObject
{
    Q_OBJECT
public:
    explicit CatalogGridProbe(QQmlEngine *engine) : QObject(engine), m_engine(engine) {}

    // A grid of `count` films "Film 0" … of playlist p1 with the selector row (titles and
    // categories both loading when `loading`), over the
    // categories named (ids "c0", "c1" …) and the media groups named (ids "g0" …).
    Q_INVOKABLE QObject *makeGrid(int count, const QStringList &categoryNames, const QStringList &groupNames, bool loading)
    {
        auto *grid = new CatalogGridModel(this);
        grid->attach(container());
        CatalogGridCallbacks callbacks;
        // The callbacks work on m_items and m_params, which the next makeGrid() refills, so they
        // suit one grid at a time.
        callbacks.onSelectCategory = [this, grid](const std::optional<QString> &selection) {
            // No selection is logged as "<all>", which keeps it apart from the ids "c0", "c1" and
            // so on.
            m_picks.append(selection.value_or(QStringLiteral("<all>")));
            m_params.selectedCategoryId = selection;
            grid->setParams(m_items, m_params);
        };
        callbacks.onSortChanged = [this, grid](CatalogSort sort) {
            // Logged as the enum's number, so reordering CatalogSort changes what tests see.
            m_picks.append(QStringLiteral("sort:") + QString::number(int(sort)));
            m_params.sort = sort;
            grid->setParams(m_items, m_params);
        };
        // Managing groups and opening an item are logged and change no parameters.
        callbacks.onManageGroups = [this] { m_picks.append(QStringLiteral("<manage>")); };
        callbacks.onOpen = [this](int index) { m_picks.append(QStringLiteral("open:") + QString::number(index)); };
        grid->setCallbacks(std::move(callbacks));

        // Items start afresh for each grid, while m_picks keeps growing across grids.
        m_items.clear();
        for (int i = 0; i < count; ++i) {
            CatalogGridItem item;
            item.title = QStringLiteral("Film %1").arg(i);
            item.year = QStringLiteral("2020");
            item.rating = QStringLiteral("7.0");
            item.playlistId = QStringLiteral("p1");
            item.id = QString::number(i);
            m_items.append(item);
        }
        // The reset drops the selection and sort left by an earlier grid.
        m_params = {};
        m_params.title = QStringLiteral("Movies");
        m_params.loading = loading;
        m_params.categoriesLoading = loading;
        m_params.showSelectors = true;
        m_params.hasManageGroups = true;
        m_params.offerCinema = true;
        m_params.emptyIcon = QStringLiteral("movie");
        m_params.emptyText = QStringLiteral("No movies");
        // Equals the number of items even when the grid is shown as loading.
        m_params.scopeTotal = count;
        for (qsizetype i = 0; i < categoryNames.size(); ++i) {
            CategoryFields fields;
            fields.categoryId = QStringLiteral("c") + QString::number(i);
            fields.categoryName = categoryNames.at(i);
            m_params.categories.append(Category(fields));
        }
        for (qsizetype i = 0; i < groupNames.size(); ++i) {
            MediaGroup group;
            group.id = QStringLiteral("g") + QString::number(i);
            group.name = groupNames.at(i);
            m_params.groups.append(group);
        }
        // Handed over in one call once items, categories and groups are complete.
        grid->setParams(m_items, m_params);
        return grid;
    }

    Q_INVOKABLE QStringList picks() const { return m_picks; }

    // The list of a view-all page; setViewAllMovies fills it (names and years, added by index).
    Q_INVOKABLE QVariant viewAllMoviesSource() const
    {
        // Watching the provider, not reading it once, lets a page that is already open follow a
        // later setViewAllMovies().
        return QVariant::fromValue(ViewAllSource::ofMovies([](const ViewRef &ref) { return ref.watch(probeViewAllMovies); }));
    }
    Q_INVOKABLE void setViewAllMovies(const QStringList &names)
    {
        QList<Movie> movies;
        for (qsizetype i = 0; i < names.size(); ++i) {
            MovieFields fields;
            // Ids count from 1 while `added` counts from 0: for "A", "B" the ids are "1", "2" and
            // the added values 0, 1, so the last name is the newest.
            fields.streamId = QString::number(i + 1);
            fields.name = names.at(i);
            fields.added = i;
            movies.append(Movie(fields));
        }
        container().set(probeViewAllMovies, AsyncValue<QList<Movie>>::data(movies));
    }

private:
    // The engine must have a container linked before this is called, since the pointer is
    // dereferenced unchecked.
    ProviderContainer &container() { return *QmlContainerLink::of(*m_engine).container(); }

    QQmlEngine *m_engine;
    QList<CatalogGridItem> m_items;
    CatalogGridParams m_params;
    QStringList m_picks;
};

} // namespace

void registerCatalogGridProbe()
{
    // Runs once per process; the factory then makes a probe for each engine that asks, with the
    // engine as its parent.
    static const bool registered = [] {
        qmlRegisterSingletonType<CatalogGridProbe>("ZelvoViewTest", 1, 0, "CatalogGridProbe",
                                                   [](QQmlEngine *e, QJSEngine *) -> QObject * { return new CatalogGridProbe(e); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace zv::test

#include "catalog_grid_probe.moc"
