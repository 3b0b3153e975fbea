/*
 * Serves a plain m3u playlist through the general content interface. The first request that needs
 * the file downloads it and has it parsed on a pool thread into an unchanging Catalogue, which
 * later requests share; film and series lists are empty and their details are refused. The public
 * methods pass a shared State to free coroutines, so work under way can outlast the repository.
 * Channel ids are made from a digest of the stream URL, and a sorted index leads from that digest
 * back to the first channel with the URL, whose guide id selects rows in the database.
 */
#include "data/repositories/m3u_content_repository.h"

#include "core/async/clock.h"
#include "core/http/http_client.h"
#include "data/database/app_database.h"
#include "data/database/database_error.h"
#include "data/sources/shared_outcome.h"
#include "data/sources/xtream_api.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QVarLengthArray>
#include <QtEndian>

#include <openssl/evp.h>

#include <algorithm>
#include <any>
#include <utility>

Q_LOGGING_CATEGORY(zvM3u, "zv.provider.m3u")

namespace zv {

using Catalogue = M3uContentRepository::Catalogue;
using CataloguePtr = std::shared_ptr<const Catalogue>;

// Held jointly by the repository and its running coroutines, and destroyed with the last of them.
// It has no lock: the pool jobs are given moved values only and must not reach into it.
struct M3uContentRepository::State
{
    State(AppDatabase &db, QString url, Clock &c) : database(&db), m3uUrl(std::move(url)), clock(&c) {}
    // Freeing a million channels takes a noticeable moment, which the UI thread need not wait
    // for. Whatever screens still hold of them stays theirs. Once the application has gone (the
    // app's holders are disposed as the process exits) the thread pool is no longer there to take
    // it: handing it over then hangs or crashes the exit, so it is freed here.
    ~State()
    {
        if (catalogue && QCoreApplication::instance()) {
            // The pointer is moved into the job and reset there, so that the last release happens
            // on the pool thread. If a coroutine still holds the catalogue, this only lowers the
            // count. Dropping the returned future neither waits for the job nor cancels it.
            auto freeing = QtConcurrent::run([dropped = std::move(catalogue)]() mutable { dropped.reset(); });
            Q_UNUSED(freeing);
        }
    }

    // Becomes null when the database is destroyed, so it has to be tested before each use.
    QPointer<AppDatabase> database;
    QString m3uUrl;
    // Borrowed, not owned: it must outlive every coroutine that still holds this state.
    Clock *clock;
    HttpClient http;
    // Null once the repository has been dropped.
    M3uContentRepository *owner = nullptr;
    // Null until a load succeeds, and not replaced after that. As the target is const, holders of
    // a copy can read it without coordination.
    CataloguePtr catalogue;
    // Set only while a download is in flight; later callers wait on it instead of starting their
    // own.
    std::optional<SharedOutcome> loading;
};

namespace {

using State = M3uContentRepository::State;


// The base class asks a client only for what this repository answers itself, so its client
// points at an address that no request ever reaches.
std::shared_ptr<XtreamApi> m3uPlaceholderClient()
{
    return std::make_shared<XtreamApi>(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("m3u-playlist"),
                                       QStringLiteral("m3u-playlist"));
}

// The first 64 bits of the SHA-1 of a URL's UTF-8 bytes, by OpenSSL's digest (which uses the
// processor's SHA instructions where it has them), several times faster than QCryptographicHash
// on short input; it is fetched once, as a fetch per digest costs more than the digest itself.
class UrlHasher
{
public:
    UrlHasher() = default;
    ~UrlHasher() { EVP_MD_CTX_free(m_context); }
    // The digest context is owned by a raw pointer, so a copy would free it twice.
    UrlHasher(const UrlHasher &) = delete;
    UrlHasher &operator=(const UrlHasher &) = delete;

    // The narrowed bytes equal the UTF-8 encoding of the same text, so both branches give a URL
    // the same id.
    quint64 bitsOf(const QString &url)
    {
        // Nearly every URL is ASCII and is narrowed here; others go through QString's encoder.
        QVarLengthArray<char, 512> ascii;
        // Both buffers are declared outside the branches because bytes only points into one of
        // them and is read after the branch has ended.
        QByteArray encoded;
        QByteArrayView bytes;
        // The length is tested first, so a URL over 512 characters is not scanned; it is encoded
        // by QString even when it is ASCII.
        if (url.size() <= ascii.capacity() && isAscii(url)) {
            ascii.resize(url.size());
            std::transform(url.cbegin(), url.cend(), ascii.begin(), [](QChar c) { return char(c.unicode()); });
            bytes = QByteArrayView(ascii.constData(), ascii.size());
        } else {
            encoded = url.toUtf8();
            bytes = encoded;
        }
        return bitsWithOpenSsl(bytes);
    }

private:
    static bool isAscii(const QString &text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    }

