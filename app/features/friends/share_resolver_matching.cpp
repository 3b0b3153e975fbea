#include "features/friends/share_resolver_matching.h"

#include "core/reactive/provider_container.h"
#include "core/text/title_match.h"
#include "data/repositories/content_repository.h"
#include "state/active_content.h"
#include "state/live/live_lists.h"
#include "state/parental/adult_filter.h"
#include "state/search/search_tabs.h"
#include "state/search_title_lookups.h"
#include "state/state_spine.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <exception>

Q_LOGGING_CATEGORY(lcShareMatching, "zv.friends.resolve")

namespace zv {

const Provider<Clock *> shareResolverClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("shareResolverClockProvider");

namespace {

constexpr qsizetype kShareChannelEnough = 8;
constexpr qsizetype kShareTitleEnough = 12;

int g_shareResolutionsRunning = 0;

// Counts a resolution from its start to its very end, past any bound its caller gave up on.
struct ShareRunningMark
{
    ShareRunningMark() { ++g_shareResolutionsRunning; }
    ~ShareRunningMark() { --g_shareResolutionsRunning; }
    ShareRunningMark(const ShareRunningMark &) = delete;
    ShareRunningMark &operator=(const ShareRunningMark &) = delete;
};

std::optional<QString> shareTextOrNone(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString shareItemName(const LiveChannel &c) { return c.name(); }
QString shareItemName(const Movie &m) { return m.name(); }
QString shareItemName(const Series &s) { return s.name(); }
QString shareItemId(const LiveChannel &c) { return c.streamId(); }
QString shareItemId(const Movie &m) { return m.streamId(); }
QString shareItemId(const Series &s) { return s.seriesId(); }
bool shareItemFlaggedAdult(const LiveChannel &c) { return c.isAdult(); }
bool shareItemFlaggedAdult(const Movie &) { return false; }
bool shareItemFlaggedAdult(const Series &) { return false; }

// The user's hidden sets of one kind, judged on the item's own playlist (the active one when it
// names none).
struct ShareHiddenOnMyLine
{
    HiddenByPlaylist categories;
    HiddenByPlaylist channels;
    QString activePlaylistId;

    bool hides(const std::optional<QString> &playlistId, const std::optional<QString> &categoryId,
               const std::optional<QString> &itemId) const
    {
        const std::optional<QString> line = playlistId && !playlistId->isEmpty() ? playlistId : shareTextOrNone(activePlaylistId);
        return shareCandidateHidden(categoryId, categories, channels, itemId, line);
    }
};

QCoro::Task<ShareHiddenOnMyLine> shareHiddenFor(ProviderContainer &container, QString categoryKey, bool withChannels)
{
    ShareHiddenOnMyLine out;
    out.activePlaylistId = activePlaylistIdOf(container.read(activePlaylistProvider));
    auto categories = hiddenByPlaylistOrNone(container.read(hiddenByPlaylistProvider(categoryKey).future()));
    out.categories = co_await std::move(categories);
    if (withChannels) {
        auto channels = hiddenByPlaylistOrNone(container.read(hiddenByPlaylistProvider(QStringLiteral("hidden_channels")).future()));
        out.channels = co_await std::move(channels);
    }
    co_return out;
}

template<typename T>
QCoro::Task<QList<T>> shareCategoryItems(std::shared_ptr<ContentRepository> repo, QString categoryId)
{
    if constexpr (std::is_same_v<T, LiveChannel>) {
        auto reading = repo->liveStreams(categoryId);
        co_return co_await std::move(reading);
    } else if constexpr (std::is_same_v<T, Movie>) {
        auto reading = repo->vodStreams(categoryId);
        co_return co_await std::move(reading);
    } else {
        auto reading = repo->series(categoryId);
        co_return co_await std::move(reading);
    }
}

// The sender's category of the active playlist, looked at before any search.
template<typename T>
QCoro::Task<std::optional<T>> shareFromCategory(ProviderContainer &container, ShareLookup lookup, ShareHiddenOnMyLine hidden)
{
    if (!lookup.categoryId)
        co_return std::nullopt;
    try {
        const QString categoryId = *lookup.categoryId;
        if (hidden.hides(std::nullopt, categoryId, std::nullopt))
            co_return std::nullopt;
        auto pendingRepo = container.read(contentRepoForActivePlaylistProvider.future());
        const std::shared_ptr<ContentRepository> repo = co_await std::move(pendingRepo);
        if (!repo)
            co_return std::nullopt;
        auto reading = shareCategoryItems<T>(repo, categoryId);
        const QList<T> listed = co_await std::move(reading);
        const bool withChannelIds = std::is_same_v<T, LiveChannel>;
        const bool adultHidden = container.read(adultVisibilityProvider) != AdultVisibility::visible;
        QSet<QString> adultIds;
        if (adultHidden) {
            try {
                auto pendingIds = container.read(adultCategoryIdsProvider.future());
                adultIds = co_await std::move(pendingIds);
            } catch (const std::exception &error) {
                qCDebug(lcShareMatching) << "adult categories unreadable:" << error.what();
            }
        }
        QList<T> items;
        for (const T &item : listed) {
            const std::optional<QString> itemCategory = item.categoryId() ? item.categoryId() : lookup.categoryId;
            if (hidden.hides(std::nullopt, itemCategory, withChannelIds ? std::optional<QString>(shareItemId(item)) : std::nullopt))
                continue;
            // A plain category may list an item flagged adult on its own: the flag counts too.
            if (adultHidden && isAdultRow(adultIds, item.categoryId(), shareItemFlaggedAdult(item), shareItemName(item)))
                continue;
            items.append(item);
        }
        const QString titleKey = yearlessTitleKey(lookup.title);
        if (lookup.refId) {
            for (const T &item : items) {
                if (shareItemId(item) != *lookup.refId)
                    continue;
                if (titleKey.isEmpty() || titleKey == yearlessTitleKey(shareItemName(item)))
                    co_return item;
                break;
            }
        }
        const std::optional<QString> tag = languageTagOf(lookup.title);
        const std::optional<T> best = pickBestMatch(items, [](const T &item) { return shareItemName(item); }, lookup.title, tag);
        if (!best)
            co_return std::nullopt;
        const std::optional<QString> bestTag = languageTagOf(shareItemName(*best));
        if (tag && bestTag && *tag != *bestTag)
            co_return std::nullopt;
        co_return best;
    } catch (const std::exception &error) {
        qCDebug(lcShareMatching) << "the sender's category could not be read:" << error.what();
        co_return std::nullopt;
    }
}

template<typename T>
std::optional<T> shareByTmdbOf(const QList<T> &items, std::optional<qint64> tmdb, const QString &title)
{
    if (!tmdb)
        return std::nullopt;
    QList<T> same;
    for (const T &item : items)
        if (item.tmdb() && *item.tmdb() == *tmdb)
            same.append(item);
    if (same.isEmpty())
        return std::nullopt;
    if (same.size() == 1)
        return same.first();
    if (std::optional<T> best = pickBestMatch(same, [](const T &item) { return shareItemName(item); }, title, languageTagOf(title)))
        return best;
    return same.first();
}

template<typename T>
std::optional<T> sharePickOf(const QList<T> &items, const QString &title, const std::optional<QString> &refId)
{
    if (items.isEmpty())
        return std::nullopt;
    if (std::optional<T> best = pickBestMatch(items, [](const T &item) { return shareItemName(item); }, title, languageTagOf(title)))
        return best;
    if (refId)
        for (const T &item : items)
            if (shareItemId(item) == *refId)
                return item;
    return std::nullopt;
}

// Films or series of the title searches, first seen first, each id once.
template<typename T>
QCoro::Task<QList<T>> shareTitleSearch(ProviderContainer &container, ShareLookup lookup,
                                       const Family<QString, AsyncProvider<QList<T>>> &search)
{
    QList<T> collected;
    QSet<QString> seen;
    for (const QString &query : shareQueries(lookup.title)) {
        auto reading = container.read(search(query).future());
        const QList<T> found = co_await std::move(reading);
        for (const T &item : found)
            if (!seen.contains(shareItemId(item))) {
                seen.insert(shareItemId(item));
                collected.append(item);
            }
        if (collected.size() >= kShareTitleEnough)
            break;
    }
    co_return collected;
}

void shareAddQuery(QStringList &queries, const QString &query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return;
    for (const QString &have : queries)
        if (have.compare(q, Qt::CaseInsensitive) == 0)
            return;
    queries.append(q);
}

// The longest word of the name's key; the first in the name of equally long ones.
QString shareLongestKeyWord(const QString &title)
{
    const ChannelNameKey key = channelNameKey(title);
    if (key.words.isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QString longest;
    for (const QString &token : title.toLower().split(separators, Qt::SkipEmptyParts)) {
        QString word = token;
        if (!key.words.contains(word)) {
            // The key spells some words its own way ("ch" as "channel").
            const ChannelNameKey alone = channelNameKey(token);
            if (alone.words.size() != 1 || !key.words.contains(*alone.words.cbegin()))
                continue;
            word = *alone.words.cbegin();
        }
        if (word.size() > longest.size())
            longest = word;
    }
    if (longest.isEmpty()) {
        // Words the name holds only in a form no single token gives: still the longest, by text.
        QStringList words(key.words.cbegin(), key.words.cend());
        std::sort(words.begin(), words.end());
        for (const QString &word : words)
            if (word.size() > longest.size())
                longest = word;
    }
    return longest;
}

void shareAppendChannel(QList<LiveChannel> &candidates, QSet<QString> &ids, const LiveChannel &channel)
{
    if (ids.contains(channel.streamId()))
        return;
    ids.insert(channel.streamId());
    candidates.append(channel);
}

QCoro::Task<QList<LiveChannel>> shareLiveSearch(ProviderContainer &container, QString query)
{
    auto reading = container.read(catalogLiveSearchProvider(query).future());
    co_return co_await std::move(reading);
}

QList<ChannelMatch<LiveChannel>> shareMatchChannels(const QList<LiveChannel> &results, const ShareLookup &lookup)
{
    return matchChannels(
        results, [](const LiveChannel &c) { return c.epgChannelId(); }, [](const LiveChannel &c) { return c.name(); }, lookup.title,
        lookup.epgId);
}

bool shareChannelHidden(const ShareHiddenOnMyLine &hidden, const LiveChannel &c)
{
    return hidden.hides(c.playlistId(), c.categoryId(), c.streamId());
}

} // namespace

ShareLookup ShareLookup::of(const QString &kind, const std::optional<QString> &refId, const QString &title,
                            const std::optional<QJsonObject> &extra)
{
    ShareLookup out;
    out.kind = kind;
    out.refId = refId && !refId->isEmpty() ? refId : std::nullopt;
    out.title = title.trimmed();
    if (!extra)
        return out;
    out.epgId = shareTextOrNone(friendText(extra->value(QLatin1String("epgId"))).trimmed());
    out.categoryId = shareTextOrNone(friendText(extra->value(QLatin1String("categoryId"))));
    const QJsonValue tmdb = extra->value(QLatin1String("tmdb"));
    std::optional<qint64> id;
    if (tmdb.isDouble()) {
        id = tmdb.toInteger(qint64(tmdb.toDouble()));
    } else {
        bool ok = false;
        const qint64 parsed = friendText(tmdb).toLongLong(&ok);
        if (ok)
            id = parsed;
    }
    if (id && *id >= 1)
        out.tmdb = id;
    return out;
}

bool shareCandidateHidden(const std::optional<QString> &categoryId, const HiddenByPlaylist &hiddenCategories,
                          const HiddenByPlaylist &hiddenChannels, const std::optional<QString> &itemId,
                          const std::optional<QString> &playlistId)
{
    const QString line = playlistId.value_or(QString());
    return hiddenCategories.hides(line, categoryId.value_or(QString())) || hiddenChannels.hides(line, itemId.value_or(QString()));
}

QStringList shareQueries(const QString &title)
{
    static const QRegularExpression leadingTag(QStringLiteral("^\\s*[A-Za-z]{2,3}\\s*[-:|]\\s*"));
    static const QRegularExpression year(QStringLiteral("\\((19|20)\\d{2}\\)"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString trimmed = title.trimmed();
    QStringList out;
    shareAddQuery(out, trimmed);
    QString untagged = trimmed;
    shareAddQuery(out, untagged.replace(leadingTag, QString()));
    shareAddQuery(out, plainSearchTitle(trimmed));
    QString yearless = trimmed;
    const QRegularExpressionMatch found = year.match(yearless);
    if (found.hasMatch())
        yearless.remove(found.capturedStart(), found.capturedLength());
    shareAddQuery(out, plainSearchTitle(yearless.replace(spaces, QStringLiteral(" ")).trimmed()));
    return out;
}

QStringList shareChannelQueries(const QString &title)
{
    QStringList out = shareQueries(title);
    shareAddQuery(out, shareLongestKeyWord(title.trimmed()));
    return out;
}

bool shareNeedsConfirming(const QString &title, const QString &firstName)
{
    const std::optional<QString> wanted = languageTagOf(title);
    const std::optional<QString> found = languageTagOf(firstName);
    return wanted && found && *wanted != *found;
}

std::optional<Movie> shareByTmdb(const QList<Movie> &items, std::optional<qint64> tmdb, const QString &title)
{
    return shareByTmdbOf(items, tmdb, title);
}
std::optional<Series> shareByTmdb(const QList<Series> &items, std::optional<qint64> tmdb, const QString &title)
{
    return shareByTmdbOf(items, tmdb, title);
}
std::optional<Movie> sharePick(const QList<Movie> &items, const QString &title, const std::optional<QString> &refId)
{
    return sharePickOf(items, title, refId);
}
std::optional<Series> sharePick(const QList<Series> &items, const QString &title, const std::optional<QString> &refId)
{
    return sharePickOf(items, title, refId);
}

QCoro::Task<QList<Movie>> shareFilmCandidates(ProviderContainer &container, ShareLookup lookup)
{
    const ShareRunningMark running;
    auto hiding = shareHiddenFor(container, QStringLiteral("hidden_vod_categories"), false);
    const ShareHiddenOnMyLine hidden = co_await std::move(hiding);
    auto fromCategory = shareFromCategory<Movie>(container, lookup, hidden);
    if (std::optional<Movie> found = co_await std::move(fromCategory))
        co_return QList<Movie>{*found};
    auto searching = shareTitleSearch<Movie>(container, lookup, catalogMovieSearchProvider);
    const QList<Movie> collected = co_await std::move(searching);
    std::optional<Movie> best = shareByTmdb(collected, lookup.tmdb, lookup.title);
    if (!best)
        best = sharePick(collected, lookup.title, lookup.refId);
    if (!best)
        co_return {};
    QList<Movie> out{*best};
    const QString key = yearlessTitleKey(lookup.title);
    for (const Movie &film : collected)
        if (film.streamId() != best->streamId() && yearlessTitleKey(film.name()) == key)
            out.append(film);
    co_return out;
}

QCoro::Task<std::optional<Series>> shareSeriesMatch(ProviderContainer &container, ShareLookup lookup)
{
    const ShareRunningMark running;
    auto hiding = shareHiddenFor(container, QStringLiteral("hidden_series_categories"), false);
    const ShareHiddenOnMyLine hidden = co_await std::move(hiding);
    auto fromCategory = shareFromCategory<Series>(container, lookup, hidden);
    if (std::optional<Series> found = co_await std::move(fromCategory))
        co_return found;
    auto searching = shareTitleSearch<Series>(container, lookup, catalogSeriesSearchProvider);
    const QList<Series> collected = co_await std::move(searching);
    if (std::optional<Series> byId = shareByTmdb(collected, lookup.tmdb, lookup.title))
        co_return byId;
    co_return sharePick(collected, lookup.title, lookup.refId);
}

QCoro::Task<QList<LiveChannel>> shareChannelCandidates(ProviderContainer &container, ShareLookup lookup)
{
    const ShareRunningMark running;
    auto hiding = shareHiddenFor(container, QStringLiteral("hidden_live_categories"), true);
    const ShareHiddenOnMyLine hidden = co_await std::move(hiding);
    QList<LiveChannel> candidates;
    QSet<QString> ids;
    auto fromCategory = shareFromCategory<LiveChannel>(container, lookup, hidden);
    if (std::optional<LiveChannel> found = co_await std::move(fromCategory); found && !shareChannelHidden(hidden, *found))
        shareAppendChannel(candidates, ids, *found);
    for (const QString &query : shareChannelQueries(lookup.title)) {
        auto searching = shareLiveSearch(container, query);
        const QList<LiveChannel> results = co_await std::move(searching);
        for (const ChannelMatch<LiveChannel> &match : shareMatchChannels(results, lookup))
            if (!shareChannelHidden(hidden, match.item))
                shareAppendChannel(candidates, ids, match.item);
        if (lookup.refId)
            for (const LiveChannel &c : results)
                if (c.streamId() == *lookup.refId && !shareChannelHidden(hidden, c))
                    shareAppendChannel(candidates, ids, c);
        if (candidates.size() >= kShareChannelEnough)
            break;
    }
    co_return candidates;
}

QCoro::Task<std::optional<LiveChannel>> shareChannelMatch(ProviderContainer &container, ShareLookup lookup)
{
    const ShareRunningMark running;
    auto hiding = shareHiddenFor(container, QStringLiteral("hidden_live_categories"), true);
    const ShareHiddenOnMyLine hidden = co_await std::move(hiding);
    auto fromCategory = shareFromCategory<LiveChannel>(container, lookup, hidden);
    if (std::optional<LiveChannel> found = co_await std::move(fromCategory); found && !shareChannelHidden(hidden, *found))
        co_return found;
    for (const QString &query : shareChannelQueries(lookup.title)) {
        auto searching = shareLiveSearch(container, query);
        QList<LiveChannel> results = co_await std::move(searching);
        results.removeIf([&](const LiveChannel &c) { return shareChannelHidden(hidden, c); });
        const QList<ChannelMatch<LiveChannel>> matches = shareMatchChannels(results, lookup);
        if (!matches.isEmpty())
            co_return matches.first().item;
        if (lookup.refId)
            for (const LiveChannel &c : results)
                if (c.streamId() == *lookup.refId)
                    co_return c;
    }
    co_return std::nullopt;
}

int shareResolutionsRunning()
{
    return g_shareResolutionsRunning;
}

} // namespace zv
