#pragma once

#include "core/async/clock.h"
#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "data/models/movie.h"
#include "features/detail/detail_routes.h"
#include "state/catalog/other_versions.h"
#include "state/recommendations_placeholder.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The fresh film info merged over the list entry that opened the page: the entry keeps its
// proper name and category, the info wins elsewhere. Without an entry the info as it is.
Movie mergeMovieDetail(const Movie &info, const std::optional<Movie> &entry);

// The genre text split at ",", "/" and "|", trimmed, blanks dropped, at most four.
QStringList movieGenresOf(const std::optional<QString> &genre);

// The "PLOTSEEN" diagnostic line of a film the first time its (playlist, stream) pair is seen
// in this process; none afterwards. Ids and counts only.
std::optional<QString> plotSeenLine(const Movie &film);
// Forgets the films seen so far; for tests, which share one process.
void forgetPlotsSeenForTests();

// The clock of the play step's wait for fresh info; tests put a FakeClock here.
extern const Provider<Clock *> movieDetailClockProvider;
inline constexpr std::chrono::milliseconds kMovieInfoPlayWait{12'000};

// The trailer seam of the film page: whether a trailer field can be shown here, and the routine
// that shows it (completing when the trailer has closed). Until trailers exist it shows none.
struct MovieTrailerHooks
{
    std::function<bool(const std::optional<QString> &field)> available;
    std::function<QCoro::Task<void>(QObject *context, std::optional<QString> field)> open;
};

// The state of a film's detail page: the film shown (the list entry while the info loads, the
// merged film once it arrived, the entry under the error body), resume and Play label, facts,
// the bar's actions and the extras as maps for the kit, credits, the more-like rail, and every
// action's steps. QML lays it out. UI thread only.
class MovieDetailController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DetailLaunch *launch READ launch WRITE setLaunch NOTIFY launchChanged FINAL)
    // The page item; sheets, notices and the player open over its window.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    // The page's width: genres join the facts on wide layouts.
    Q_PROPERTY(qreal pageWidth READ pageWidth WRITE setPageWidth NOTIFY pageWidthChanged FINAL)

    // "loading" (the entry is shown, usable), "error" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString name READ name NOTIFY detailChanged FINAL)
    // What the extras row's versions action is keyed by.
    Q_PROPERTY(QString streamId READ streamId NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString versionsPlaylistId READ playlistId NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString year READ year NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString poster READ poster NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString plot READ plot NOTIFY detailChanged FINAL)
    Q_PROPERTY(QStringList facts READ facts NOTIFY detailChanged FINAL)
    Q_PROPERTY(QStringList genres READ genres NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString director READ director NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString cast READ cast NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString attribution READ attribution NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY detailChanged FINAL)
    // Maps {id, icon, label, enabled, primary, active, autofocus, foldPriority, restoresFocus,
    // semanticLabel} for DetailActionBar, in bar order.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY detailChanged FINAL)
    // The compact extras in row order: {id, icon, label}; empty: the row takes no space.
    Q_PROPERTY(QVariantList extras READ extras NOTIFY detailChanged FINAL)
    // {name, poster, isSeries, year, rating, id, playlistId} for DetailMoreLikeRail.
    Q_PROPERTY(QVariantList moreLike READ moreLike NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString activityLabel READ activityLabel NOTIFY detailChanged FINAL)
    Q_PROPERTY(QString sharedBy READ sharedBy NOTIFY launchChanged FINAL)

public:
    explicit MovieDetailController(QObject *parent = nullptr);
    ~MovieDetailController() override;

    // Set once when trailers arrive; tests replace it.
    static MovieTrailerHooks &trailerHooks();

    DetailLaunch *launch() const { return m_launch; }
    void setLaunch(DetailLaunch *launch);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    qreal pageWidth() const { return m_pageWidth; }
    void setPageWidth(qreal width);

    QString status() const { return m_status; }
    QString name() const;
    QString backdrop() const;
    QString poster() const;
    QString plot() const;
    QStringList facts() const { return m_facts; }
    QStringList genres() const { return m_genres; }
    QString director() const;
    QString cast() const;
    QString attribution() const { return m_attribution; }
    QString playLabel() const { return m_playLabel; }
    QVariantList actions() const { return m_actions; }
    QVariantList extras() const { return m_extras; }
    QVariantList moreLike() const { return m_moreLikeMaps; }
    QString activityLabel() const;
    QString sharedBy() const;

    // The film the page shows now.
    const std::optional<Movie> &film() const { return m_film; }
    // Favourites, My List, groups and resume go to this playlist; empty: none.
    QString playlistId() const { return m_playlistId; }
    QString streamId() const { return m_film ? m_film->streamId() : QString(); }
    QString year() const { return m_film ? m_film->year().value_or(QString()) : QString(); }
    // The position Play carries to the player, none when the player's own start applies.
    std::optional<qint64> carriedSeconds() const { return m_carried; }

    // A bar or extras action by its id ("play", "restart", "favourite" …). The returned task
    // ends when the action's steps have (tests await it; QML lets it run).
    Q_INVOKABLE void activate(const QString &id);
    QCoro::Task<void> run(QString id);
    // Asks for the film info again (the error body's Retry).
    Q_INVOKABLE void retry();
    // Opens the rail's title in place of this page.
    Q_INVOKABLE void openMoreLike(int index);
    // Which action holds the focus, so a vanishing Play from start can hand it to Play.
    Q_INVOKABLE void noteFocus(const QString &id, bool focused);

Q_SIGNALS:
    void launchChanged();
    void viewChanged();
    void pageWidthChanged();
    void detailChanged();
    // The view gives this action the focus after the next frame, when the page is still current
    // and the action does not hold it already.
    void focusRequested(const QString &id);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebind();
    void rebuild();
    void publishActions();
    QObject *context() const;
    QCoro::Task<void> play(std::optional<qint64> carryTo, bool fromStart);
    QCoro::Task<void> toggle(QString kind);
    QCoro::Task<void> addToGroup();
    QCoro::Task<void> share();
    QCoro::Task<void> showTrailer();

    QPointer<DetailLaunch> m_launch;
    QPointer<QQuickItem> m_view;
    qreal m_pageWidth = 0;
    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;

    std::optional<MovieDetailArgs> m_args;
    std::optional<Movie> m_film;
    QString m_status = QStringLiteral("loading");
    QString m_playlistId;
    std::optional<qint64> m_carried;
    std::optional<qint64> m_shownSeconds;
    bool m_favourite = false;
    bool m_inMyList = false;
    QList<VodTitle> m_moreLikeItems;
    QVariantList m_moreLikeMaps;
    QStringList m_facts;
    QStringList m_genres;
    QString m_attribution;
    QString m_playLabel;
    QVariantList m_actions;
    QVariantList m_extras;
    QString m_focused;
};

} // namespace zv