    // Kept for the life of the process: freeing it at exit could follow OpenSSL's own clean-up.
    static const EVP_MD *sha1Digest()
    {
        // A failed fetch is remembered too: the pointer then stays null and each digest takes the
        // slower fallback.
        static const EVP_MD *const digest = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        return digest;
    }

    quint64 bitsWithOpenSsl(QByteArrayView bytes)
    {
        // One context serves all digests of this hasher, each initialisation starting it afresh,
        // so a hasher must not be used by two threads at once.
        if (!m_context)
            m_context = EVP_MD_CTX_new();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        const EVP_MD *sha1 = sha1Digest();
        if (!sha1 || !m_context || !EVP_DigestInit_ex2(m_context, sha1, nullptr)
            || !EVP_DigestUpdate(m_context, bytes.data(), size_t(bytes.size()))
            || !EVP_DigestFinal_ex(m_context, digest, &length) || length < 8) {
            // The fallback computes the same algorithm. Ids must not depend on which path ran,
            // since an id is recomputed from the URL and compared by value.
            const QByteArray fallback = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
            return qFromBigEndian<quint64>(fallback.constData());
        }
        // Read big-endian, the first digest byte becomes the highest, so the id spells the
        // digest's first 16 hex digits in order.
        return qFromBigEndian<quint64>(digest);
    }

    EVP_MD_CTX *m_context = nullptr;
};

// The digits are padded to 16, so the bits 0x2a give m3u:000000000000002a and ids all have 20
// characters. The string starts uninitialised, so the writes below must fill exactly that length.
QString channelIdFromBits(quint64 bits)
{
    static constexpr char digits[] = "0123456789abcdef";
    QString id(4 + 16, Qt::Uninitialized);
    QChar *out = id.data();
    *out++ = u'm';
    *out++ = u'3';
    *out++ = u'u';
    *out++ = u':';
    for (int shift = 60; shift >= 0; shift -= 4)
        *out++ = QLatin1Char(digits[(bits >> shift) & 0xf]);
    return id;
}

// The bits a channel id was made from; none for any other text.
std::optional<quint64> bitsOfChannelId(QStringView id)
{
    // Accepts exactly what channelIdFromBits writes, so one channel has one spelling: upper-case
    // digits or a shorter number are turned away. Sixteen digits fill the 64 bits exactly, so the
    // shifts below lose nothing.
    if (id.size() != 4 + 16 || !id.startsWith(u"m3u:"))
        return std::nullopt;
    quint64 bits = 0;
    for (const QChar c : id.sliced(4)) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            bits = (bits << 4) | (u - '0');
        else if (u >= 'a' && u <= 'f')
            bits = (bits << 4) | (u - 'a' + 10);
        else
            return std::nullopt;
    }
    return bits;
}

XtreamException refusedDetails(const QString &what)
{
    return XtreamException(XtreamErrorKind::refused,
                           QStringLiteral("this playlist is a plain m3u file — it has no %1 endpoint").arg(what));
}

// The message names the failure only: an M3U address often carries the line's credentials.
XtreamException transportFailure(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::ConnectTimeout:
    case HttpErrorKind::RequestTimeout:
        return XtreamException(XtreamErrorKind::network, QStringLiteral("The playlist download timed out"));
    case HttpErrorKind::ConnectionRefused:
        return XtreamException(XtreamErrorKind::network, QStringLiteral("The playlist host refused the connection"));
    case HttpErrorKind::HostNotFound:
        return XtreamException(XtreamErrorKind::network, QStringLiteral("The playlist host was not found"));
    case HttpErrorKind::RemoteClosed:
        return XtreamException(XtreamErrorKind::network, QStringLiteral("The playlist host closed the connection"));
    case HttpErrorKind::Tls:
        return XtreamException(XtreamErrorKind::network, QStringLiteral("Secure connection to the playlist host failed"));
    case HttpErrorKind::TooManyRedirects:
        return XtreamException(XtreamErrorKind::refused, QStringLiteral("The playlist address redirects too often"));
    case HttpErrorKind::UnsupportedScheme:
        return XtreamException(XtreamErrorKind::refused,
                               QStringLiteral("The playlist address is not an http or https link"));
    // The request's size limit is the parser's own, so the transfer reports an oversized file with
    // the parser's message and kind.
    case HttpErrorKind::BodyTooLarge:
        return XtreamException(XtreamErrorKind::parse, M3uParser::tooLargeMessage());
    // These have no wording of their own and take the general message after the switch.
    case HttpErrorKind::Closed:
    case HttpErrorKind::Protocol:
    case HttpErrorKind::Other:
        break;
    }
    return XtreamException(XtreamErrorKind::network, QStringLiteral("The playlist could not be downloaded"));
}

