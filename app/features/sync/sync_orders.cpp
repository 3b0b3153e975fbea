// The order rows of a pull: per key, a row newer than the one last applied here wins.

#include "features/sync/sync_pull.h"

#include "core/prefs/preferences_store.h"
#include "data/database/app_database.h"
#include "features/sync/pulled_row.h"
#include "state/category_order.h"
#include "state/pinned_live_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace zv {

namespace {

// What one row did: applied (its stamp is stored) or left for a later pull, and whether it
// changed a list.
struct OrderResult
{
    // True makes applyOrders store the row's updated_at, so the same row is skipped on later pulls
    // until a newer one arrives. False leaves the old stamp, and the row is tried again.
    bool applied = false;
    // Feeds the count applyOrders returns and has no say in the stamp: pins can be applied without
    // changing anything.
    bool changed = false;
};

constexpr OrderResult kLeftForLater{};
// For rows that are finished although nothing moved, such as an empty list or a favourites order
// that matches nothing here. Returning kLeftForLater instead would repeat them on later pulls.
constexpr OrderResult kAppliedUnchanged{true, false};
constexpr OrderResult kAppliedChanged{true, true};

QList<QJsonObject> itemObjects(const QJsonObject &row)
{
    QList<QJsonObject> items;
    // A missing or non-array "items" reads as an empty array, so it ends up the same as an empty
    // list. Elements that are not objects are dropped.
    for (const QJsonValue &item : row.value(QStringLiteral("items")).toArray()) {
        if (item.isObject())
            items.append(item.toObject());
    }
    return items;
}

// The first occurrence of each non-empty text, in order.
QStringList uniqueTexts(const QList<QJsonObject> &items, const QString &key, const QString &fallbackKey = {})
{
    QStringList out;
    QSet<QString> seen;
    for (const QJsonObject &item : items) {
        const PulledRow fields(item);
        QString text = fields.text(key);
        // The fallback is tried per item, so one list may mix both spellings.
        if (text.isEmpty() && !fallbackKey.isEmpty())
            text = fields.text(fallbackKey);
        // The set answers the lookup, the list keeps the order: a, b, a and an empty text give a,
        // b.
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.insert(text);
            out.append(text);
        }
    }
    return out;
}

// An unknown content type counts as live, the same fallback catOrderKind uses; the two have to
// agree.
QString categoryKind(const QString &contentType)
{
    if (contentType == QLatin1String("movie") || contentType == QLatin1String("series"))
        return contentType;
    return QStringLiteral("live");
}

CatOrderKind catOrderKind(const QString &contentType)
{
    if (contentType == QLatin1String("movie"))
        return CatOrderKind::movie;
    if (contentType == QLatin1String("series"))
        return CatOrderKind::series;
    return CatOrderKind::live;
}

// The listed rows that exist, in list order and once each, then the rest in stored order.
// None when no listed row exists.
template<typename Row>
std::optional<QList<Row>> listedFirst(const QList<Row> &stored, const QList<QJsonObject> &items)
{
    // Maps "content id|playlist id" to the row's place in `stored`. If two stored rows share a
    // pair, the later one is found here and the earlier one still comes out with the rest below.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < stored.size(); ++i)
        index.insert(stored[i].contentId + QLatin1Char('|') + stored[i].playlistId, i);
    QList<Row> ordered;
    QSet<qsizetype> taken;
    for (const QJsonObject &item : items) {
        const PulledRow fields(item);
        const auto at = index.constFind(fields.text(QStringLiteral("content_id")) + QLatin1Char('|')
                                        + fields.text(QStringLiteral("playlist_id")));
        // Skips items with no stored row and repeats of one already placed, so a row can't be
        // listed twice.
        if (at == index.constEnd() || taken.contains(*at))
            continue;
        taken.insert(*at);
        ordered.append(stored[*at]);
    }
    if (ordered.isEmpty())
        return std::nullopt;
    // Rows the list doesn't name keep their relative order at the end. Stored A, B, C, D with the
    // list C, X, A, C gives C, A, then B, D.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (!taken.contains(i))
            ordered.append(stored[i]);
    }
    return ordered;
}

QCoro::Task<OrderResult> orderPlaylists(AppDatabase &db, QList<QJsonObject> items)
{
    auto listing = db.allPlaylists();
    const QList<Playlist> playlists = co_await std::move(listing);
    QStringList localIds;
    for (const Playlist &p : playlists)
        localIds.append(p.id);
    QStringList ids;
    for (const QString &id : uniqueTexts(items, QStringLiteral("playlist_id"), QStringLiteral("content_id"))) {
        if (localIds.contains(id))
            ids.append(id);
    }
    // No listed playlist is here yet. Without a stamp the order waits and takes effect once one of
    // them has arrived.
    if (ids.isEmpty())
        co_return kLeftForLater;
    // Playlists the row doesn't name follow in their current order, so the write covers the whole
    // local list: p1, p2, p3 here and p3, p9 in the row give p3, p1, p2.
    for (const QString &id : localIds) {
        if (!ids.contains(id))
            ids.append(id);
    }
    auto writing = db.writePlaylistPositions(ids);
    co_await std::move(writing);
    co_return kAppliedChanged;
}

