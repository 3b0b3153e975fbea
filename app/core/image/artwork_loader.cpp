#include "core/image/artwork_loader.h"

#include "core/http/http_client.h"
#include "core/image/dead_artwork.h"
#include "core/image/image_decode.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace zv {

Q_LOGGING_CATEGORY(lcArtwork, "zv.artwork", QtInfoMsg)

namespace {

enum class ArtworkVerdict { Body, Dead, Failed };

// Only a definite answer condemns an address: an outage (time-outs, resets, 5xx) must not
// kill every poster until the cache is cleared.
ArtworkVerdict artworkVerdictOf(int status, const QByteArray &body)
{
    if (status == 200)
        return body.isEmpty() ? ArtworkVerdict::Dead : ArtworkVerdict::Body;
    if (status >= 400 && status < 500 && status != 408 && status != 429)
        return ArtworkVerdict::Dead;
    return ArtworkVerdict::Failed;
}

QString defaultArtworkCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/artwork");
}

int artworkDecodeThreads()
{
    // Leaves cores for the UI and render threads whatever the machine.
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

} // namespace

struct ArtworkLoader::Fetched
{
    ArtworkVerdict verdict = ArtworkVerdict::Failed;
    QByteArray body;
};

bool isFetchableArtworkUrl(const QString &url)
{
    // Tolerant: providers write spaces and other raw characters into their addresses.
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

ArtworkLoader &ArtworkLoader::instance()
{
    static QPointer<ArtworkLoader> loader;
    Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!loader)
        loader = new ArtworkLoader(QCoreApplication::instance());
    return *loader;
}