XtreamException tooManyEntries()
{
    return XtreamException(XtreamErrorKind::parse, M3uParser::tooManyEntriesMessage());
}

// Called for any status but 200, so even a 204 ends here, as unknown. The order matters: 401 and
// 403 must be picked out before the general test for 400 and above, and 503 before it too, or they
// would be reported as refused.
XtreamException statusFailure(int status)
{
    if (status == 401 || status == 403)
        return XtreamException(XtreamErrorKind::auth, QStringLiteral("The playlist host refused access (HTTP %1)").arg(status));
    if (status >= 500)
        return XtreamException(XtreamErrorKind::providerDown, QStringLiteral("Server error %1").arg(status));
    if (status >= 400)
        return XtreamException(XtreamErrorKind::refused,
                               QStringLiteral("The playlist could not be downloaded (HTTP %1)").arg(status));
    return XtreamException(XtreamErrorKind::unknown, QStringLiteral("Unexpected HTTP %1").arg(status));
}

bool isHttpUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A bad address, a failed transfer and an unwanted status all leave as XtreamException, so callers
// need not know HttpError. Other exceptions pass through unchanged.
QCoro::Task<CataloguePtr> downloadCatalogue(std::shared_ptr<State> s)
{
    const QUrl url(s->m3uUrl.trimmed());
    if (!isHttpUrl(url))
        throw transportFailure(HttpErrorKind::UnsupportedScheme);

    HttpRequest request;
    request.url = url;
    request.timeout = M3uContentRepository::downloadTimeout;
    request.maxBodyBytes = M3uParser::maxFileBytes;
    HttpResponse response;
    try {
        auto sending = s->http.send(std::move(request));
        response = co_await std::move(sending);
    } catch (const HttpError &error) {
        qCDebug(zvM3u) << "M3U download failed:" << httpErrorKindName(error.kind());
        throw transportFailure(error.kind());
    }
    if (response.status != 200) {
        qCDebug(zvM3u) << "M3U download failed: HTTP" << response.status;
        throw statusFailure(response.status);
    }

    // A large file is several hundred megabytes as bytes. A UTF-8 body is read as it stands,
    // only another charset is decoded first, and its entries go straight into the catalogue.
    auto reading = QtConcurrent::run([body = std::move(response.body), type = response.headers.value("Content-Type")]() mutable {
        std::optional<Catalogue> catalogue = M3uContentRepository::catalogueOfBody(body, type);
        // Lets go of the raw bytes as soon as they are parsed; otherwise the captured body would
        // stay in memory beside the finished catalogue until the job itself is destroyed.
        body = QByteArray();
        // Too many entries is the one failure catalogueOfBody reports by value; it travels as a
        // null pointer and becomes an exception after the await.
        if (!catalogue)
            return CataloguePtr();
        return std::make_shared<const Catalogue>(std::move(*catalogue));
    });
    CataloguePtr catalogue = co_await reading;
    if (!catalogue)
        throw tooManyEntries();
    co_return catalogue;
}

