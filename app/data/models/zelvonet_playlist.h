#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// One playlist the account assigns to this device, as the sync answer lists it. Texts other
// than the id are trimmed; an empty one is none.
struct ZelvonetPlaylist
{
    QString id; // the server's id, as sent; empty when absent
    QString name = QStringLiteral("Playlist");
    QString type = QStringLiteral("xtream"); // lower-cased; only "m3u" marks an M3U playlist
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> m3uUrl;
    std::optional<QString> epgUrl;
    // The playlist's id on the device that uploaded it.
    std::optional<QString> deviceLocalId;

    bool isM3u() const { return type == QLatin1String("m3u"); }
    static ZelvonetPlaylist fromJson(const QJsonObject &json);
    bool operator==(const ZelvonetPlaylist &) const = default;
};

// One playlist of the account's whole library, with whether this device uses it.
struct ZelvonetLibraryEntry
{
    QString id; // the server id, never empty
    QString name;
    QString type;
    bool enabled = true;

    // None for an element that is no object or has no id.
    static std::optional<ZelvonetLibraryEntry> tryFrom(const QJsonValue &element);
    bool operator==(const ZelvonetLibraryEntry &) const = default;
};

// The account sync answer: a missing or malformed list reads as an empty one.
struct ZelvonetSyncResponse
{
    QList<ZelvonetPlaylist> playlists;
    QList<ZelvonetLibraryEntry> accountPlaylists;

    static ZelvonetSyncResponse fromJson(const QJsonObject &answer);
};

} // namespace zv
