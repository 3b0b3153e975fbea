/*
 * Makes the Live lists available to QML by name. Plain providers are registered as they are,
 * families together with a function that turns the QML argument into their key, and channel lists
 * cross as lists of maps through the conversion defined first.
 */
#include "state/live/live_list_holders.h"

#include "core/reactive/qml_holder_registry.h"
#include "data/models/category_qml_value.h"
#include "state/live/live_lists.h"
#include "state/live/live_recents.h"

#include <QVariantList>
#include <QVariantMap>

namespace zv {

// Has to stand before the registrations, since a specialisation must be declared before its first
// implicit use. The maps are display copies: they leave out the stream URL and headers, which the
// opaque values of liveChannelVariant keep.
template<>
struct QmlValue<QList<LiveChannel>>
{
    static QVariant convert(const QList<LiveChannel> &channels)
    {
        // An absent text becomes an invalid QVariant, which QML sees as undefined, so it stays
        // distinct from an empty string.
        const auto optional = [](const std::optional<QString> &text) { return text ? QVariant(*text) : QVariant(); };
        return qmlListOf(channels, [&](const LiveChannel &channel) {
            return QVariantMap{
                {QStringLiteral("streamId"), channel.streamId()},
                {QStringLiteral("name"), channel.name()},
                {QStringLiteral("streamIcon"), optional(channel.streamIcon())},
                {QStringLiteral("categoryId"), optional(channel.categoryId())},
                {QStringLiteral("playlistId"), optional(channel.playlistId())},
                {QStringLiteral("identity"), channel.identity()},
                {QStringLiteral("num"), channel.num() ? QVariant(*channel.num()) : QVariant()},
                {QStringLiteral("isAdult"), channel.isAdult()},
                {QStringLiteral("tvArchive"), channel.tvArchive()},
            };
        });
    }
};

void registerLiveListQmlHolders()
{
    QmlHolderRegistry &registry = QmlHolderRegistry::instance();
    registry.add(QStringLiteral("allLiveCategoriesProvider"), allLiveCategoriesProvider);
    registry.add(QStringLiteral("liveCategoriesProvider"), liveCategoriesProvider);
    registry.add(QStringLiteral("catchupChannelsProvider"), catchupChannelsProvider);
    registry.add(QStringLiteral("recentlyWatchedChannelsProvider"), recentlyWatchedChannelsProvider);
    registry.add(QStringLiteral("ownRecentlyWatchedChannelsProvider"), ownRecentlyWatchedChannelsProvider);
    // A null or absent argument is the whole list, like "".
    const std::function<QString(const QVariant &)> textKey = [](const QVariant &args) { return args.isNull() ? QString() : args.toString(); };
    // A null QString and "" compare equal, so both forms of the argument reach the same family
    // entry.
    registry.add(QStringLiteral("liveChannelsProvider"), liveChannelsProvider, textKey);
    registry.add(QStringLiteral("pinnedCategoryChannelsProvider"), pinnedCategoryChannelsProvider, textKey);
}

} // namespace zv