// The catalogue once loaded; otherwise the download in flight, or a new one. A failure is
// handed to every waiter and forgotten.
QCoro::Task<CataloguePtr> loadCatalogue(std::shared_ptr<State> s)
{
    if (s->catalogue) {
        CataloguePtr loaded = s->catalogue;
        co_return loaded;
    }
    if (s->loading) {
        // A copy, because the loading caller clears s->loading before it settles the outcome, and
        // a reference would then dangle.
        const SharedOutcome shared = *s->loading;
        auto waiting = shared.wait();
        const std::any value = co_await std::move(waiting);
        // The cast needs the exact type stored by succeed below; any other type in the outcome
        // would throw here.
        CataloguePtr loaded = std::any_cast<CataloguePtr>(value);
        co_return loaded;
    }

    SharedOutcome outcome;
    // Nothing is awaited between the test above and this line, so a second caller cannot slip in
    // and start another download.
    s->loading = outcome;
    std::exception_ptr failure;
    CataloguePtr catalogue;
    try {
        auto downloading = downloadCatalogue(s);
        catalogue = co_await std::move(downloading);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the outcome is settled, so a waiter that retries at once after a failure
    // starts a new download instead of joining the finished one.
    s->loading.reset();
    if (failure) {
        outcome.fail(failure);
        std::rethrow_exception(failure);
    }
    // Stored before the waiters are told: loading is already cleared, so a caller arriving in
    // between would otherwise download the file again.
    s->catalogue = catalogue;
    outcome.succeed(std::any(catalogue));
    co_return catalogue;
}

QCoro::Task<QList<Category>> categoriesOf(std::shared_ptr<State> s)
{
    auto loading = loadCatalogue(s);
    const CataloguePtr catalogue = co_await std::move(loading);
    QList<Category> categories = catalogue->categories;
    co_return categories;
}

QCoro::Task<QList<LiveChannel>> channelsOf(std::shared_ptr<State> s, std::optional<QString> categoryId)
{
    auto loading = loadCatalogue(s);
    const CataloguePtr catalogue = co_await std::move(loading);
    // No category means the null string key, under which the builder files the whole playlist. An
    // unknown category id gives an empty list, not an error.
    QList<LiveChannel> channels = catalogue->byCategory.value(categoryId.value_or(QString()));
    co_return channels;
}

// Database errors read as no rows.
QCoro::Task<QList<EpgProgramme>> guideRows(std::shared_ptr<State> s, QString key, qint64 from, qint64 to,
                                           std::optional<int> limit)
{
    QList<EpgEntry> rows;
    try {
        // Thrown only to reach the handler below, so a destroyed database reads like one without
        // rows.
        if (!s->database)
            throw DatabaseError(QStringLiteral("database is closed"));
        auto reading = s->database->epgRange(key, from, to);
        rows = co_await std::move(reading);
    } catch (...) {
        co_return QList<EpgProgramme>{};
    }
    co_return ContentRepository::programmesFromRows(rows, limit);
}

QCoro::Task<QList<EpgProgramme>> shortGuide(std::shared_ptr<State> s, QString streamId)
{
    auto loading = loadCatalogue(s);
    const CataloguePtr catalogue = co_await std::move(loading);
    const QString key = catalogue->guideKeyOf(streamId);
    // An id that is not in the file and a channel without a guide id both end here, before any
    // query is made.
    if (key.isEmpty())
        co_return QList<EpgProgramme>{};
    // Guide times are in seconds while the clock gives milliseconds.
    const qint64 now = s->clock->nowMs() / 1000;
    auto reading = guideRows(s, key, now, now + ContentRepository::shortGuideAhead, ContentRepository::shortGuideLimit);
    QList<EpgProgramme> programmes = co_await std::move(reading);
    co_return programmes;
}

// The pooled guide stands in when the file gave no rows, and also when the file could not be
// loaded: a channel primed earlier still shows its guide then.
QCoro::Task<QList<EpgProgramme>> fullGuide(std::shared_ptr<State> s, QString streamId)
{
    CataloguePtr catalogue;
    std::exception_ptr loadFailure;
    // The failure is kept rather than passed on, since the pool may still have an answer; the
    // short guide lets it through.
    try {
        auto loading = loadCatalogue(s);
        catalogue = co_await std::move(loading);
    } catch (...) {
        loadFailure = std::current_exception();
    }
    if (catalogue) {
        const QString key = catalogue->guideKeyOf(streamId);
        if (!key.isEmpty()) {
            const qint64 now = s->clock->nowMs() / 1000;
            auto reading = guideRows(s, key, now - ContentRepository::fullGuideBehind, now + ContentRepository::fullGuideAhead, std::nullopt);
            QList<EpgProgramme> programmes = co_await std::move(reading);
            if (!programmes.isEmpty())
                co_return programmes;
        }
    }
    QList<EpgProgramme> pooled;
    // Tested only now because the repository may have been destroyed during the awaits above.
    if (s->owner) {
        auto reading = s->owner->pooledEpgFor(streamId);
        pooled = co_await std::move(reading);
    }
    // An empty pool hides no error: a failed load is rethrown, while a file that loaded without
    // guide rows gives an empty list.
    if (pooled.isEmpty() && loadFailure)
        std::rethrow_exception(loadFailure);
    co_return pooled;
}

// The unreachable co_return makes this a coroutine, so the exception is delivered when the task is
// awaited instead of leaving the call itself.
template<typename T>
QCoro::Task<T> refused(QString what)
{
    throw refusedDetails(what);
    co_return T{};
}

} // namespace