QCoro::Task<OrderResult> orderGroups(AppDatabase &db, QString profileId, QString contentType, QList<QJsonObject> items)
{
    auto reading = db.mediaGroupsFor(profileId, contentType);
    const QList<MediaGroup> groups = co_await std::move(reading);
    QStringList ids;
    // Groups are matched by name because mergeGroups gives a pulled group its own local id, which
    // the row can't know.
    for (const QString &name : uniqueTexts(items, QStringLiteral("content_id"), QStringLiteral("name"))) {
        const QString wanted = name.trimmed().toLower();
        for (const MediaGroup &g : groups) {
            // uniqueTexts compares exact text, so "News" and "news " both reach this point and
            // name the same group; the id check keeps it from being added twice. Local groups that
            // share a folded name are taken together.
            if (g.name.trimmed().toLower() == wanted && !ids.contains(g.id))
                ids.append(g.id);
        }
    }
    if (ids.isEmpty())
        co_return kLeftForLater;
    for (const MediaGroup &g : groups) {
        if (!ids.contains(g.id))
            ids.append(g.id);
    }
    auto writing = db.writeMediaGroupPositions(ids);
    co_await std::move(writing);
    co_return kAppliedChanged;
}

// Wraps a result that is already known in a task, so orderBy can return its synchronous cases like
// the others.
QCoro::Task<OrderResult> settled(OrderResult result)
{
    co_return result;
}

OrderResult orderCategories(PreferencesStore &prefs, const QString &contentType, const QList<QJsonObject> &items)
{
    const QStringList ids = uniqueTexts(items, QStringLiteral("content_id"));
    if (ids.isEmpty())
        return kLeftForLater;
    // Replaces the stored order of this kind outright, as a compact JSON array of the ids. They
    // aren't checked against categories that exist here.
    prefs.setString(categoryOrderKey(catOrderKind(contentType)),
                    QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact)));
    return kAppliedChanged;
}

QCoro::Task<OrderResult> orderItems(AppDatabase &db, QString contentType, QString playlistId, QString categoryId,
                                    QList<QJsonObject> items)
{
    // The order is stored per playlist and category, so without both there is nowhere to write it.
    if (playlistId.isEmpty() || categoryId.isEmpty())
        co_return kLeftForLater;
    const QStringList ids = uniqueTexts(items, QStringLiteral("content_id"));
    if (ids.isEmpty())
        co_return kLeftForLater;
    auto writing = db.writeChannelOrder(playlistId, categoryKind(contentType), categoryId, ids);
    co_await std::move(writing);
    co_return kAppliedChanged;
}

QCoro::Task<OrderResult> orderGroupMembers(AppDatabase &db, QString profileId, QString contentType, QString groupKey,
                                           QList<QJsonObject> items)
{
    const QString wanted = groupKey.trimmed().toLower();
    if (wanted.isEmpty())
        co_return kLeftForLater;
    auto reading = db.mediaGroupsFor(profileId, contentType);
    const QList<MediaGroup> groups = co_await std::move(reading);
    bool wrote = false;
    for (const MediaGroup &g : groups) {
        if (g.name.trimmed().toLower() != wanted)
            continue;
        auto membersReading = db.groupMembersFor(g.id);
        const QList<MediaGroupMember> members = co_await std::move(membersReading);
        // Nothing to rearrange yet. If no matching group gets written, the row stays unapplied and
        // is tried again when members have arrived.
        if (members.size() < 2)
            continue;
        std::optional<QList<MediaGroupMember>> ordered = listedFirst(members, items);
        if (!ordered)
            continue;
        // applyMemberOrder sorts members by added-at on later pulls and rewrites positions that
        // disagree, so this write passes Restamp::Yes while that one leaves the argument off.
        auto writing = db.writeGroupMemberPositions(std::move(*ordered), AppDatabase::Restamp::Yes);
        co_await std::move(writing);
        wrote = true;
    }
    co_return wrote ? kAppliedChanged : kLeftForLater;
}

QCoro::Task<OrderResult> orderPins(PreferencesStore &prefs, QList<QJsonObject> items)
{
    QList<PinnedCategory> pins;
    for (const QJsonObject &item : items) {
        const PulledRow fields(item);
        PinnedCategory pin{fields.text(QStringLiteral("playlist_id")), fields.text(QStringLiteral("content_id")),
                           fields.text(QStringLiteral("title"))};
        // Tests for the key, not for empty text: a title that is present but empty stays empty,
        // and "name" is read when there is no title at all.
        if (!item.contains(QStringLiteral("title")))
            pin.name = fields.text(QStringLiteral("name"));
        if (!pin.pid.isEmpty() && !pin.id.isEmpty())
            pins.append(std::move(pin));
    }
    auto applying = applyRemotePinnedCategories(std::move(pins), prefs);
    const bool changed = co_await std::move(applying);
    // Applied even when the pins were the same already, so the stamp moves on and the row isn't
    // compared again.
    co_return OrderResult{true, changed};
}

