// The device sync answers (the pull, a removal's count, the deletions since a cursor, the
// stamp, the saved styles, the playlists added elsewhere) through their readers, held against
// the rules as written: lists keep exactly their objects, canonical pairs need texts on both
// sides, style indexes are numbers within range, and a count or cursor that is no number
// fails the answer.
#include "fuzz_support.h"

#include "data/models/parse_helpers.h"
#include "data/models/remote_sync_state.h"
#include "data/sources/sync_answers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

using namespace zv;

// The fraction is cut towards zero before the range is tested: 2.9 has to read as 2 and
// 2147483647.5 as 2147483647, while 2147483648 gives none. A value that is not a JSON number, a
// numeric text included, also gives none.
void checkIndex(const std::optional<int> &read, const QJsonValue &sent, const char *what)
{
    if (!sent.isDouble()) {
        zv::fuzz::require(!read, what);
        return;
    }
    const double cut = std::trunc(sent.toDouble());
    // Both limits of int fit a double exactly, so this comparison loses nothing. It stays in
    // doubles because converting an out-of-range double to int is undefined.
    const bool inRange = cut >= double(std::numeric_limits<int>::min()) && cut <= double(std::numeric_limits<int>::max());
    zv::fuzz::require(read.has_value() == inRange, what);
    if (read)
        zv::fuzz::require(double(*read) == cut, what);
}

// Works out from the raw answer how many rows each list should hold and compares that with what
// RemoteSyncState read. The five lists are checked by size alone, the canonical ids and the styles
// by value as well.
void checkPull(const QJsonObject &answer)
{
    const RemoteSyncState state = RemoteSyncState::fromJson(answer);
    const auto objects = [&](const char *key) { return zv::fuzz::objectsIn(answer.value(QLatin1String(key))); };
    zv::fuzz::require(state.favourites.size() == objects("favourites"), "one favourite per object");
    zv::fuzz::require(state.groups.size() == objects("groups"), "one group per object");
    zv::fuzz::require(state.members.size() == objects("group_members"), "one member per object of group_members");
    zv::fuzz::require(state.hidden.size() == objects("hidden"), "one hidden row per object");
    zv::fuzz::require(state.orders.size() == objects("orders"), "one order row per object");

    // toObject gives an empty object for a missing value or one of another kind, so in those cases
    // no pair may be read.
    const QJsonObject canonical = answer.value(QLatin1String("playlist_canonical")).toObject();
    qsizetype pairs = 0;
    // The whole && chain is the condition of the ?:, so a pair adds 1 or 0: "a": "b" counts, while
    // "a": "", "a": 5 and an empty key do not.
    for (auto it = canonical.begin(); it != canonical.end(); ++it)
        pairs += !it.key().isEmpty() && it.value().isString() && !it.value().toString().isEmpty() ? 1 : 0;
    zv::fuzz::require(state.playlistCanonical.size() == pairs, "one canonical entry per pair of non-empty texts");
    // The size check above catches pairs dropped or added; this loop catches an id that was
    // changed or put under another key.
    for (auto it = state.playlistCanonical.begin(); it != state.playlistCanonical.end(); ++it)
        zv::fuzz::require(canonical.value(it.key()).toString() == it.value(), "a canonical id is kept as sent");

    const QJsonObject styles = answer.value(QLatin1String("playlist_style")).toObject();
    qsizetype styleObjects = 0;
    // An empty object counts as a style too; its colour and icon then have to read as none.
    for (auto it = styles.begin(); it != styles.end(); ++it)
        styleObjects += it.value().isObject() ? 1 : 0;
    zv::fuzz::require(state.playlistStyles.size() == styleObjects, "one style per object");
    for (auto it = state.playlistStyles.begin(); it != state.playlistStyles.end(); ++it) {
        const QJsonObject sent = styles.value(it.key()).toObject();
        checkIndex(it->colour, sent.value(QLatin1String("colour")), "a colour is a number within range, else none");
        checkIndex(it->icon, sent.value(QLatin1String("icon")), "an icon is a number within range, else none");
        zv::fuzz::require(it->name == jsonTextForm(sent.value(QLatin1String("name"))), "a name is its value's text");
    }
}

// Each field has its own rule for a bad value. A missing `removed` is 0 and one of another kind
// fails; `stamp` fails in both cases; `saved` becomes 0; a missing `cursor` falls back to the one
// sent and one of another kind fails.
void checkCounts(const QJsonObject &answer)
{
    const QJsonValue removedSent = answer.value(QLatin1String("removed"));
    const std::optional<int> removed = removedCountFrom(answer);
    // JSON null is neither undefined nor a number, so {"removed": null} has to fail while {} gives
    // 0.
    zv::fuzz::require(removed.has_value() == (removedSent.isUndefined() || removedSent.isDouble()),
                      "only a number or nothing is a removed count");
    if (removedSent.isUndefined())
        zv::fuzz::require(removed == 0, "no removed count is 0");

    const QJsonValue stampSent = answer.value(QLatin1String("stamp"));
    const std::optional<qint64> stamp = syncStampFrom(answer);
    zv::fuzz::require(stamp.has_value() == stampSent.isDouble(), "only a number is a stamp");

    const QJsonValue savedSent = answer.value(QLatin1String("saved"));
    if (!savedSent.isDouble())
        zv::fuzz::require(savedStylesFrom(answer) == 0, "a saved count that is no number is 0");

    const QStringList added = addedPlaylistsFrom(answer);
    const QJsonValue addedSent = answer.value(QLatin1String("added"));
    // Only an upper bound: entries may be left out of the result, but none may be added, and a
    // value that is no list gives no names.
    zv::fuzz::require(added.size() <= (addedSent.isArray() ? addedSent.toArray().size() : 0), "at most one name per entry");

    // Plays the cursor that the request carried. Only an answer without a cursor of its own has to
    // hand it back.
    constexpr qint64 sent = 41;
    const QJsonValue cursorSent = answer.value(QLatin1String("cursor"));
    const std::optional<SyncDeletions> since = syncDeletionsFrom(answer, sent);
    zv::fuzz::require(since.has_value() == (cursorSent.isUndefined() || cursorSent.isDouble()),
                      "only a number or nothing is a cursor");
    // A refused answer has no deletions to compare, and `since` must not be read past this point.
    if (!since)
        return;
    if (cursorSent.isUndefined())
        zv::fuzz::require(since->cursor == sent, "no cursor is the one sent");
    zv::fuzz::require(since->deletions.size() == zv::fuzz::objectsIn(answer.value(QLatin1String("deletions"))),
                      "one deletion per object");
}

} // namespace

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonObject> answer =
        zv::fuzz::jsonObjectFrom(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!answer)
        return 0;
    checkPull(*answer);
    checkCounts(*answer);
    return 0;
}
