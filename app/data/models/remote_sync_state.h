#pragma once

#include "data/database/db_rows.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

// A playlist's look as the account holds it: colour and icon indexes and its name.
struct PlaylistStyle
{
    std::optional<int> colour;
    std::optional<int> icon;
    std::optional<QString> name;

    bool operator==(const PlaylistStyle &) const = default;
};

// The account's synced state from the other devices, as the pull answers it. Rows stay the
// objects the service sent; the merge reads their fields.
struct RemoteSyncState
{
    QList<QJsonObject> favourites;
    QList<QJsonObject> groups;
    QList<QJsonObject> members; // "group_members"
    QList<QJsonObject> hidden;
    QList<QJsonObject> orders;
    // Playlist id to the id every device of the account knows it by.
    QMap<QString, QString> playlistCanonical;
    QMap<QString, PlaylistStyle> playlistStyles; // by playlist id

    // A list key that holds no array gives an empty list and non-objects are dropped; canonical
    // pairs need non-empty texts on both sides; a colour or icon that is not a number (or past
    // the int range) is none, and a name is its text form, none when absent or null. Pure.
    static RemoteSyncState fromJson(const QJsonObject &answer);
    bool operator==(const RemoteSyncState &) const = default;
};

// One hidden id as the push sends it; an empty playlist id is the unscoped list.
struct HiddenPushRow
{
    QString contentType;
    QString contentId;
    QString playlistId;
    std::optional<qint64> addedAt; // epoch ms; left out when unknown
    bool operator==(const HiddenPushRow &) const = default;
};

// This device's synced state as one push carries it: favourites kind after kind, groups kind
// after kind, each group's members group after group, every hidden id; each list in stored order.
struct SyncPushState
{
    QList<Favourite> favourites;
    QList<MediaGroup> groups;
    QList<MediaGroupMember> members;
    QList<HiddenPushRow> hidden;

    qsizetype rowCount() const { return favourites.size() + groups.size() + members.size() + hidden.size(); }
};

// The style map a device publishes, in its playlists' order.
using PlaylistStyleList = QList<std::pair<QString, PlaylistStyle>>;

// A style value as an int: a number within the int range, truncated; else none.
std::optional<int> styleIndexFrom(const QJsonValue &value);

} // namespace zv
