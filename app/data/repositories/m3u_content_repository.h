#pragma once

#include "data/m3u/m3u_parser.h"
#include "data/repositories/content_repository.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace zv {

class AppDatabase;
class Clock;

struct M3uContentRepositoryOptions
{
    // "Now" of the guides and the age of stored guides. Null: systemClock().
    Clock *clock = nullptr;
};

// The catalogue of a plain M3U playlist: live categories from the entries' groups, live
// channels that play from their own URLs with their own headers, and guides from the
// playlist's imported XMLTV rows or, failing those, the maker's pooled guide. No films and
// no series.
//
// The file is downloaded at the first call that needs it and read and indexed on a worker
// thread; all concurrent first callers share that one download. A failed download is not
// kept: the callers get an XtreamException that says why, and the next call tries again.
// Nothing of the file goes into the content cache.
//
// UI thread only. Operations keep what they need alive, so the repository may be dropped
// while they run; a dropped repository stops its download.
class M3uContentRepository : public ContentRepository
{
public:
    using Options = M3uContentRepositoryOptions;

    static constexpr std::chrono::seconds downloadTimeout{30};

    // The first position of each 64-bit key, in one sorted array: a fraction of the time and
    // memory of a hash with as many entries, as it is filled in order and sorted once.
    class DigestIndex
    {
    public:
        void reserve(qsizetype count);
        // Positions are added in rising order.
        void add(quint64 key, qsizetype position);
        // Once everything is added: keeps the first position of each key.
        void seal();
        // -1 when the key is not there.
        qsizetype find(quint64 key) const;

    private:
        struct Entry
        {
            quint64 key;
            qint32 position;
        };
        std::vector<Entry> m_entries;
    };

    // The categories and channels of one file, ready to serve.
    struct Catalogue
    {
        // In order of first appearance.
        QList<Category> categories;
        // The channels of each category id in file order; "" holds all channels.
        QHash<QString, QList<LiveChannel>> byCategory;
        // The position among all channels of each stream id's first channel, by the 64 bits the
        // id was made from.
        DigestIndex firstOfStream;

        // The guide channel id of a stream's first entry (trimmed, lower-case); "" when that
        // entry has none, and for an unknown stream.
        QString guideKeyOf(const QString &streamId) const;
    };

    M3uContentRepository(AppDatabase &database, QString m3uUrl, QString scope, Options options = {});
    ~M3uContentRepository() override;

    const QString &m3uUrl() const;

    QCoro::Task<QList<Category>> liveCategories() override;
    QCoro::Task<QList<Category>> vodCategories() override;
    QCoro::Task<QList<Category>> seriesCategories() override;
    // Every option is accepted and ignored; an unknown category gives an empty list.
    QCoro::Task<QList<LiveChannel>> liveStreams(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) override;
    QCoro::Task<QList<Movie>> vodStreams(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) override;
    QCoro::Task<QList<Series>> series(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) override;
    // Both always fail with kind refused: a plain file has no details.
    QCoro::Task<Series> seriesInfo(QString seriesId, FetchPriority priority = FetchPriority::user, CancelToken cancel = {}) override;
    QCoro::Task<Movie> vodInfo(QString vodId, FetchPriority priority = FetchPriority::user, CancelToken cancel = {}) override;

    // Up to six guide rows from now on.
    QCoro::Task<QList<EpgProgramme>> shortEpg(QString streamId) override;
    // The guide rows from six hours ago to eight days ahead, else the pooled guide. `ttl` is
    // ignored.
    QCoro::Task<QList<EpgProgramme>> fullEpg(QString streamId, std::optional<std::chrono::seconds> ttl = std::nullopt,
                                             CancelToken cancel = {}) override;
    QCoro::Task<QList<EpgProgramme>> catchupEpg(QString streamId) override;

    // Indexes parsed entries: category ids from the groups, channel ids "m3u:" + the first 16
    // hex characters of the SHA-1 of the URL. Pure; any thread.
    static Catalogue buildCatalogue(const QList<ParsedChannel> &entries);
    // The same for a downloaded body as M3uParser::parseBody reads it, without a list of
    // entries in between; none when the file holds more than M3uParser::maxEntries.
    static std::optional<Catalogue> catalogueOfBody(const QByteArray &body, QByteArrayView contentType);
    // The category id of a group title: lower-cased, every run of characters other than a-z
    // and 0-9 made one "_"; "ungrouped" for a blank title.
    static QString categoryIdOf(const QString &groupTitle);
    // "m3u:" + the first 16 lower-case hex characters of the SHA-1 of the URL's UTF-8 bytes.
    static QString channelIdOf(const QString &url);

    struct State;

private:
    std::shared_ptr<State> m_s;
};

} // namespace zv