// The base class and the state are given the same clock option, and the state falls back to the
// system clock when there is none.
M3uContentRepository::M3uContentRepository(AppDatabase &database, QString m3uUrl, QString scope, Options options)
    : ContentRepository(m3uPlaceholderClient(), database, std::move(scope), localOptions(options.clock))
    , m_s(std::make_shared<State>(database, std::move(m3uUrl), options.clock ? *options.clock : systemClock()))
{
    m_s->owner = this;
}

M3uContentRepository::~M3uContentRepository()
{
    // Cleared before the client is closed, so that a coroutine which runs on because of the
    // closing finds no owner to call into.
    m_s->owner = nullptr;
    m_s->http.close();
}

const QString &M3uContentRepository::m3uUrl() const { return m_s->m3uUrl; }

// Returns the free function's task directly: its frame holds the shared state and not this, unlike
// a member coroutine's.
QCoro::Task<QList<Category>> M3uContentRepository::liveCategories() { return categoriesOf(m_s); }

// The lists are empty rather than refused, so a caller asking for films gets none; only the
// details of a single item throw.
QCoro::Task<QList<Category>> M3uContentRepository::vodCategories() { co_return QList<Category>{}; }

QCoro::Task<QList<Category>> M3uContentRepository::seriesCategories() { co_return QList<Category>{}; }

// The list options are ignored, as a loaded catalogue is not fetched again by this repository.
QCoro::Task<QList<LiveChannel>> M3uContentRepository::liveStreams(std::optional<QString> categoryId, ListOptions)
{
    return channelsOf(m_s, std::move(categoryId));
}

QCoro::Task<QList<Movie>> M3uContentRepository::vodStreams(std::optional<QString>, ListOptions) { co_return QList<Movie>{}; }

QCoro::Task<QList<Series>> M3uContentRepository::series(std::optional<QString>, ListOptions) { co_return QList<Series>{}; }

QCoro::Task<Series> M3uContentRepository::seriesInfo(QString, FetchPriority, CancelToken)
{
    return refused<Series>(QStringLiteral("series"));
}

QCoro::Task<Movie> M3uContentRepository::vodInfo(QString, FetchPriority, CancelToken)
{
    return refused<Movie>(QStringLiteral("VOD"));
}

QCoro::Task<QList<EpgProgramme>> M3uContentRepository::shortEpg(QString streamId) { return shortGuide(m_s, std::move(streamId)); }

// The age limit and the cancel token have no effect here; the load may be shared with other
// callers.
QCoro::Task<QList<EpgProgramme>> M3uContentRepository::fullEpg(QString streamId, std::optional<std::chrono::seconds>, CancelToken)
{
    return fullGuide(m_s, std::move(streamId));
}

QCoro::Task<QList<EpgProgramme>> M3uContentRepository::catchupEpg(QString streamId)
{
    return fullGuide(m_s, std::move(streamId));
}

// Any run of characters outside a to z and 0 to 9 becomes one underscore, so "UK | Sports HD"
// gives uk_sports_hd. The result is never empty: a blank title gives ungrouped, the same id as a
// group really called Ungrouped.
QString M3uContentRepository::categoryIdOf(const QString &groupTitle)
{
    const QString lower = groupTitle.trimmed().toLower();
    if (lower.isEmpty())
        return QStringLiteral("ungrouped");
    QString id;
    id.reserve(lower.size());
    bool inRun = false;
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            id.append(c);
            inRun = false;
        } else if (!inRun) {
            id.append(u'_');
            inRun = true;
        }
    }
    return id;
}

