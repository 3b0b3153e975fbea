/*
 * Reads series from list rows and from detail answers, and writes both back as cache JSON.
 * fromJson lays an object out as a row and goes through fromRow, while fromInfo reads the nested
 * info object by the same key positions, so readCommon serves both. The fields are gathered in a
 * local Fields and then moved into a shared const object. The two cache writers share writeCommon,
 * whose keys have to stay among those the readers look up.
 */
#include "data/models/series.h"

#include "data/models/model_support.h"
#include "data/models/parse_helpers.h"

#include <QDebug>
#include <QJsonArray>

namespace zv {

// The keys of a list row, by position; the details' info object shares all but the id, the title
// database id and the playlist.
namespace series_row {

// Each enumerator is the index of its key in kKeys, so a key added, removed or moved here needs
// the same change at the same place there: Rating is 6, and kKeys[6] is "rating".
enum Key {
    SeriesId,
    Name,
    Cover,
    CoverBig,
    Plot,
    Description,
    Rating,
    Genre,
    Year,
    ReleaseDateCamel,
    ReleaseDateSnake,
    Releasedate,
    CategoryId,
    BackdropPath,
    YoutubeTrailer,
    Director,
    Cast,
    LastModified,
    Tmdb,
    PlaylistId,
};

const QLatin1StringView kKeys[] = {
    "series_id"_key, "name"_key, "cover"_key, "cover_big"_key, "plot"_key,
    "description"_key, "rating"_key, "genre"_key, "year"_key, "releaseDate"_key,
    "release_date"_key, "releasedate"_key, "category_id"_key, "backdrop_path"_key,
    "youtube_trailer"_key, "director"_key, "cast"_key, "last_modified"_key, "tmdb"_key,
    "playlist_id"_key,
};

} // namespace series_row

namespace {


// The fields that a list row and the details' info object share under the same keys.
void readCommon(const FieldRow &r, SeriesFields &f)
{
    using namespace series_row;
    // The name is no optional: without a readable one the default "Unknown" of SeriesFields stays.
    if (auto name = parseString(r[Name]))
        f.name = std::move(*name);
    // The cache forms write just "cover", "plot" and "year", so the alternative keys of these
    // lookups matter for the service's answers and not for a cached series.
    f.cover = parseFirstString(r, {Cover, CoverBig});
    f.plot = parseFirstString(r, {Plot, Description});
    f.rating = parseDouble(r[Rating]);
    f.genre = parseString(r[Genre]);
    // Series name their release date in these keys, in this order.
    f.year = parseYear(r, Year, {ReleaseDateCamel, ReleaseDateSnake, Releasedate}, Name);
    f.categoryId = parseString(r[CategoryId]);
    f.backdropPath = parseBackdrop(r[BackdropPath]);
    f.youtubeTrailer = parseString(r[YoutubeTrailer]);
    f.director = parseString(r[Director]);
    f.cast = parseString(r[Cast]);
    f.lastModified = parseInt(r[LastModified]);
}

// Takes both shapes of an episodes value: an object keyed by season number, or an array with one
// list per season. Any other shape gives an empty map.
QMap<qint64, QList<Episode>> seasonsOf(const QJsonValue &episodes)
{
    QMap<qint64, QList<Episode>> seasons;
    if (episodes.isObject()) {
        const QJsonObject object = episodes.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The key " 2 " gives season 2, and a key that is no number gives season 0. Since
            // insert replaces, of two keys that come to the same number the one met later stays.
            const qint64 season = parseIntText(QStringView(it.key()).trimmed()).value_or(0);
            seasons.insert(season, parseList(it.value(), [season](const QJsonObject &e) {
                               return Episode::fromJson(e, season);
                           }));
        }
    } else if (episodes.isArray()) {
        // A list of seasons: position i holds season i + 1 unless the episodes say otherwise.
        const QJsonArray array = episodes.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const qint64 season = i + 1;
            const QList<Episode> list = parseList(array.at(i), [season](const QJsonObject &e) {
                return Episode::fromJson(e, season);
            });
            // The first episode decides the season for its whole list, and lists that agree on a
            // season are joined. An empty list has no first episode to ask and adds no season, yet
            // it still takes up a position: in [[], [e]] the season handed to e is 2.
            if (!list.isEmpty())
                seasons[list.first().season()].append(list);
        }
    }
    return seasons;
}