QCoro::Task<OrderResult> orderFavourites(AppDatabase &db, QString profileId, QString contentType, QList<QJsonObject> items)
{
    auto reading = db.favouritesFor(profileId, contentType);
    const QList<Favourite> favourites = co_await std::move(reading);
    // An order that names nothing here is done with all the same: favourites come and go, and
    // the next reorder elsewhere sends a fresh row.
    if (favourites.size() < 2)
        co_return kAppliedUnchanged;
    std::optional<QList<Favourite>> ordered = listedFirst(favourites, items);
    if (!ordered)
        co_return kAppliedUnchanged;
    // applySharedOrder runs later in the same merge and sorts favourites by added-at, hence
    // Restamp::Yes here too.
    auto writing = db.writeFavouritePositions(std::move(*ordered), AppDatabase::Restamp::Yes);
    co_await std::move(writing);
    co_return kAppliedChanged;
}

// Not a coroutine: it hands back the chosen function's task, and its own parameters and locals are
// gone once it returns. The coroutines therefore take strings and lists by value; only the
// database and preferences are references, and they must outlive the task.
QCoro::Task<OrderResult> orderBy(AppDatabase &db, QString profileId, QString scope, QString contentType,
                                 QJsonObject row, QList<QJsonObject> items, PreferencesStore &prefs)
{
    const PulledRow fields(row);
    if (scope == QLatin1String("playlists"))
        return orderPlaylists(db, std::move(items));
    if (scope == QLatin1String("groups"))
        return orderGroups(db, std::move(profileId), std::move(contentType), std::move(items));
    if (scope == QLatin1String("items"))
        return orderItems(db, std::move(contentType), fields.text(QStringLiteral("playlist_id")),
                          fields.text(QStringLiteral("category_id")), std::move(items));
    if (scope == QLatin1String("group"))
        return orderGroupMembers(db, std::move(profileId), std::move(contentType), fields.text(QStringLiteral("group_key")),
                                 std::move(items));
    if (scope == QLatin1String("pins"))
        return orderPins(prefs, std::move(items));
    if (scope == QLatin1String("favourites"))
        return orderFavourites(db, std::move(profileId), std::move(contentType), std::move(items));
    // An unknown scope is left for later, so its row is looked at again on the next pull.
    return settled(scope == QLatin1String("categories") ? orderCategories(prefs, contentType, items) : kLeftForLater);
}

QCoro::Task<OrderResult> applyOrderRow(AppDatabase &db, QString profileId, QString scope, QString contentType,
                                       QJsonObject row, PreferencesStore &prefs)
{
    QList<QJsonObject> items = itemObjects(row);
    // An empty list has nothing to arrange and is finished with. Pins are the exception: an empty
    // list still has to reach applyRemotePinnedCategories.
    if (items.isEmpty() && scope != QLatin1String("pins"))
        co_return kAppliedUnchanged;
    auto ordering = orderBy(db, std::move(profileId), std::move(scope), std::move(contentType), std::move(row),
                            std::move(items), prefs);
    co_return co_await std::move(ordering);
}

} // namespace

QCoro::Task<int> SyncPull::applyOrders(AppDatabase &db, QString profileId, QList<QJsonObject> orders, PreferencesStore &prefs)
{
    int changed = 0;
    SpoiledRows spoiled;
    for (const QJsonObject &row : orders) {
        PulledRow fields(row);
        const QString key = fields.text(QStringLiteral("key"));
        const qint64 updated = fields.number(QStringLiteral("updated_at")).value_or(0);
        // Asked after both numbers have been read, so that a bad value in either is known. Such a
        // row is noted for the log and leaves its stamp alone.
        if (fields.spoiled()) {
            spoiled.note(QStringLiteral("orders"), fields);
            continue;
        }
        const QString contentType = fields.text(QStringLiteral("content_type"));
        if (key.isEmpty() || updated <= 0 || contentType.isEmpty())
            continue;
        const QString stampKey = kOrderStampPrefix + key;
        // An equal stamp counts as applied: with 1000 stored, a row of 1000 is skipped and one of
        // 1001 goes through.
        if (prefs.getInt(stampKey).value_or(0) >= updated)
            continue;
        QString scope = fields.text(QStringLiteral("scope"));
        // A row without the key is a favourites order. A scope that is present but empty is not,
        // and ends as an unknown scope in orderBy.
        if (!row.contains(QStringLiteral("scope")))
            scope = QStringLiteral("favourites");
        auto applying = applyOrderRow(db, profileId, scope, contentType, row, prefs);
        const OrderResult result = co_await std::move(applying);
        // Stored after the ordering has been awaited. Storing it earlier would make a pass that
        // stops in between skip an order that was not written.
        if (result.applied)
            prefs.setInt(stampKey, updated);
        if (result.changed)
            ++changed;
    }
    spoiled.log();
    co_return changed;
}

} // namespace zv
