/*
 * Reads the account sync answer into the playlists assigned to this device and the entries of the
 * whole library. The two are filtered differently: an assigned playlist that is an object is kept
 * whatever its fields hold, with defaults for missing ones, while tryFrom drops a library entry
 * without an id.
 */
#include "data/models/zelvonet_playlist.h"

#include "data/models/parse_helpers.h"

#include <QJsonArray>

namespace zv {

ZelvonetPlaylist ZelvonetPlaylist::fromJson(const QJsonObject &json)
{
    ZelvonetPlaylist p;
    // Read with jsonTextForm because the id has to stay as sent, whereas parseString trims.
    p.id = jsonTextForm(json.value("id"_key)).value_or(QString());
    if (auto name = parseString(json.value("name"_key)))
        p.name = *name;
    // Lower-cased because isM3u() compares exactly: "M3U" has to become "m3u" to match. Without a
    // readable type the default "xtream" stays.
    if (auto type = parseString(json.value("type"_key)))
        p.type = type->toLower();
    p.serverUrl = parseString(json.value("server_url"_key));
    p.username = parseString(json.value("username"_key));
    p.password = parseString(json.value("password"_key));
    p.m3uUrl = parseString(json.value("m3u_url"_key));
    p.epgUrl = parseString(json.value("epg_url"_key));
    p.deviceLocalId = parseString(json.value("device_local_id"_key));
    return p;
}

namespace {

// Absent and null mean enabled: an older service sent no flag and used every playlist.
bool enabledFlag(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return true;
    if (value.isBool())
        return value.toBool();
    // Just the number 1 is on; 0 and 2 are both off.
    if (value.isDouble())
        return value.toDouble() == 1.0;
    // Compared exactly, so "True", "yes" and an empty text are off.
    if (value.isString())
        return value.toString() == QLatin1String("1") || value.toString() == QLatin1String("true");
    return false;
}

} // namespace

std::optional<ZelvonetLibraryEntry> ZelvonetLibraryEntry::tryFrom(const QJsonValue &element)
{
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject json = element.toObject();
    ZelvonetLibraryEntry entry;
    entry.id = jsonTextForm(json.value("id"_key)).value_or(QString());
    // A null or absent id has become an empty text by now, so this one test covers those cases
    // too.
    if (entry.id.isEmpty())
        return std::nullopt;
    entry.name = jsonTextForm(json.value("name"_key)).value_or(QString());
    entry.type = jsonTextForm(json.value("type"_key)).value_or(QString());
    entry.enabled = enabledFlag(json.value("enabled"_key));
    return entry;
}

ZelvonetSyncResponse ZelvonetSyncResponse::fromJson(const QJsonObject &answer)
{
    ZelvonetSyncResponse response;
    for (const QJsonObject &element : objectsOfList(answer.value("playlists"_key)))
        response.playlists.append(ZelvonetPlaylist::fromJson(element));
    const QJsonValue library = answer.value("account_playlists"_key);
    if (library.isArray()) {
        for (const QJsonValue &element : library.toArray()) {
            if (auto entry = ZelvonetLibraryEntry::tryFrom(element))
                response.accountPlaylists.append(std::move(*entry));
        }
    }
    return response;
}

} // namespace zv
