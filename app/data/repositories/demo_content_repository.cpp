/*
 * Builds one unchanging catalogue in memory and answers list, detail and guide calls from it
 * without suspending. Small helpers turn literals into model objects, and a Film value picks the
 * download and picture addresses of each playable item from one table. Lists are filtered by
 * category and handed out as copies, while detail calls look up an id and fall back to the first
 * entry. Episodes sit in a separate map keyed by series id and are joined on for series details
 * alone. Nothing changes after the build, so calls may come in any order.
 */
#include "data/repositories/demo_content_repository.h"

#include "data/sources/xtream_api.h"

#include <QHash>
#include <QMap>

#include <array>

namespace zv {

namespace {

// The order must match the rows of kFilmSources, because the value is used as an index: sintel is
// 1 and takes the second row. Add, move or remove an entry in both places together.
enum class Film { bigBuckBunny, sintel, tearsOfSteel, elephantsDream, nosferatu };

struct FilmSource
{
    const char *download;
    const char *picture;
};

// Openly licensed (CC-BY, Blender Foundation) and public-domain copies, downloadable without
// an account. Any public copy of the same kind may replace one of these.
constexpr std::array<FilmSource, 5> kFilmSources{{
    {"https://download.blender.org/peach/bigbuckbunny_movies/BigBuckBunny_320x180.mp4",
     "https://upload.wikimedia.org/wikipedia/commons/c/c5/Big_buck_bunny_poster_big.jpg"},
    {"https://download.blender.org/durian/movies/Sintel.2010.720p.mkv", "https://archive.org/services/img/Sintel"},
    {"https://download.blender.org/demo/movies/ToS/tears_of_steel_720p.mov",
     "https://archive.org/services/img/tears-of-steel"},
    {"https://archive.org/download/ElephantsDream/ed_hd.mp4", "https://archive.org/services/img/ElephantsDream"},
    {"https://archive.org/download/nosferatu_1922/Nosferatu_1922.mp4", "https://archive.org/services/img/nosferatu_1922"},
}};

// The index is not range checked, so each Film value needs its row in the table.
QString downloadOf(Film film) { return QString::fromLatin1(kFilmSources[size_t(film)].download); }
QString pictureOf(Film film) { return QString::fromLatin1(kFilmSources[size_t(film)].picture); }

Category category(const char *id, QString name)
{
    return Category(Category::Fields{QString::fromLatin1(id), std::move(name), std::nullopt});
}

// The channel plays the film's file itself, so its stream is the same address that the film and
// the episode use.
LiveChannel channel(const char *id, QString name, const char *categoryId, qint64 number, Film film)
{
    LiveChannel::Fields f;
    f.streamId = QString::fromLatin1(id);
    f.name = std::move(name);
    f.streamIcon = pictureOf(film);
    f.categoryId = QString::fromLatin1(categoryId);
    f.num = number;
    f.streamUrl = downloadOf(film);
    return LiveChannel(std::move(f));
}

// Filled by position in buildCatalogue, so the field order matters. The neighbours added and
// runningTime have the same type, and swapping their values would still compile.
struct FilmRow
{
    const char *id;
    QString name;
    double rating;
    const char *year;
    const char *categoryId;
    qint64 added;
    qint64 runningTime;
    QString plot;
    Film film;
};

Movie movie(FilmRow row)
{
    Movie::Fields f;
    f.streamId = QString::fromLatin1(row.id);
    f.name = std::move(row.name);
    f.streamIcon = pictureOf(row.film);
    f.rating = row.rating;
    f.year = QString::fromLatin1(row.year);
    f.categoryId = QString::fromLatin1(row.categoryId);
    f.added = row.added;
    f.plot = std::move(row.plot);
    f.durationSecs = row.runningTime;
    f.streamUrl = downloadOf(row.film);
    return Movie(std::move(f));
}

// Returns the fields without episodes, which keeps the list entries light; seriesInfo adds the
// episodes to a copy.
Series::Fields seriesFields(const char *id, QString name, Film cover, double rating, const char *year, const char *categoryId,
                            QString plot)
{
    Series::Fields f;
    f.seriesId = QString::fromLatin1(id);
    f.name = std::move(name);
    f.cover = pictureOf(cover);
    f.plot = std::move(plot);
    f.rating = rating;
    f.year = QString::fromLatin1(year);
    f.categoryId = QString::fromLatin1(categoryId);
    return f;
}

// The season is fixed at 1 and must agree with the season key under which buildCatalogue files the
// episode.
Episode episode(const char *id, qint64 number, QString title, qint64 runningTime, Film film)
{
    Episode::Fields f;
    f.id = QString::fromLatin1(id);
    f.episodeNum = number;
    f.season = 1;
    f.title = std::move(title);
    f.durationSecs = runningTime;
    f.image = pictureOf(film);
    f.streamUrl = downloadOf(film);
    return Episode(std::move(f));
}

// The parts are tied together by plain string ids. An item's category id has to appear among the
// categories of its own kind, or the item shows up only when the whole list is asked for.
struct DemoCatalogue
{
    QList<Category> liveCategories;
    QList<Category> vodCategories;
    QList<Category> seriesCategories;
    QList<LiveChannel> channels;
    QList<Movie> films;
    QList<Series> series;
    // Series id → season → episodes.
    QHash<QString, QMap<qint64, QList<Episode>>> episodes;
};

DemoCatalogue buildCatalogue()
{
    DemoCatalogue c;
    c.liveCategories = {category("l1", QStringLiteral("Movies 24/7")), category("l2", QStringLiteral("Classics"))};
    c.vodCategories = {category("m1", QStringLiteral("Open Movies")), category("m2", QStringLiteral("Classics"))};
    c.seriesCategories = {category("s1", QStringLiteral("Collections")), category("s2", QStringLiteral("Classics"))};

    c.channels = {
        channel("dl1", QStringLiteral("Open Cinema"), "l1", 1, Film::sintel),
        channel("dl2", QStringLiteral("Animation 24/7"), "l1", 2, Film::bigBuckBunny),
        channel("dl3", QStringLiteral("Sci-Fi Reels"), "l1", 3, Film::tearsOfSteel),
        channel("dl4", QStringLiteral("Dreamscapes"), "l1", 4, Film::elephantsDream),
        channel("dl5", QStringLiteral("Silent Classics"), "l2", 5, Film::nosferatu),
    };

    // The added values fall by 10'000 from one film to the next, so sorting by the newest keeps
    // the order written here. Running times are in seconds: 596 is 9 minutes 56 seconds. The first
    // film is also the answer for an unknown id, so reordering changes that fallback.
    c.films = {
        movie({"mv-bbb", QStringLiteral("Big Buck Bunny"), 8.0, "2008", "m1", 1'719'000'000, 596,
               QStringLiteral("A big-hearted rabbit deals with three bullying rodents. Blender Foundation’s landmark open "
                              "movie (CC-BY)."),
               Film::bigBuckBunny}),
        movie({"mv-sintel", QStringLiteral("Sintel"), 8.2, "2010", "m1", 1'718'990'000, 888,
               QStringLiteral("A lonely young woman searches for a dragon she befriended. Blender open movie (CC-BY)."),
               Film::sintel}),
        movie({"mv-tos", QStringLiteral("Tears of Steel"), 7.4, "2012", "m1", 1'718'980'000, 734,
               QStringLiteral("A sci-fi short set in a future Amsterdam. Blender open movie (CC-BY)."), Film::tearsOfSteel}),
        movie({"mv-ed", QStringLiteral("Elephants Dream"), 7.0, "2006", "m1", 1'718'970'000, 654,
               QStringLiteral("Two characters explore a strange mechanical world. The first Blender open movie (CC-BY)."),
               Film::elephantsDream}),
        movie({"mv-nosferatu", QStringLiteral("Nosferatu"), 7.9, "1922", "m2", 1'718'960'000, 5640,
               QStringLiteral("Varelmont’s silent vampire classic. Public domain."), Film::nosferatu}),
    };

    c.series = {
        Series(seriesFields("sr-open", QStringLiteral("Open Movie Collection"), Film::sintel, 8.0, "2012", "s1",
                            QStringLiteral("A collection of the Blender Foundation’s acclaimed open movies — all freely "
                                           "licensed (CC-BY)."))),
        Series(seriesFields("sr-classics", QStringLiteral("Cinema Classics"), Film::nosferatu, 7.9, "1922", "s2",
                            QStringLiteral("Timeless public-domain films from the silent era."))),
    };

    // The keys must equal the series ids above; a mistyped key would give that series an empty
    // episode map and no error. Episode ids have their own prefix, so ep-bbb and the film mv-bbb
    // stay distinct although both play the same file.
    c.episodes.insert(QStringLiteral("sr-open"),
                      {{1,
                        {
                            episode("ep-bbb", 1, QStringLiteral("Big Buck Bunny"), 596, Film::bigBuckBunny),
                            episode("ep-ed", 2, QStringLiteral("Elephants Dream"), 654, Film::elephantsDream),
                            episode("ep-sintel", 3, QStringLiteral("Sintel"), 888, Film::sintel),
                            episode("ep-tos", 4, QStringLiteral("Tears of Steel"), 734, Film::tearsOfSteel),
                        }}});
    c.episodes.insert(QStringLiteral("sr-classics"),
                      {{1, {episode("ep-nosferatu", 1, QStringLiteral("Nosferatu"), 5640, Film::nosferatu)}}});
    return c;
}

// Built on the first call and kept until the program ends, so references into it stay valid across
// calls. Initialisation of a local static runs once even if several threads arrive together.
const DemoCatalogue &catalogue()
{
    static const DemoCatalogue built = buildCatalogue();
    return built;
}

// Works for channels, films and series alike, since each offers categoryId(). With the films, "m2"
// keeps only Nosferatu, while no category returns all five; the catalogue's order is preserved.
template<typename T>
QList<T> inCategory(const QList<T> &items, const std::optional<QString> &categoryId)
{
    if (!categoryId)
        return items;
    QList<T> kept;
    for (const T &item : items) {
        if (item.categoryId() == *categoryId)
            kept.append(item);
    }
    return kept;
}

// Returns a reference into the static catalogue, so nothing is copied and the result does not
// dangle. The fallback needs at least one series, because first() must not be called on an empty
// list.
const Series &seriesById(const QString &id)
{
    const QList<Series> &all = catalogue().series;
    for (const Series &s : all) {
        if (s.seriesId() == id)
            return s;
    }
    return all.first();
}

// A linear search is enough for five entries. "mv-tos" finds the third film; an episode id such as
// "ep-tos" matches no film and so gives the first one. The film list must not be empty.
const Movie &filmById(const QString &id)
{
    const QList<Movie> &all = catalogue().films;
    for (const Movie &m : all) {
        if (m.streamId() == id)
            return m;
    }
    return all.first();
}

// The base asks its client only for what this repository answers itself, so the client points
// at a local address that no request ever reaches.
std::shared_ptr<XtreamApi> demoPlaceholderClient()
{
    return std::make_shared<XtreamApi>(QStringLiteral("http://demo.localhost"), QStringLiteral("demo"), QStringLiteral("demo"));
}

} // namespace

// Only the clock is taken from the caller's options; localOptions supplies the rest. The separate
// scope is the one passed to the base for its own keys.
DemoContentRepository::DemoContentRepository(AppDatabase &database, Options options)
    : ContentRepository(demoPlaceholderClient(), database, demoScope, localOptions(options.clock))
{
}

DemoContentRepository::~DemoContentRepository() = default;

QCoro::Task<QList<Category>> DemoContentRepository::liveCategories()
{
    // The local is a cheap copy, as QList shares its data until one side writes. A caller that
    // changes its list therefore leaves the catalogue as it was.
    QList<Category> categories = catalogue().liveCategories;
    co_return categories;
}

QCoro::Task<QList<Category>> DemoContentRepository::vodCategories()
{
    QList<Category> categories = catalogue().vodCategories;
    co_return categories;
}

QCoro::Task<QList<Category>> DemoContentRepository::seriesCategories()
{
    QList<Category> categories = catalogue().seriesCategories;
    co_return categories;
}

QCoro::Task<QList<LiveChannel>> DemoContentRepository::liveStreams(std::optional<QString> categoryId, ListOptions)
{
    QList<LiveChannel> channels = inCategory(catalogue().channels, categoryId);
    co_return channels;
}

QCoro::Task<QList<Movie>> DemoContentRepository::vodStreams(std::optional<QString> categoryId, ListOptions)
{
    QList<Movie> films = inCategory(catalogue().films, categoryId);
    co_return films;
}

QCoro::Task<QList<Series>> DemoContentRepository::series(std::optional<QString> categoryId, ListOptions)
{
    QList<Series> kept = inCategory(catalogue().series, categoryId);
    co_return kept;
}

QCoro::Task<Series> DemoContentRepository::seriesInfo(QString seriesId, FetchPriority, CancelToken)
{
    const Series &found = seriesById(seriesId);
    // Copies the fields before adding episodes, so the catalogue's own series stays without them
    // for later list calls.
    Series::Fields f = found.fields();
    // Looks up by the id of the series found, not the id asked for. With an unknown id the
    // fallback is "sr-open", and its four episodes must come with it; the requested id would find
    // none.
    f.episodes = catalogue().episodes.value(found.seriesId());
    Series withEpisodes(std::move(f));
    co_return withEpisodes;
}

QCoro::Task<Movie> DemoContentRepository::vodInfo(QString vodId, FetchPriority, CancelToken)
{
    Movie film = filmById(vodId);
    co_return film;
}

QCoro::Task<QList<EpgProgramme>> DemoContentRepository::shortEpg(QString) { co_return QList<EpgProgramme>{}; }

// The arguments play no part: even a cancelled token gets the empty list and not an error.
QCoro::Task<QList<EpgProgramme>> DemoContentRepository::fullEpg(QString, std::optional<std::chrono::seconds>, CancelToken)
{
    co_return QList<EpgProgramme>{};
}

QCoro::Task<QList<EpgProgramme>> DemoContentRepository::catchupEpg(QString) { co_return QList<EpgProgramme>{}; }

} // namespace zv