ArtworkLoader::ArtworkLoader(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_http(std::make_unique<HttpClient>())
{
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    setDiskCacheDirectory(defaultArtworkCacheFolder());
    m_pool.setMaxThreadCount(artworkDecodeThreads());
    m_pool.setObjectName(QStringLiteral("artwork-decode"));
}

ArtworkLoader::~ArtworkLoader()
{
    m_http->close();
    m_pool.clear();
    m_pool.waitForDone();
}

void ArtworkLoader::setDiskCacheDirectory(const QString &path)
{
    auto *cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(path);
    cache->setMaximumCacheSize(kDiskCacheBytes);
    m_network->setCache(cache); // deletes the previous one
}

QString ArtworkLoader::diskCacheDirectory() const
{
    const auto *cache = qobject_cast<const QNetworkDiskCache *>(m_network->cache());
    return cache ? cache->cacheDirectory() : QString();
}

void ArtworkLoader::setSoftwareClock(Clock *clock)
{
    m_http = std::make_unique<HttpClient>(HttpClientOptions{}, clock ? *clock : systemClock());
}

void ArtworkLoader::clearCaches()
{
    m_memory.clear();
    if (QAbstractNetworkCache *cache = m_network->cache())
        cache->clear();
}

QCoro::Task<ArtworkResult> ArtworkLoader::load(QString url, ArtworkBounds bounds, ArtworkRoute route, CancelToken cancel)
{
    auto running = run(std::move(url), bounds, route, route == ArtworkRoute::Software, std::move(cancel));
    ArtworkResult result = co_await std::move(running);
    co_return result;
}

QCoro::Task<ArtworkResult> ArtworkLoader::copyOf(QString url, ArtworkBounds bounds, const QObject *owner)
{
    CancelSource source;
    QMetaObject::Connection ownerGone;
    if (owner)
        ownerGone = connect(owner, &QObject::destroyed, this, [source]() mutable { source.cancel(); });
    const auto alive = m_life.check();
    auto running = run(std::move(url), bounds, ArtworkRoute::Network, true, source.token());
    ArtworkResult result = co_await std::move(running);
    if (alive)
        disconnect(ownerGone);
    co_return result;
}

QCoro::Task<ArtworkResult> ArtworkLoader::run(QString url, ArtworkBounds bounds, ArtworkRoute route, bool markDead,
                                              CancelToken cancel)
{
    ArtworkResult result;
    if (!isFetchableArtworkUrl(url))
        co_return result;
    if (isArtworkDead(url)) {
        result.outcome = ArtworkOutcome::Dead;
        co_return result;
    }
    const bool cached = bounds.longestSide <= 0;
    const QString key = artworkCacheKey(url, bounds.width);
    if (cached) {
        if (auto hit = m_memory.find(key)) {
            result.image = hit->image;
            result.sourceSize = hit->sourceSize;
            result.outcome = ArtworkOutcome::Loaded;
            co_return result;
        }
    }
    if (cancel.isCancelled())
        co_return result;

    const auto alive = m_life.check();
    ++m_inFlight;
    const auto leaving = qScopeGuard([this, alive] {
        if (alive)
            --m_inFlight;
    });
    Fetched fetched;
    if (route == ArtworkRoute::Network) {
        auto fetching = fetchByNetwork(url, cancel);
        fetched = co_await std::move(fetching);
    } else {
        auto fetching = fetchBySoftware(url, cancel);
        fetched = co_await std::move(fetching);
    }
    if (!alive)
        co_return result;

    std::optional<DecodedRgba> decoded;
    if (fetched.verdict == ArtworkVerdict::Body && !cancel.isCancelled()) {
        DecodeReq request{std::move(fetched.body), bounds.width, bounds.longestSide};
        QFuture<std::optional<DecodedRgba>> work =
            QtConcurrent::run(&m_pool, [request = std::move(request)] { return decodeResize(request); });
        decoded = co_await work;
        if (!alive)
            co_return result;
        // Bytes that are no picture we read are as final an answer as a 404.
        if (!decoded)
            fetched.verdict = ArtworkVerdict::Dead;
    }

    if (cancel.isCancelled())
        co_return result;
    if (fetched.verdict == ArtworkVerdict::Dead) {
        if (markDead)
            markArtworkDead(url);
        qCDebug(lcArtwork) << "artwork gave no picture for good" << (markDead ? "(marked dead)" : "");
        result.outcome = ArtworkOutcome::Dead;
        co_return result;
    }
    if (!decoded)
        co_return result;
    result.image = decoded->image;
    result.sourceSize = decoded->sourceSize;
    result.outcome = ArtworkOutcome::Loaded;
    if (cached)
        m_memory.insert(key, {result.image, result.sourceSize});
    co_return result;
}

QCoro::Task<ArtworkLoader::Fetched> ArtworkLoader::fetchByNetwork(QString url, CancelToken cancel)
{
    QNetworkRequest request{QUrl(url)};
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(kNetworkIdleTimeoutMs);
    QPointer<QNetworkReply> reply = m_network->get(request);
    // Aborts wait for the next loop turn, so this coroutine never resumes inside the code that
    // aborted (a canceller's destructor, one of the reply's own signals).
    const auto abortLater = [reply] {
        if (reply)
            QMetaObject::invokeMethod(reply, [reply] { if (reply) reply->abort(); }, Qt::QueuedConnection);
    };
    // Set from the reply's signals, read once it has finished.
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [abortLater, tooLarge](qint64 received, qint64 total) {
        if (std::max(received, total) > kMaxBodyBytes && !*tooLarge) {
            *tooLarge = true;
            abortLater();
        }
    });
    QTimer::singleShot(kNetworkTimeoutMs, reply, abortLater);
    const auto abortOnCancel = cancel.onCancel(abortLater);

    QNetworkReply *finished = reply.data();
    co_await finished;
    Fetched fetched;
    if (!reply)
        co_return fetched;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (*tooLarge) {
        fetched.verdict = ArtworkVerdict::Dead;
        co_return fetched;
    }
    // An answer cut off part-way keeps its 200: it is a failure, not an empty body.
    if (status == 0 || (status < 400 && reply->error() != QNetworkReply::NoError))
        co_return fetched;
    fetched.body = status == 200 ? reply->readAll() : QByteArray();
    fetched.verdict = artworkVerdictOf(status, fetched.body);
    co_return fetched;
}

QCoro::Task<ArtworkLoader::Fetched> ArtworkLoader::fetchBySoftware(QString url, CancelToken cancel)
{
    HttpRequest request;
    request.url = QUrl(url);
    request.timeout = kSoftwareTimeout;
    request.maxBodyBytes = kMaxBodyBytes;
    request.cancel = std::move(cancel);
    Fetched fetched;
    try {
        auto sending = m_http->send(std::move(request));
        HttpResponse response = co_await std::move(sending);
        fetched.verdict = artworkVerdictOf(response.status, response.body);
        if (fetched.verdict == ArtworkVerdict::Body)
            fetched.body = std::move(response.body);
    } catch (const HttpError &error) {
        if (error.kind() == HttpErrorKind::BodyTooLarge)
            fetched.verdict = ArtworkVerdict::Dead;
    } catch (const CancelledError &) {
    }
    co_return fetched;
}

} // namespace zv
