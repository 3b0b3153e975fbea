#include "features/friends/friends_routes.h"

#include "core/reactive/provider_container.h"
#include "state/content_actions/content_action_hooks.h"
#include "state/content_actions/item_actions.h"

namespace zv {

namespace {

void putText(QVariantMap &extra, const char *key, const std::optional<QString> &value)
{
    if (value)
        extra.insert(QString::fromLatin1(key), *value);
}

void putTmdb(QVariantMap &extra, std::optional<qint64> tmdb)
{
    if (tmdb && *tmdb > 0)
        extra.insert(QStringLiteral("tmdb"), *tmdb);
}

bool flagIsTrue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
        return value.toDouble() == 1;
    return false;
}

} // namespace

ShareableContent shareableFromChannel(const LiveChannel &channel, const std::optional<EpgProgramme> &nowOn)
{
    ShareableContent content{QStringLiteral("channel"), channel.streamId(), channel.name(), channel.streamIcon().value_or(QString()),
                             {{QStringLiteral("isAdult"), channel.isAdult()}}};
    if (!channel.epgChannelId().value_or(QString()).isEmpty())
        content.extra.insert(QStringLiteral("epgId"), *channel.epgChannelId());
    putText(content.extra, "categoryId", channel.categoryId());
    content.extra.insert(epgSnapshot(nowOn));
    return content;
}

QVariantMap epgSnapshot(const std::optional<EpgProgramme> &)
{
    return {};
}

ShareableContent shareableFromMovie(const Movie &movie)
{
    ShareableContent content{QStringLiteral("movie"), movie.streamId(), movie.name(), movie.streamIcon().value_or(QString()), {}};
    putTmdb(content.extra, movie.tmdb());
    putText(content.extra, "year", movie.year());
    putText(content.extra, "categoryId", movie.categoryId());
    putText(content.extra, "containerExt", movie.containerExtension());
    return content;
}

ShareableContent shareableFromSeries(const Series &series)
{
    ShareableContent content{QStringLiteral("series"), series.seriesId(), series.name(), series.cover().value_or(QString()), {}};
    putTmdb(content.extra, series.tmdb());
    putText(content.extra, "year", series.year());
    putText(content.extra, "categoryId", series.categoryId());
    return content;
}

bool isAdultToSend(ProviderContainer &container, const ShareableContent &content)
{
    if (flagIsTrue(content.extra.value(QStringLiteral("isAdult"))))
        return true;
    if (contentActionHooks().isAdultItemTitle && contentActionHooks().isAdultItemTitle(content.title))
        return true;
    const QVariant category = content.extra.value(QStringLiteral("categoryId"));
    return category.isValid() && isAdultCategory(container, category.toString());
}

} // namespace zv
