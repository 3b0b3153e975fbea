#include "data/models/movie.h"

#include "data/models/model_support.h"
#include "data/models/parse_helpers.h"

#include <QDebug>

namespace zv {

namespace {

std::optional<QString> firstOf(std::optional<QString> a, const QJsonValue &b)
{
    return a ? std::move(a) : parseString(b);
}

std::optional<qint64> firstIntOf(const QJsonValue &a, const QJsonValue &b)
{
    if (auto n = parseInt(a))
        return n;
    return parseInt(b);
}

// Film rows and details name their release date in these keys, in this order.
const std::initializer_list<QLatin1StringView> kFilmReleaseDateKeys = {
    "releasedate"_key, "release_date"_key, "releaseDate"_key};

} // namespace

// The keys of a list row, by position.
namespace film_row {

enum Key {
    StreamId,
    Name,
    StreamIcon,
    MovieImage,
    CoverBig,
    Cover,
    Rating,
    Year,
    Releasedate,
    ReleaseDateSnake,
    ReleaseDateCamel,
    CategoryId,
    ContainerExtension,
    Added,
    Tmdb,
    Trailer,
    YoutubeTrailer,
    StreamUrl,
    PlaylistId,
};

const QLatin1StringView kStreamKeys[] = {
    "stream_id"_key, "name"_key, "stream_icon"_key, "movie_image"_key, "cover_big"_key,
    "cover"_key, "rating"_key, "year"_key, "releasedate"_key, "release_date"_key,
    "releaseDate"_key, "category_id"_key, "container_extension"_key, "added"_key, "tmdb"_key,
    "trailer"_key, "youtube_trailer"_key, "stream_url"_key, "playlist_id"_key,
};

} // namespace film_row

Movie::Movie() : m_d(emptyFields<Fields>()) {}

Movie::Movie(Fields fields) : m_d(std::make_shared<const Fields>(std::move(fields))) {}

Movie Movie::fromStream(const QJsonObject &o)
{
    return fromStreamRow(FieldRow(o, film_row::kStreamKeys));
}

std::span<const QLatin1StringView> Movie::streamRowKeys()
{
    return film_row::kStreamKeys;
}

Movie Movie::fromStreamRow(const FieldRow &r)
{
    using namespace film_row;
    Fields f;
    f.streamId = parseString(r[StreamId]).value_or(QString());
    if (auto name = parseString(r[Name]))
        f.name = std::move(*name);
    f.streamIcon = parseFirstString(r, {StreamIcon, MovieImage, CoverBig, Cover});
    f.rating = parseDouble(r[Rating]);
    f.year = parseYear(r, Year, {Releasedate, ReleaseDateSnake, ReleaseDateCamel}, Name);
    f.categoryId = parseString(r[CategoryId]);
    f.containerExtension = parseString(r[ContainerExtension]);
    f.added = parseInt(r[Added]);
    f.tmdb = parseInt(r[Tmdb]);
    f.youtubeTrailer = parseFirstString(r, {Trailer, YoutubeTrailer});
    f.streamUrl = parseString(r[StreamUrl]);
    f.playlistId = parseString(r[PlaylistId]);
    return Movie(std::move(f));
}

Movie Movie::fromInfo(const QJsonObject &o)
{
    const QJsonObject info = objectAt(o, "info"_key);
    const QJsonObject data = objectAt(o, "movie_data"_key);
    Fields f;
    f.streamId = firstOf(parseString(data.value("stream_id"_key)), o.value("stream_id"_key))
                     .value_or(QString());
    if (auto name = firstOf(parseString(data.value("name"_key)), info.value("name"_key)))
        f.name = std::move(*name);
    f.streamIcon = parseFirstString(
        info, {"movie_image"_key, "cover_big"_key, "cover"_key, "stream_icon"_key});
    f.rating = parseDouble(info.value("rating"_key));
    f.year = parseYear(info, kFilmReleaseDateKeys);
    f.categoryId =
        firstOf(parseString(data.value("category_id"_key)), info.value("category_id"_key));
    f.containerExtension = parseString(data.value("container_extension"_key));
    f.added = firstIntOf(data.value("added"_key), info.value("added"_key));
    f.tmdb = firstIntOf(info.value("tmdb_id"_key), data.value("tmdb"_key));
    f.plot = parseFirstString(info, {"plot"_key, "description"_key});
    f.genre = parseString(info.value("genre"_key));
    f.director = parseString(info.value("director"_key));
    f.cast = parseFirstString(info, {"cast"_key, "actors"_key});
    f.durationSecs = parseInfoDurationSecs(info);
    f.youtubeTrailer = parseFirstString(info, {"youtube_trailer"_key, "trailer"_key});
    f.backdropPath = parseBackdrop(info.value("backdrop_path"_key));
    f.subtitles = SubtitleSource::parseDetailList(info, o);
    return Movie(std::move(f));
}

Movie Movie::withPlaylist(const QString &playlistId) const
{
    return withPlaylistId(*this, playlistId);
}

void Movie::writeStreamCache(CacheJsonWriter &w) const
{
    const Fields &f = *m_d;
    w.beginObject()
        .field("stream_id", f.streamId)
        .field("name", f.name)
        .field("stream_icon", f.streamIcon)
        .field("rating", f.rating)
        .field("year", f.year)
        .field("duration_secs", f.durationSecs)
        .field("category_id", f.categoryId)
        .field("container_extension", f.containerExtension)
        .field("added", f.added)
        .field("tmdb", f.tmdb)
        .field("youtube_trailer", f.youtubeTrailer)
        .optionalField("stream_url", f.streamUrl)
        .optionalField("playlist_id", f.playlistId)
        .endObject();
}

QByteArray Movie::toStreamCacheJson() const
{
    return cacheJsonOf(*this, &Movie::writeStreamCache);
}

void Movie::writeInfoCache(CacheJsonWriter &w) const
{
    const Fields &f = *m_d;
    w.beginObject().key("info").beginObject()
        .field("name", f.name)
        .field("movie_image", f.streamIcon)
        .field("rating", f.rating)
        .field("year", f.year)
        .field("category_id", f.categoryId)
        .field("plot", f.plot)
        .field("genre", f.genre)
        .field("director", f.director)
        .field("cast", f.cast)
        .field("duration_secs", f.durationSecs)
        .field("youtube_trailer", f.youtubeTrailer);
    writeBackdropPath(w, f.backdropPath);
    w.key("subtitles");
    SubtitleSource::writeList(w, f.subtitles);
    w.endObject();
    w.key("movie_data").beginObject()
        .field("stream_id", f.streamId)
        .field("name", f.name)
        .field("added", f.added)
        .field("category_id", f.categoryId)
        .field("container_extension", f.containerExtension)
        .endObject();
    w.endObject();
}

QByteArray Movie::toInfoCacheJson() const
{
    return cacheJsonOf(*this, &Movie::writeInfoCache);
}

QString Movie::toString() const
{
    return QStringLiteral("Movie(%1, %2)").arg(m_d->streamId, m_d->name);
}

QDebug operator<<(QDebug debug, const Movie &movie)
{
    return debugModelText(std::move(debug), movie.toString());
}

} // namespace zv
