#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "data/models/episode.h"
#include "data/models/series.h"
#include "features/detail/detail_routes.h"
#include "state/catalog/episode_progress.h"
#include "features/detail/episode_rows_model.h"
#include "features/detail/series_hero_actions.h"
#include "state/recommendations_placeholder.h"
#include "state/tvmaze_placeholder.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The fetched details merged with the list entry that opened the page: the entry's name wins
// when it differs and means something, a 4K entry keeps its own category, and missing ids come
// from whichever side has them.
Series guardSeries(const Series &fetched, const std::optional<Series> &entry);

// The season a page opens on: the resume point's season when it names an episode of the series
// (`seated` then tells that nothing may move it), else the default season.
struct InitialSeason
{
    std::optional<qint64> season;
    bool seated = false;
};
InitialSeason initialSeason(const Series &series, const std::optional<QString> &resumeEpisodeId, std::optional<qint64> resumeSeconds);
// None without seasons; else the first season above 0, else the first season (specials only).
std::optional<qint64> defaultSeason(const Series &series);

// The series detail page: the details' loading, error and body states, the season picker and
// episode order, the episode rows, credits and the more-like rail. Play and the other hero
// actions are `hero`'s. UI thread only.
class SeriesDetailController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::DetailLaunch *launch READ launch WRITE setLaunch NOTIFY launchChanged FINAL)
    // Layout inputs of the view.
    Q_PROPERTY(qreal screenWidth READ screenWidth WRITE setScreenWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(qreal textScale READ textScale WRITE setTextScale NOTIFY layoutChanged FINAL)
    // Whether this is a TV-style device, where the first action takes the focus after the
    // first frame.
    Q_PROPERTY(bool tvMode READ tvMode WRITE setTvMode NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int itemExtent READ itemExtent NOTIFY layoutChanged FINAL)

    Q_PROPERTY(zv::SeriesDetailController::Status status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString activityLabel READ activityLabel NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString sharedBy READ sharedBy NOTIFY launchChanged FINAL)
    Q_PROPERTY(QString name READ name NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString poster READ poster NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QStringList facts READ facts NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QStringList genres READ genres NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString plot READ plot NOTIFY bodyChanged FINAL)

    // The bar: seasons as {value, label}, the selected one, the order and its texts.
    Q_PROPERTY(bool hasSeasons READ hasSeasons NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QVariantList seasonItems READ seasonItems NOTIFY bodyChanged FINAL)
    Q_PROPERTY(int selectedSeason READ selectedSeason NOTIFY bodyChanged FINAL)
    Q_PROPERTY(bool descending READ descending NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QVariantList orderItems READ orderItems NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString orderCaption READ orderCaption NOTIFY bodyChanged FINAL)
    Q_PROPERTY(bool orderSwitchShown READ orderSwitchShown NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString countText READ countText NOTIFY bodyChanged FINAL)
    // The displayed episodes as row maps (see EpisodeRowView::toMap), in displayed order.
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY bodyChanged FINAL)
    // The same rows as a model keyed by episode id, which the page's list shows.
    Q_PROPERTY(zv::EpisodeRowsModel *episodeRows READ episodeRows CONSTANT FINAL)

    Q_PROPERTY(QString director READ director NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString castText READ castText NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString lookupCredit READ lookupCredit NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString wikipediaCredit READ wikipediaCredit NOTIFY bodyChanged FINAL)
    // {name, poster, isSeries, year, rating, id, playlistId}.
    Q_PROPERTY(QVariantList moreLike READ moreLike NOTIFY bodyChanged FINAL)

    Q_PROPERTY(zv::SeriesHeroActions *hero READ hero CONSTANT FINAL)

