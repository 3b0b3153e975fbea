#pragma once

#include "data/models/episode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <span>

class QDebug;

namespace zv {

class CacheJsonWriter;
class FieldRow;

struct SeriesFields
{
    QString seriesId;
    QString name = QStringLiteral("Unknown");
    std::optional<QString> cover;
    std::optional<QString> plot;
    std::optional<double> rating;
    std::optional<QString> genre;
    std::optional<QString> year;
    std::optional<QString> categoryId;
    std::optional<qint64> tmdb;
    std::optional<QString> backdropPath;
    std::optional<QString> youtubeTrailer;
    std::optional<QString> director;
    std::optional<QString> cast;
    std::optional<qint64> lastModified; // epoch seconds
    // Season number to its episodes in the order of the answer.
    QMap<qint64, QList<Episode>> episodes;
    std::optional<QString> playlistId;

    // Same contents; episodes compare by identity.
    bool operator==(const SeriesFields &) const = default;
};

// One series of a playlist, with its episodes when read from details; an immutable shared
// object compared by identity.
class Series
{
public:
    using Fields = SeriesFields;

    Series();
    explicit Series(Fields fields);

    // A row of get_series, or its cache summary; no episodes.
    static Series fromJson(const QJsonObject &object);
    // The same reading over a row of rowKeys(), which the streaming list decoder fills straight
    // from an answer's bytes; fromJson fills it from the object.
    static Series fromRow(const FieldRow &row);
    static std::span<const QLatin1StringView> rowKeys();
    // The whole get_series_info answer (objects "info" and "episodes"), or its cache form.
    // `requestedId` stands in when the answer carries no series_id. Sets no tmdb and no
    // playlistId.
    static Series fromInfo(const QJsonObject &object, const QString &requestedId);

    const QString &seriesId() const { return m_d->seriesId; }
    const QString &name() const { return m_d->name; }
    const std::optional<QString> &cover() const { return m_d->cover; }
    const std::optional<QString> &plot() const { return m_d->plot; }
    std::optional<double> rating() const { return m_d->rating; }
    const std::optional<QString> &genre() const { return m_d->genre; }
    const std::optional<QString> &year() const { return m_d->year; }
    const std::optional<QString> &categoryId() const { return m_d->categoryId; }
    std::optional<qint64> tmdb() const { return m_d->tmdb; }
    const std::optional<QString> &backdropPath() const { return m_d->backdropPath; }
    const std::optional<QString> &youtubeTrailer() const { return m_d->youtubeTrailer; }
    const std::optional<QString> &director() const { return m_d->director; }
    const std::optional<QString> &cast() const { return m_d->cast; }
    std::optional<qint64> lastModified() const { return m_d->lastModified; }
    const QMap<qint64, QList<Episode>> &episodes() const { return m_d->episodes; }
    const std::optional<QString> &playlistId() const { return m_d->playlistId; }
    const Fields &fields() const { return *m_d; }

    // The season numbers, ascending.
    QList<qint64> seasons() const { return m_d->episodes.keys(); }

    // This very series when the id is blank after trimming, else a copy carrying the id as
    // given (episodes kept).
    Series withPlaylist(const QString &playlistId) const;
    // A copy with the category replaced; nothing keeps the current one.
    Series copyWithCategory(const std::optional<QString> &categoryId) const;

    // The list-element cache form, read back by fromJson.
    void writeSummaryCache(CacheJsonWriter &writer) const;
    QByteArray toSummaryCacheJson() const;
    // The details cache form with episodes, read back by fromInfo.
    void writeInfoCache(CacheJsonWriter &writer) const;
    QByteArray toInfoCacheJson() const;

    QString toString() const;
    bool operator==(const Series &other) const { return m_d == other.m_d; }

private:
    std::shared_ptr<const Fields> m_d;
};

QDebug operator<<(QDebug debug, const Series &series);

} // namespace zv
