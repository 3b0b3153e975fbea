#include "data/models/live_channel.h"

#include "data/models/model_support.h"
#include "data/models/parse_helpers.h"

#include <QDebug>

namespace zv {

namespace {

QMap<QString, QString> headersOf(const QJsonValue &value)
{
    QMap<QString, QString> headers;
    if (!value.isObject())
        return headers;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        headers.insert(it.key(), jsonTextForm(it.value()).value_or(QString()));
    return headers;
}

} // namespace

LiveChannel::LiveChannel() : m_d(emptyFields<Fields>()) {}

LiveChannel::LiveChannel(Fields fields) : m_d(std::make_shared<const Fields>(std::move(fields))) {}

LiveChannel LiveChannel::fromJson(const QJsonObject &o)
{
    Fields f;
    f.streamId = parseString(o.value("stream_id"_key)).value_or(QString());
    if (auto name = parseString(o.value("name"_key)))
        f.name = std::move(*name);
    f.streamIcon = parseFirstString(o, {"stream_icon"_key, "tvg_logo"_key, "tvg-logo"_key});
    f.epgChannelId = parseString(o.value("epg_channel_id"_key));
    f.categoryId = parseString(o.value("category_id"_key));
    f.num = parseInt(o.value("num"_key));
    f.isAdult = parseBool(o.value("is_adult"_key)) || parseBool(o.value("adult"_key));
    f.tvArchive = parseBool(o.value("tv_archive"_key));
    f.added = parseInt(o.value("added"_key));
    f.streamUrl = parseString(o.value("stream_url"_key));
    f.playlistId = parseString(o.value("playlist_id"_key));
    f.streamHeaders = headersOf(o.value("stream_headers"_key));
    return LiveChannel(std::move(f));
}

LiveChannel LiveChannel::withPlaylist(const QString &playlistId) const
{
    Fields f = *m_d;
    f.playlistId = playlistId;
    return LiveChannel(std::move(f));
}

QString LiveChannel::identity() const
{
    return m_d->playlistId.value_or(QString()) + u'|' + m_d->streamId;
}

void LiveChannel::writeCache(CacheJsonWriter &w) const
{
    const Fields &f = *m_d;
    w.beginObject()
        .field("stream_id", f.streamId)
        .field("name", f.name)
        .field("stream_icon", f.streamIcon)
        .field("epg_channel_id", f.epgChannelId)
        .field("category_id", f.categoryId)
        .field("num", f.num)
        .field("is_adult", f.isAdult)
        .field("tv_archive", f.tvArchive)
        .field("added", f.added)
        .optionalField("playlist_id", f.playlistId)
        .optionalField("stream_url", f.streamUrl);
    if (!f.streamHeaders.isEmpty())
        w.key("stream_headers").value(f.streamHeaders);
    w.endObject();
}

QByteArray LiveChannel::toCacheJson() const
{
    return cacheJsonOf(*this, &LiveChannel::writeCache);
}

QString LiveChannel::toString() const
{
    return QStringLiteral("LiveChannel(%1, %2)").arg(m_d->streamId, m_d->name);
}

QDebug operator<<(QDebug debug, const LiveChannel &channel)
{
    return debugModelText(std::move(debug), channel.toString());
}

} // namespace zv
