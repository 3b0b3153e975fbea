#include "data/models/series.h"

#include "data/models/model_support.h"
#include "data/models/parse_helpers.h"

#include <QDebug>
#include <QJsonArray>

namespace zv {

namespace {

// Series name their release date in these keys, in this order.
const std::initializer_list<QLatin1StringView> kSeriesReleaseDateKeys = {
    "releaseDate"_key, "release_date"_key, "releasedate"_key};

// The fields that a list row and the details' info object share under the same keys.
void readCommon(const QJsonObject &o, SeriesFields &f)
{
    if (auto name = parseString(o.value("name"_key)))
        f.name = std::move(*name);
    f.cover = parseFirstString(o, {"cover"_key, "cover_big"_key});
    f.plot = parseFirstString(o, {"plot"_key, "description"_key});
    f.rating = parseDouble(o.value("rating"_key));
    f.genre = parseString(o.value("genre"_key));
    f.year = parseYear(o, kSeriesReleaseDateKeys);
    f.categoryId = parseString(o.value("category_id"_key));
    f.backdropPath = parseBackdrop(o.value("backdrop_path"_key));
    f.youtubeTrailer = parseString(o.value("youtube_trailer"_key));
    f.director = parseString(o.value("director"_key));
    f.cast = parseString(o.value("cast"_key));
    f.lastModified = parseInt(o.value("last_modified"_key));
}

QMap<qint64, QList<Episode>> seasonsOf(const QJsonValue &episodes)
{
    QMap<qint64, QList<Episode>> seasons;
    if (episodes.isObject()) {
        const QJsonObject object = episodes.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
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

Series::Series(Fields fields) : m_d(std::make_shared<const Fields>(std::move(fields))) {}

Series Series::fromJson(const QJsonObject &o)
{
    Fields f;
    f.seriesId = parseString(o.value("series_id"_key)).value_or(QString());
    readCommon(o, f);
    f.tmdb = parseInt(o.value("tmdb"_key));
    f.playlistId = parseString(o.value("playlist_id"_key));
    return Series(std::move(f));
}

Series Series::fromInfo(const QJsonObject &o, const QString &requestedId)
{
    Fields f;
    f.seriesId = parseString(o.value("series_id"_key)).value_or(requestedId);
    readCommon(objectAt(o, "info"_key), f);
    f.episodes = seasonsOf(o.value("episodes"_key));
    return Series(std::move(f));
}

Series Series::withPlaylist(const QString &playlistId) const
{
    return withPlaylistId(*this, playlistId);
}

Series Series::copyWithCategory(const std::optional<QString> &categoryId) const
{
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