QString M3uContentRepository::channelIdOf(const QString &url)
{
    UrlHasher hasher;
    return channelIdFromBits(hasher.bitsOf(url));
}

void M3uContentRepository::DigestIndex::reserve(qsizetype count)
{
    m_entries.reserve(size_t(count));
}

// Only appends, so find gives right answers only after seal has run. Positions are kept in 32 bits
// and must stay below 2^31.
void M3uContentRepository::DigestIndex::add(quint64 key, qsizetype position)
{
    m_entries.push_back(Entry{key, qint32(position)});
}

void M3uContentRepository::DigestIndex::seal()
{
    // Sorting costs n log n whatever the keys are, so no made file can slow it down.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        // Equal keys are ordered by position because unique keeps the first of each run, which is
        // then the earliest in the file. Pairs (7,0), (3,1), (7,2) sort to (3,1), (7,0), (7,2) and
        // end as (3,1), (7,0).
        return a.key != b.key ? a.key < b.key : a.position < b.position;
    });
    const auto last = std::unique(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.key == b.key; });
    m_entries.erase(last, m_entries.end());
    // Memory is given back only when over half lies unused: with room for 1000, 400 entries shrink
    // and 600 do not.
    if (m_entries.capacity() > 2 * m_entries.size())
        m_entries.shrink_to_fit();
}

qsizetype M3uContentRepository::DigestIndex::find(quint64 key) const
{
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                        [](const Entry &entry, quint64 k) { return entry.key < k; });
    return found != m_entries.end() && found->key == key ? found->position : -1;
}

QString M3uContentRepository::Catalogue::guideKeyOf(const QString &streamId) const
{
    const std::optional<quint64> bits = bitsOfChannelId(streamId);
    const qsizetype first = bits ? firstOfStream.find(*bits) : -1;
    if (first < 0)
        return QString();
    // Positions in the index count along this whole-file list, so the two must come from the same
    // build. A position that was found proves the list is there, hence no test for a missing
    // entry.
    const auto all = byCategory.constFind(QString());
    const std::optional<QString> &tvgId = all->at(first).epgChannelId();
    return tvgId ? tvgId->trimmed().toLower() : QString();
}

namespace {

// Indexes entries as they come: the channels in file order, then, once all are known, each
// category's list allocated once at its final size.
class CatalogueBuilder : public M3uParser::Sink
{
public:
    // The count only reserves room; a wrong one costs memory or regrowth, not correctness.
    void begin(qsizetype entries) override
    {
        m_all.reserve(entries);
        m_slotOfChannel.reserve(size_t(entries));
        m_catalogue.firstOfStream.reserve(entries);
    }

    void take(ParsedChannel &&entry) override { add(std::move(entry)); }

    // Copies from a const entry, moves from an expiring one.
    template<typename Entry>
    void add(Entry &&entry)
    {
        // Each forward below moves out just the one member it names, so the group title and the
        // URL must be read before their own text is moved away.
        const int slot = entry.groupTitle ? slotOf(*entry.groupTitle) : ungroupedSlot();
        const quint64 bits = m_hasher.bitsOf(entry.url);
        const qsizetype position = m_all.size();
        LiveChannel::Fields f;
        f.streamId = channelIdFromBits(bits);
        f.name = std::forward<Entry>(entry).name;
        f.streamIcon = std::forward<Entry>(entry).tvgLogo;
        f.epgChannelId = std::forward<Entry>(entry).tvgId;
        f.categoryId = m_slots[size_t(slot)].id;
        // Numbers shown to the user start at 1, positions at 0.
        f.num = position + 1;
        f.streamUrl = std::forward<Entry>(entry).url;
        f.streamHeaders = std::forward<Entry>(entry).headers;
        // Only the first entry of a URL names its guide.
        m_catalogue.firstOfStream.add(bits, position);
        // The channel and its slot are appended together, so index i means the same entry in both
        // lists when finish deals them out.
        m_all.append(LiveChannel(std::move(f)));
        m_slotOfChannel.push_back(slot);
        ++m_slots[size_t(slot)].size;
    }

