/*
 * Turns the JSON answer of a sync pull into lists of rows and two maps keyed by playlist id. Each
 * key is looked up on its own, so a missing or misshapen one leaves its part empty while the rest
 * is still filled. Colour and icon values go through styleIndexFrom, which gives none for what it
 * can't turn into an int.
 */
#include "data/models/remote_sync_state.h"

#include "data/models/parse_helpers.h"

#include <cmath>
#include <limits>

namespace zv {

std::optional<int> styleIndexFrom(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Truncation comes before the range test, so 2147483647.9 becomes 2147483647 and is kept, and
    // -0.5 becomes 0.
    const double number = std::trunc(value.toDouble());
    // A cast of a double past the int range is undefined; such an index names no colour anyway.
    if (!std::isfinite(number) || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(number);
}

RemoteSyncState RemoteSyncState::fromJson(const QJsonObject &answer)
{
    RemoteSyncState state;
    state.favourites = objectsOfList(answer.value("favourites"_key));
    state.groups = objectsOfList(answer.value("groups"_key));
    state.members = objectsOfList(answer.value("group_members"_key));
    state.hidden = objectsOfList(answer.value("hidden"_key));
    state.orders = objectsOfList(answer.value("orders"_key));

    const QJsonValue canonical = answer.value("playlist_canonical"_key);
    if (canonical.isObject()) {
        const QJsonObject pairs = canonical.toObject();
        for (auto it = pairs.begin(); it != pairs.end(); ++it) {
            const QJsonValue target = it.value();
            if (!it.key().isEmpty() && target.isString() && !target.toString().isEmpty())
                state.playlistCanonical.insert(it.key(), target.toString());
        }
    }

    const QJsonValue styles = answer.value("playlist_style"_key);
    if (styles.isObject()) {
        const QJsonObject byPlaylist = styles.toObject();
        for (auto it = byPlaylist.begin(); it != byPlaylist.end(); ++it) {
            if (!it.value().isObject())
                continue;
            const QJsonObject style = it.value().toObject();
            // A style object with nothing usable in it still gets an entry, its three fields none;
            // a value that is no object gets no entry.
            state.playlistStyles.insert(it.key(), PlaylistStyle{styleIndexFrom(style.value("colour"_key)),
                                                                styleIndexFrom(style.value("icon"_key)),
                                                                jsonTextForm(style.value("name"_key))});
        }
    }
    return state;
}

} // namespace zv
