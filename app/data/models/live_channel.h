#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <span>

class QDebug;

namespace zv {

class CacheJsonWriter;
class FieldRow;

struct LiveChannelFields
{
    QString streamId;
    QString name = QStringLiteral("Unknown");
    std::optional<QString> streamIcon;
    std::optional<QString> epgChannelId;
    std::optional<QString> categoryId;
    std::optional<qint64> num;
    bool isAdult = false;
    bool tvArchive = false;
    std::optional<qint64> added; // epoch seconds
    // Set only for plain M3U channels, which play from their own URL with their own headers;
    // panel channels go through the panel's stream-URL scheme.
    std::optional<QString> streamUrl;
    std::optional<QString> playlistId;
    QMap<QString, QString> streamHeaders;

    bool operator==(const LiveChannelFields &) const = default;
};

// One live stream of a playlist; an immutable shared object compared by identity.
class LiveChannel
{
public:
    using Fields = LiveChannelFields;

    LiveChannel();
    explicit LiveChannel(Fields fields);

    // A row of get_live_streams, or its cache form.
    static LiveChannel fromJson(const QJsonObject &object);
    // The same reading over a row of rowKeys(), which the streaming list decoder fills straight
    // from an answer's bytes; fromJson fills it from the object.
    static LiveChannel fromRow(const FieldRow &row);
    static std::span<const QLatin1StringView> rowKeys();

    const QString &streamId() const { return m_d->streamId; }
    const QString &name() const { return m_d->name; }
    const std::optional<QString> &streamIcon() const { return m_d->streamIcon; }
    const std::optional<QString> &epgChannelId() const { return m_d->epgChannelId; }
    const std::optional<QString> &categoryId() const { return m_d->categoryId; }
    std::optional<qint64> num() const { return m_d->num; }
    bool isAdult() const { return m_d->isAdult; }
    bool tvArchive() const { return m_d->tvArchive; }
    std::optional<qint64> added() const { return m_d->added; }
    const std::optional<QString> &streamUrl() const { return m_d->streamUrl; }
    const std::optional<QString> &playlistId() const { return m_d->playlistId; }
    const QMap<QString, QString> &streamHeaders() const { return m_d->streamHeaders; }
    const Fields &fields() const { return *m_d; }

    // Always a copy, even for a blank id, which is stored as given.
    LiveChannel withPlaylist(const QString &playlistId) const;
    // The key of a channel across playlists: playlist id (empty when none), "|", stream id.
    QString identity() const;

    // The cache form read back by fromJson.
    void writeCache(CacheJsonWriter &writer) const;
    QByteArray toCacheJson() const;

    QString toString() const;
    bool operator==(const LiveChannel &other) const { return m_d == other.m_d; }

private:
    std::shared_ptr<const Fields> m_d;
};

QDebug operator<<(QDebug debug, const LiveChannel &channel);

} // namespace zv