// The fields that the list form and the details' info object write alike, read back by
// readCommon. Only the list form carries the title database id, between the category and the
// backdrop.
enum class TmdbField { Written, Left };

// Neither cache form carries last_modified or playlist_id; withPlaylist can put the playlist back
// on a series read from the cache.
void writeCommon(CacheJsonWriter &w, const SeriesFields &f, TmdbField tmdb)
{
    w.field("name", f.name)
        .field("cover", f.cover)
        .field("plot", f.plot)
        .field("rating", f.rating)
        .field("genre", f.genre)
        .field("year", f.year)
        .field("category_id", f.categoryId);
    if (tmdb == TmdbField::Written)
        w.field("tmdb", f.tmdb);
    writeBackdropPath(w, f.backdropPath);
    w.field("youtube_trailer", f.youtubeTrailer)
        .field("director", f.director)
        .field("cast", f.cast);
}

} // namespace

Series::Series() : m_d(emptyFields<Fields>()) {}

// Every constructor has to leave m_d pointing at an object, because the accessors dereference it
// without a test.
Series::Series(Fields fields) : m_d(std::make_shared<const Fields>(std::move(fields))) {}

Series Series::fromJson(const QJsonObject &o)
{
    return fromRow(FieldRow(o, series_row::kKeys));
}

std::span<const QLatin1StringView> Series::rowKeys()
{
    // The span points into an array at namespace scope, so it stays valid for the whole run.
    return series_row::kKeys;
}

Series Series::fromRow(const FieldRow &r)
{
    using namespace series_row;
    Fields f;
    f.seriesId = parseString(r[SeriesId]).value_or(QString());
    readCommon(r, f);
    f.tmdb = parseInt(r[Tmdb]);
    f.playlistId = parseString(r[PlaylistId]);
    return Series(std::move(f));
}

Series Series::fromInfo(const QJsonObject &o, const QString &requestedId)
{
    Fields f;
    // Looked up in the outer object and not in info, which is also where writeInfoCache puts it.
    f.seriesId = parseString(o.value("series_id"_key)).value_or(requestedId);
    // The row covers all of kKeys, but readCommon doesn't touch SeriesId, Tmdb or PlaylistId, so
    // those keys inside info have no effect.
    readCommon(FieldRow(objectAt(o, "info"_key), series_row::kKeys), f);
    f.episodes = seasonsOf(o.value("episodes"_key));
    return Series(std::move(f));
}

Series Series::withPlaylist(const QString &playlistId) const
{
    return withPlaylistId(*this, playlistId);
}

Series Series::copyWithCategory(const std::optional<QString> &categoryId) const
{
    // The shared Fields is const and may belong to other Series, so the change is made on a copy.
    // The result compares unequal to this series even when no category is given, since equality is
    // by pointer.
    Fields f = *m_d;
    if (categoryId)
        f.categoryId = categoryId;
    return Series(std::move(f));
}

void Series::writeSummaryCache(CacheJsonWriter &w) const
{
    const Fields &f = *m_d;
    w.beginObject().field("series_id", f.seriesId);
    writeCommon(w, f, TmdbField::Written);
    w.endObject();
}

QByteArray Series::toSummaryCacheJson() const
{
    return cacheJsonOf(*this, &Series::writeSummaryCache);
}

void Series::writeInfoCache(CacheJsonWriter &w) const
{
    const Fields &f = *m_d;
    w.beginObject().field("series_id", f.seriesId);
    w.key("info").beginObject();
    writeCommon(w, f, TmdbField::Left);
    w.endObject();
    w.key("episodes").beginObject();
    for (auto it = f.episodes.cbegin(); it != f.episodes.cend(); ++it) {
        // Seasons are always written in the object shape, whichever shape they were read from. The
        // map runs in ascending order, and season 2 goes under the key "2", which seasonsOf parses
        // back.
        w.key(QByteArray::number(it.key()).constData()).beginArray();
        for (const Episode &episode : it.value())
            episode.writeCache(w);
        w.endArray();
    }
    w.endObject().endObject();
}

QByteArray Series::toInfoCacheJson() const
{
    return cacheJsonOf(*this, &Series::writeInfoCache);
}

QString Series::toString() const
{
    return QStringLiteral("Series(%1, %2)").arg(m_d->seriesId, m_d->name);
}

QDebug operator<<(QDebug debug, const Series &series)
{
    return debugModelText(std::move(debug), series.toString());
}

} // namespace zv
