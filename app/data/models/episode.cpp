#include "data/models/episode.h"

#include "data/models/model_support.h"
#include "data/models/parse_helpers.h"

#include <QDebug>

namespace zv {

Episode::Episode() : m_d(emptyFields<Fields>()) {}

Episode::Episode(Fields fields) : m_d(std::make_shared<const Fields>(std::move(fields))) {}

Episode Episode::fromJson(const QJsonObject &o, qint64 defaultSeason)
{
    const QJsonObject info = objectAt(o, "info"_key);
    Fields f;
    f.id = parseString(o.value("id"_key)).value_or(QString());
    f.episodeNum = parseInt(o.value("episode_num"_key));
    f.season = parseInt(o.value("season"_key)).value_or(defaultSeason);
    f.title = parseString(o.value("title"_key));
    f.containerExtension = parseString(o.value("container_extension"_key));
    f.durationSecs = parseInfoDurationSecs(info);
    if (!f.durationSecs)
        f.durationSecs = parseRuntimeSecs(o.value("duration_secs"_key));
    f.bitrate = parseInt(info.value("bitrate"_key));
    f.plot = parseFirstString(info, {"plot"_key, "description"_key});
    if (!f.plot)
        f.plot = parseString(o.value("plot"_key));
    f.image = parseFirstString(info, {"movie_image"_key, "still"_key, "cover_big"_key});
    f.added = parseInt(o.value("added"_key));
    if (!f.added)
        f.added = parseInt(info.value("added"_key));
    f.subtitles = SubtitleSource::parseDetailList(info, o);
    return Episode(std::move(f));
}

void Episode::writeCache(CacheJsonWriter &w) const
{
    const Fields &f = *m_d;
    w.beginObject()
        .field("id", f.id)
        .field("episode_num", f.episodeNum)
        .field("season", f.season)
        .field("title", f.title)
        .field("container_extension", f.containerExtension)
        .field("added", f.added);
    w.key("info").beginObject()
        .field("duration_secs", f.durationSecs)
        .field("plot", f.plot)
        .field("movie_image", f.image);
    w.key("subtitles");
    SubtitleSource::writeList(w, f.subtitles);
    w.endObject().endObject();
}

QString Episode::toString() const
{
    const QString num = m_d->episodeNum ? QString::number(*m_d->episodeNum) : QString();
    return QStringLiteral("Episode(%1, S%2E%3)").arg(m_d->id, QString::number(m_d->season), num);
}

QDebug operator<<(QDebug debug, const Episode &episode)
{
    return debugModelText(std::move(debug), episode.toString());
}

} // namespace zv
