#pragma once

#include "core/reactive/container_bound_controller.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "features/home/home_category_belts.h"
#include "state/friends_state.h"
#include "state/home/home_feeds.h"
#include "state/sharing_placeholder.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// The states of the home's poster belts: what each shows, and what a card and the view-all
// tile open. A belt whose list reloads keeps the previous one on screen. UI thread only.

// One of the single poster belts.
class HomePosterBeltState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::HomePosterBeltState::Source source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY postersChanged FINAL)
    Q_PROPERTY(QVariantList posters READ posters NOTIFY postersChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY sourceChanged FINAL)

public:
    enum class Source { RecentlyAdded, RecentSeries, MyList };
    Q_ENUM(Source)

    explicit HomePosterBeltState(QObject *parent = nullptr);
    ~HomePosterBeltState() override;

    Source source() const { return m_source; }
    void setSource(Source source);
    // True only while the first list is still coming.
    bool loading() const { return m_loading; }
    QVariantList posters() const { return m_posters; }
    QString title() const;

    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void viewAll();

    // The titles shown, for tests.
    const QList<HomeTitle> &titles() const { return m_titles; }

Q_SIGNALS:
    void sourceChanged();
    void postersChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    void show(bool loading, QList<HomeTitle> titles);

    std::unique_ptr<ViewRef> m_ref;
    Source m_source = Source::RecentlyAdded;
    bool m_loading = true;
    QList<HomeTitle> m_titles;
    QVariantList m_posters;
};

// The column of category belts of one kind ("movie" or "series").
class HomeCategoryBeltsState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY beltsChanged FINAL)
    // [{title, posters: [...]}], only those the home shows.
    Q_PROPERTY(QVariantList belts READ belts NOTIFY beltsChanged FINAL)

public:
    explicit HomeCategoryBeltsState(QObject *parent = nullptr);
    ~HomeCategoryBeltsState() override;

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    bool loading() const { return m_loading; }
    QVariantList belts() const { return m_belts; }

    Q_INVOKABLE void open(int belt, int index);
    Q_INVOKABLE void viewAll(int belt);

    const QList<MovieCategoryBelt> &movieBelts() const { return m_movieBelts; }
    const QList<SeriesCategoryBelt> &seriesBelts() const { return m_seriesBelts; }

Q_SIGNALS:
    void kindChanged();
    void beltsChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    bool isSeries() const { return m_kind == QLatin1String("series"); }

    std::unique_ptr<ViewRef> m_ref;
    QString m_kind = QStringLiteral("movie");
    bool m_loading = true;
    QList<MovieCategoryBelt> m_movieBelts;
    QList<SeriesCategoryBelt> m_seriesBelts;
    QVariantList m_belts;
};

// The shared-with-me belt: one tile per share, in inbox order.
class SharedWithMeBeltState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // [{title, sender, pictureUrl}]
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged FINAL)

public:
    explicit SharedWithMeBeltState(QObject *parent = nullptr);
    ~SharedWithMeBeltState() override;

    QVariantList tiles() const { return m_tiles; }

    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void viewAll();

Q_SIGNALS:
    void tilesChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();

    std::unique_ptr<ViewRef> m_ref;
    QList<SharedItem> m_shares;
    QVariantList m_tiles;
};

} // namespace zv