public:
    enum class Status { Loading, Error, Body };
    Q_ENUM(Status)

    // The page's places as its key walk names them: the hero's action bar, the extras row under
    // it, the season picker, the order switch and the episode rows.
    enum class PageNode { Actions, Extras, Season, Sort, Row };
    Q_ENUM(PageNode)
    // Where an arrow key goes: nowhere but handled (Stay), the hero's first action, the first
    // action of the extras row, the picker, the order switch, the first displayed row; Pass
    // leaves it to the page keys (the nearest control that way, else scrolling). Named apart
    // from PageNode's values, since QML reads both off the one type.
    enum class KeyTarget { Pass, Stay, ToFirstAction, ToExtras, ToSeason, ToSort, ToFirstRow };
    Q_ENUM(KeyTarget)
    // What of the walk the page shows.
    struct PageShape
    {
        bool extras = false;
        bool picker = false;
        bool sort = false;
        int rows = 0;
    };
    // The walk between the hero, the bar and the rows: the rows are as wide as the page, so a
    // search by geometry would pass the picker and the order switch by.
    static KeyTarget keyTargetFor(PageNode from, int row, int key, Qt::LayoutDirection direction, const PageShape &shape);

    explicit SeriesDetailController(QObject *parent = nullptr);
    ~SeriesDetailController() override;

    DetailLaunch *launch() const { return m_launch; }
    void setLaunch(DetailLaunch *launch);
    qreal screenWidth() const { return m_screenWidth; }
    void setScreenWidth(qreal width);
    qreal textScale() const { return m_textScale; }
    void setTextScale(qreal scale);
    bool tvMode() const { return m_tvMode; }
    void setTvMode(bool on);
    int itemExtent() const;

    Status status() const { return m_status; }
    QString activityLabel() const;
    QString sharedBy() const;
    QString name() const;
    QString backdrop() const;
    QString poster() const;
    QStringList facts() const { return m_facts; }
    QStringList genres() const { return m_genres; }
    QString plot() const { return m_plot; }
    bool hasSeasons() const { return !m_seasons.isEmpty(); }
    QVariantList seasonItems() const;
    int selectedSeason() const;
    bool descending() const { return m_descending; }
    QVariantList orderItems() const;
    QString orderCaption() const;
    bool orderSwitchShown() const { return m_shown.size() > 1; }
    QString countText() const;
    QVariantList episodes() const { return m_rows; }
    EpisodeRowsModel *episodeRows() const { return m_rowsModel; }
    QString director() const;
    QString castText() const { return m_castText; }
    QString lookupCredit() const { return m_show.credit; }
    QString wikipediaCredit() const { return m_wikipedia; }
    QVariantList moreLike() const { return m_moreLike; }
    SeriesHeroActions *hero() const { return m_hero; }

    // The merged series on screen (the body state only).
    const std::optional<Series> &series() const { return m_merged; }
    // The episodes in displayed order.
    const QList<Episode> &displayedEpisodes() const { return m_displayed; }

    // Loads the details again; the error stays on screen until the answer.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void pickSeason(int season);
    Q_INVOKABLE void pickOrder(bool descending);
    // Opens a title of the more-like rail in place of this page.
    Q_INVOKABLE void openMoreLike(int index);
    // The displayed episode at `index`: play it (from its own saved position), or record it
    // as watched.
    Q_INVOKABLE void playEpisode(int index);
    Q_INVOKABLE void markWatched(int index);

    // Where Up from an episode row goes: "season" (the picker), "sort" (the order switch),
    // "first" (the hero's first action) from the first displayed row; "" elsewhere.
    Q_INVOKABLE QString upFromRow(int index, bool pickerShown, bool sortShown) const;
    // keyTargetFor over the displayed rows, with what else the view shows.
    Q_INVOKABLE zv::SeriesDetailController::KeyTarget keyTarget(zv::SeriesDetailController::PageNode from, int row, int key,
                                                                Qt::LayoutDirection direction, bool extrasShown,
                                                                bool pickerShown, bool sortShown) const;
    // The page offset Down (Up) scrolls to when focus cannot move on: 40 % of the height further,
    // within 0 and the end; -1 when that is less than a pixel away.
    Q_INVOKABLE qreal pageScrollTarget(qreal offset, qreal maxOffset, qreal screenHeight, bool down) const;

    QCoro::Task<void> playEpisodeAt(int index);
    QCoro::Task<void> markWatchedAt(int index);

Q_SIGNALS:
    void launchChanged();
    void layoutChanged();
    void statusChanged();
    void bodyChanged();
    // Once per page, after the first body that lists episodes: the page seats the focus on the
    // hero's first action then.
    void firstEpisodesShown();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void bindView();
    void rebuild();
    void present();
    void setStatus(Status status);
    void notice(const QString &text);
    std::optional<Episode> displayedAt(int index) const;

    std::unique_ptr<ViewRef> m_ref;
    QPointer<DetailLaunch> m_launch;
    SeriesHeroActions *m_hero = nullptr;
    EpisodeRowsModel *m_rowsModel = nullptr;
    LifeGuard m_life;

    qreal m_screenWidth = 1280;
    qreal m_textScale = 1;
    bool m_tvMode = false;

    Status m_status = Status::Loading;
    bool m_retrying = false;
    bool m_firstEpisodesShown = false;

    // Season choice, kept across rebuilds.
    std::optional<QString> m_shownSeriesId;
    std::optional<qint64> m_season;
    bool m_seated = false;
    bool m_descending = false;

    // What the last rebuild read.
    std::optional<Series> m_merged;
    std::optional<QString> m_playlistId;
    std::optional<QString> m_resumeEpisodeId;
    std::optional<qint64> m_resumeSeconds;
    QList<qint64> m_seasons;
    QList<Episode> m_shown;
    QList<Episode> m_displayed;
    TvmazeShow m_show;
    QHash<QString, double> m_progress;
    QStringList m_facts;
    QStringList m_genres;
    QString m_plot;
    QVariantList m_rows;
    QString m_castText;
    QString m_wikipedia;
    QVariantList m_moreLike;
    QList<VodTitle> m_moreLikeTitles;
};

} // namespace zv