    // To be called once, after the last entry, as it moves the builder's contents out. Channels
    // are dealt to their categories before the whole list is moved, and the index is sealed only
    // when no more can be added.
    Catalogue finish()
    {
        for (Slot &slot : m_slots)
            slot.members.reserve(slot.size);
        for (qsizetype i = 0; i < m_all.size(); ++i)
            m_slots[size_t(m_slotOfChannel[size_t(i)])].members.append(m_all.at(i));
        m_catalogue.firstOfStream.seal();
        m_catalogue.byCategory.reserve(qsizetype(m_slots.size()) + 1);
        // Slot ids are distinct and never empty, so no insert overwrites another, nor the
        // whole-file list under the null key.
        for (Slot &slot : m_slots)
            m_catalogue.byCategory.insert(slot.id, std::move(slot.members));
        m_catalogue.byCategory.insert(QString(), std::move(m_all));
        return std::move(m_catalogue);
    }

private:
    // One category of the file; group titles that differ in case, spacing or punctuation share it.
    struct Slot
    {
        QString id;
        QList<LiveChannel> members;
        qsizetype size = 0;
    };
    // A title met before, held so that its text stays where it is.
    struct Copy
    {
        QString title;
        int slot;
    };
    // Bounds the titles held by address; groups met after that are still found by their text.
    static constexpr qsizetype maxCopies = 4096;

    // Tries the address, then the text, then the id. "News" and "NEWS " differ in the first two
    // but share the id news, so they share a slot, and the category keeps the name of whichever
    // came first.
    int slotOf(const QString &title)
    {
        // The parser gives every entry of a group one shared copy of its title, so nearly every
        // lookup is by that copy's address, without hashing or comparing the text.
        const std::pair<const QChar *, qsizetype> address(title.constData(), title.size());
        if (const auto known = m_slotOfCopy.constFind(address); known != m_slotOfCopy.constEnd())
            return known->slot;
        int slot;
        if (const auto known = m_slotOfTitle.constFind(title); known != m_slotOfTitle.constEnd()) {
            slot = *known;
        } else {
            const QString trimmed = title.trimmed();
            const QString id = M3uContentRepository::categoryIdOf(trimmed);
            if (const auto sameId = m_slotOfId.constFind(id); sameId != m_slotOfId.constEnd()) {
                slot = *sameId;
            } else {
                slot = int(m_slots.size());
                m_slots.push_back(Slot{id, {}, 0});
                m_slotOfId.insert(id, slot);
                m_catalogue.categories.append(
                    Category(Category::Fields{id, trimmed.isEmpty() ? QStringLiteral("Ungrouped") : trimmed, std::nullopt}));
            }
            m_slotOfTitle.insert(title, slot);
        }
        // The stored title keeps its text alive. Were it freed, another title of equal length
        // could land at the same address and be given the wrong category.
        if (m_slotOfCopy.size() < maxCopies)
            m_slotOfCopy.insert(address, Copy{title, slot});
        return slot;
    }

    // Made on first need, so a file whose entries all carry a named group shows no category for
    // the rest.
    int ungroupedSlot()
    {
        if (m_ungrouped < 0)
            m_ungrouped = slotOf(QString());
        return m_ungrouped;
    }

    Catalogue m_catalogue;
    // In the same order as the catalogue's categories, as each new slot adds one of both.
    std::vector<Slot> m_slots;
    QHash<QString, int> m_slotOfId;
    QHash<QString, int> m_slotOfTitle;
    QHash<std::pair<const QChar *, qsizetype>, Copy> m_slotOfCopy;
    int m_ungrouped = -1;
    QList<LiveChannel> m_all;
    std::vector<int> m_slotOfChannel;
    UrlHasher m_hasher;
};

} // namespace

// Copies from the caller's entries, where the route from a raw body moves them; both go through
// the same builder and so agree on ids and order.
Catalogue M3uContentRepository::buildCatalogue(const QList<ParsedChannel> &entries)
{
    CatalogueBuilder builder;
    builder.begin(entries.size());
    for (const ParsedChannel &entry : entries)
        builder.add(entry);
    return builder.finish();
}

std::optional<Catalogue> M3uContentRepository::catalogueOfBody(const QByteArray &body, QByteArrayView contentType)
{
    CatalogueBuilder builder;
    // The parser feeds the builder as it reads, so on failure a partly filled builder is simply
    // discarded.
    if (!M3uParser::parseBody(body, contentType, builder))
        return std::nullopt;
    return builder.finish();
}

} // namespace zv
