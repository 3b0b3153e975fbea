#pragma once

#include "data/models/subtitle_source.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <span>

class QDebug;

namespace zv {

class CacheJsonWriter;
class FieldRow;

struct MovieFields
{
    QString streamId;
    QString name = QStringLiteral("Unknown");
    std::optional<QString> streamIcon;
    std::optional<double> rating;
    std::optional<QString> year;
    std::optional<QString> categoryId;
    std::optional<QString> containerExtension;
    std::optional<qint64> added; // epoch seconds
    std::optional<qint64> tmdb;
    std::optional<QString> plot;
    std::optional<QString> genre;
    std::optional<QString> director;
    std::optional<QString> cast;
    std::optional<qint64> durationSecs;
    std::optional<QString> youtubeTrailer;
    std::optional<QString> backdropPath;
    std::optional<QString> streamUrl;
    QList<SubtitleSource> subtitles;
    std::optional<QString> playlistId;

    bool operator==(const MovieFields &) const = default;
};

// One film of a playlist; an immutable shared object compared by identity.
class Movie
{
public:
    using Fields = MovieFields;

    Movie();
    explicit Movie(Fields fields);

    // A row of get_vod_streams, or its cache form. Reads no plot, genre, director, cast,
    // running time, backdrop or subtitles.
    static Movie fromStream(const QJsonObject &object);
    // The same reading over a row of streamRowKeys(), which the streaming list decoder fills
    // straight from an answer's bytes; fromStream fills it from the object.
    static Movie fromStreamRow(const FieldRow &row);
    static std::span<const QLatin1StringView> streamRowKeys();
    // The whole get_vod_info answer (objects "info" and "movie_data"), or its cache form.
    // Sets no streamUrl and no playlistId.
    static Movie fromInfo(const QJsonObject &object);

    const QString &streamId() const { return m_d->streamId; }
    const QString &name() const { return m_d->name; }
    const std::optional<QString> &streamIcon() const { return m_d->streamIcon; }
    std::optional<double> rating() const { return m_d->rating; }
    const std::optional<QString> &year() const { return m_d->year; }
    const std::optional<QString> &categoryId() const { return m_d->categoryId; }
    const std::optional<QString> &containerExtension() const { return m_d->containerExtension; }
    std::optional<qint64> added() const { return m_d->added; }
    std::optional<qint64> tmdb() const { return m_d->tmdb; }
    const std::optional<QString> &plot() const { return m_d->plot; }
    const std::optional<QString> &genre() const { return m_d->genre; }
    const std::optional<QString> &director() const { return m_d->director; }
    const std::optional<QString> &cast() const { return m_d->cast; }
    std::optional<qint64> durationSecs() const { return m_d->durationSecs; }
    const std::optional<QString> &youtubeTrailer() const { return m_d->youtubeTrailer; }
    const std::optional<QString> &backdropPath() const { return m_d->backdropPath; }
    const std::optional<QString> &streamUrl() const { return m_d->streamUrl; }
    const QList<SubtitleSource> &subtitles() const { return m_d->subtitles; }
    const std::optional<QString> &playlistId() const { return m_d->playlistId; }
    const Fields &fields() const { return *m_d; }

    // This very film when the id is blank after trimming, else a copy carrying the id as given.
    Movie withPlaylist(const QString &playlistId) const;

    // The list-element cache form, read back by fromStream.
    void writeStreamCache(CacheJsonWriter &writer) const;
    QByteArray toStreamCacheJson() const;
    // The details cache form, read back by fromInfo.
    void writeInfoCache(CacheJsonWriter &writer) const;
    QByteArray toInfoCacheJson() const;

    QString toString() const;
    bool operator==(const Movie &other) const { return m_d == other.m_d; }

private:
    std::shared_ptr<const Fields> m_d;
};

QDebug operator<<(QDebug debug, const Movie &movie);

} // namespace zv
