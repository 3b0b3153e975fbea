#include "data/models/live_channel.h"

#include "data/models/model_support.h"
#include "data/models/parse_helpers.h"

#include <QDebug>

namespace zv {

// The keys of a list row, by position.
namespace live_row {

enum Key {
    StreamId,
    Name,
    StreamIcon,
    TvgLogo,
    TvgLogoDash,
    EpgChannelId,
    CategoryId,
    Num,
    IsAdult,
    Adult,
    TvArchive,
    Added,
    StreamUrl,
    PlaylistId,
    StreamHeaders,
};

const QLatin1StringView kKeys[] = {
    "stream_id"_key, "name"_key, "stream_icon"_key, "tvg_logo"_key, "tvg-logo"_key,
    "epg_channel_id"_key, "category_id"_key, "num"_key, "is_adult"_key, "adult"_key,
    "tv_archive"_key, "added"_key, "stream_url"_key, "playlist_id"_key, "stream_headers"_key,
};

} // namespace live_row

namespace {


QMap<QString, QString> headersOf(const FieldValue &value)
{
    QMap<QString, QString> headers;
    if (value.kind() != FieldValue::Kind::Object)
        return headers;
    const QJsonObject object = value.json().toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        headers.insert(it.key(), jsonTextForm(it.value()).value_or(QString()));
    return headers;
}

} // namespace

LiveChannel::LiveChannel() : m_d(emptyFields<Fields>()) {}

LiveChannel::LiveChannel(Fields fields) : m_d(std::make_shared<const Fields>(std::move(fields))) {}

LiveChannel LiveChannel::fromJson(const QJsonObject &o)
{
    return fromRow(FieldRow(o, live_row::kKeys));
}

std::span<const QLatin1StringView> LiveChannel::rowKeys()
{
    return live_row::kKeys;
}

LiveChannel LiveChannel::fromRow(const FieldRow &r)
{
    using namespace live_row;
    Fields f;
    f.streamId = parseString(r[StreamId]).value_or(QString());
    if (auto name = parseString(r[Name]))
        f.name = std::move(*name);
    f.streamIcon = parseFirstString(r, {StreamIcon, TvgLogo, TvgLogoDash});
    f.epgChannelId = parseString(r[EpgChannelId]);
    f.categoryId = parseString(r[CategoryId]);
    f.num = parseInt(r[Num]);
    f.isAdult = parseBool(r[IsAdult]) || parseBool(r[Adult]);
    f.tvArchive = parseBool(r[TvArchive]);
    f.added = parseInt(r[Added]);
    f.streamUrl = parseString(r[StreamUrl]);
    f.playlistId = parseString(r[PlaylistId]);
    f.streamHeaders = headersOf(r[StreamHeaders]);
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
