#include "features/friends/friends_routes.h"

#include "core/reactive/provider_container.h"
#include "state/content_actions/item_actions.h"
#include "state/parental/adult_filter.h"

namespace zv {

namespace {

// Longest programme title a share carries, in UTF-16 units.
constexpr qsizetype kShareProgTitleUnits = 120;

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

bool shareFlagIsTrue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
        return value.toDouble() == 1;
    return false;
}

// A logo address as friends may see it: a login written into it ("http://user:pass@host/…")
// is the sender's provider account, so it never leaves the device.
QString shareLogoWithoutLogin(const QString &logo)
{
    const qsizetype scheme = logo.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return logo;
    const qsizetype hostStart = scheme + 3;
    qsizetype hostEnd = logo.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = logo.indexOf(stop, hostStart);
        if (at >= 0 && at < hostEnd)
            hostEnd = at;
    }
    const qsizetype login = logo.lastIndexOf(u'@', hostEnd - 1);
    if (login < hostStart)
        return logo;
    return logo.left(hostStart) + logo.mid(login + 1);
}

// The first `units` UTF-16 units, one fewer when the cut would split a surrogate pair.
QString shareCutTitle(const QString &title, qsizetype units)
{
    if (title.size() <= units)
        return title;
    qsizetype keep = units;
    if (keep > 0 && title.at(keep - 1).isHighSurrogate())
        --keep;
    return title.left(keep);
}

} // namespace

ShareableContent shareableFromChannel(const LiveChannel &channel, const std::optional<EpgProgramme> &nowOn)
{
    ShareableContent content{QStringLiteral("channel"), channel.streamId(), channel.name(),
                             shareLogoWithoutLogin(channel.streamIcon().value_or(QString())),
                             {{QStringLiteral("isAdult"), channel.isAdult()}}};
    if (!channel.epgChannelId().value_or(QString()).isEmpty())
        content.extra.insert(QStringLiteral("epgId"), *channel.epgChannelId());
    putText(content.extra, "categoryId", channel.categoryId());
    content.extra.insert(epgSnapshot(nowOn));
    return content;
}

QVariantMap epgSnapshot(const std::optional<EpgProgramme> &programme)
{
    if (!programme)
        return {};
    const QString title = programme->title().trimmed();
    if (title.isEmpty())
        return {};
    // The programme's times are whole seconds already: the guide readers drop the fraction.
    return {{QStringLiteral("progTitle"), shareCutTitle(title, kShareProgTitleUnits)},
            {QStringLiteral("progStart"), programme->start()},
            {QStringLiteral("progEnd"), programme->stop()}};
}

ShareableContent shareableFromMovie(const Movie &movie)
{
    ShareableContent content{QStringLiteral("movie"), movie.streamId(), movie.name(),
                             shareLogoWithoutLogin(movie.streamIcon().value_or(QString())), {}};
    putTmdb(content.extra, movie.tmdb());
    putText(content.extra, "year", movie.year());
    putText(content.extra, "categoryId", movie.categoryId());
    putText(content.extra, "containerExt", movie.containerExtension());
    return content;
}

ShareableContent shareableFromSeries(const Series &series)
{
    ShareableContent content{QStringLiteral("series"), series.seriesId(), series.name(),
                             shareLogoWithoutLogin(series.cover().value_or(QString())), {}};
    putTmdb(content.extra, series.tmdb());
    putText(content.extra, "year", series.year());
    putText(content.extra, "categoryId", series.categoryId());
    return content;
}

bool isAdultToSend(ProviderContainer &container, const ShareableContent &content)
{
    if (shareFlagIsTrue(content.extra.value(QStringLiteral("isAdult"))))
        return true;
    // The receiving side drops a share whose title the strict test flags: sending it would tell
    // the sender it went while the friend never sees it.
    if (isAdultItemTitle(content.title) || isAdultTitleStrict(content.title))
        return true;
    const QVariant category = content.extra.value(QStringLiteral("categoryId"));
    return category.isValid() && isAdultCategory(container, category.toString());
}

} // namespace zv
