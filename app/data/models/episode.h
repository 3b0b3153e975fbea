#pragma once

#include "data/models/subtitle_source.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QDebug;

namespace zv {

class CacheJsonWriter;

struct EpisodeFields
{
    QString id;
    std::optional<qint64> episodeNum;
    qint64 season = 0;
    std::optional<QString> title;
    std::optional<QString> containerExtension;
    std::optional<qint64> durationSecs;
    std::optional<qint64> bitrate;
    std::optional<QString> plot;
    std::optional<QString> image;
    std::optional<qint64> added; // epoch seconds
    std::optional<QString> streamUrl; // only the demo catalogue sets it
    QList<SubtitleSource> subtitles;

    bool operator==(const EpisodeFields &) const = default;
};

// One episode of a series; an immutable shared object compared by identity.
class Episode
{
public:
    using Fields = EpisodeFields;

    Episode();
    explicit Episode(Fields fields);

    // One episode object of get_series_info; `defaultSeason` is the season that the
    // surrounding structure gives, used when the episode names none.
    static Episode fromJson(const QJsonObject &object, qint64 defaultSeason);

    const QString &id() const { return m_d->id; }
    std::optional<qint64> episodeNum() const { return m_d->episodeNum; }
    qint64 season() const { return m_d->season; }
    const std::optional<QString> &title() const { return m_d->title; }
    const std::optional<QString> &containerExtension() const { return m_d->containerExtension; }
    std::optional<qint64> durationSecs() const { return m_d->durationSecs; }
    std::optional<qint64> bitrate() const { return m_d->bitrate; }
    const std::optional<QString> &plot() const { return m_d->plot; }
    const std::optional<QString> &image() const { return m_d->image; }
    std::optional<qint64> added() const { return m_d->added; }
    const std::optional<QString> &streamUrl() const { return m_d->streamUrl; }
    const QList<SubtitleSource> &subtitles() const { return m_d->subtitles; }
    const Fields &fields() const { return *m_d; }

    // The episode's part of the series details cache form, read back by fromJson.
    void writeCache(CacheJsonWriter &writer) const;

    QString toString() const;
    bool operator==(const Episode &other) const { return m_d == other.m_d; }

private:
    std::shared_ptr<const Fields> m_d;
};

QDebug operator<<(QDebug debug, const Episode &episode);

} // namespace zv
