#pragma once

#include "core/async/cancel_token.h"
#include "core/async/life_guard.h"
#include "core/image/artwork_memory_cache.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace zv {

class Clock;
class HttpClient;

// How an address is fetched.
enum class ArtworkRoute {
    // The shared network access manager and its disk cache: the artwork's ordinary tries.
    Network,
    // One plain GET through HttpClient, the artwork's last try: a definite failure marks the
    // address dead.
    Software,
};

enum class ArtworkOutcome {
    Loaded,
    // A definite answer: 4xx other than 408 and 429, an empty 200, a body over the limit, bytes
    // that are no picture we read or announce too many pixels; or an address already dead.
    Dead,
    // Worth another try later: time-outs, resets, refused connections, 5xx, a cancelled
    // request; and addresses that are not http or https, which are never fetched at all.
    Failed,
};

// Bounds of a decoded picture (0: none); see decodedSize().
struct ArtworkBounds
{
    int width = 0;
    int longestSide = 0;
};

struct ArtworkResult
{
    // Upright 8-bit RGBA (Format_RGBA8888); null unless loaded.
    QImage image;
    // The picture's own upright size, before it was shrunk; empty unless loaded.
    QSize sourceSize;
    ArtworkOutcome outcome = ArtworkOutcome::Failed;

    bool loaded() const { return outcome == ArtworkOutcome::Loaded; }
    bool dead() const { return outcome == ArtworkOutcome::Dead; }
};

// True for an http or https address with a host: the only ones ever fetched.
bool isFetchableArtworkUrl(const QString &url);

// The one loader behind every remote picture: the artwork's image provider and C++ callers.
// Network fetches share one QNetworkAccessManager with a disk cache; the software GET goes
// through HttpClient; decoding runs on the loader's own thread pool, straight to the bounds
// asked for; decoded pictures are kept in one memory cache by artworkCacheKey().
//
// Threads: the loader, its caches and its requests belong to the UI thread; only decoding
// runs on the pool, which is handed the bytes and hands back the pixels.
class ArtworkLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSoftwareTimeout{8000};
    // Longest quiet spell and longest whole fetch of the network route.
    static constexpr int kNetworkIdleTimeoutMs = 10'000;
    static constexpr int kNetworkTimeoutMs = 30'000;
    static constexpr qint64 kMaxBodyBytes = 16LL * 1024 * 1024;
    static constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;

    // Made on first use, on the UI thread; lives as long as the application.
    static ArtworkLoader &instance();

    // The picture at `url` within `bounds` by `route`. Width-only bounds are served from and
    // kept in the memory cache under artworkCacheKey(url, width). Dead addresses are answered
    // Dead without a request. Cancelling aborts the fetch; the result is then Failed and
    // nothing is kept.
    QCoro::Task<ArtworkResult> load(QString url, ArtworkBounds bounds, ArtworkRoute route, CancelToken cancel = {});

    // One decoded copy for a C++ caller, such as the channel logo probe's copy with a longest
    // side of 256: fetched by the network route (so the disk cache serves an address already
    // shown), decoded on the loader's pool. A dead address answers Dead without a request; a
    // definite failure marks the address dead, so result.dead() tells the caller whether it is
    // worth showing at all. The request is aborted when `owner` is destroyed first (the result
    // is then Failed); a null owner never cancels.
    QCoro::Task<ArtworkResult> copyOf(QString url, ArtworkBounds bounds, const QObject *owner);

    // The clock of the software GET's time limit; null: the system clock. For tests, while no
    // software fetch is under way.
    void setSoftwareClock(Clock *clock);

    // Empties the memory cache and the disk cache (the dead set is clearDeadArtworkCache()'s).
    void clearCaches();
    // Where the disk cache lives; by default the application's cache folder + "/artwork".
    void setDiskCacheDirectory(const QString &path);
    QString diskCacheDirectory() const;

    ArtworkMemoryCache &memoryCache() { return m_memory; }
    // Fetches and decodes under way.
    int requestsInFlight() const { return m_inFlight; }
    QThreadPool &decodePool() { return m_pool; }

private:
    explicit ArtworkLoader(QObject *parent);
    ~ArtworkLoader() override;

    struct Fetched;
    QCoro::Task<ArtworkResult> run(QString url, ArtworkBounds bounds, ArtworkRoute route, bool markDead, CancelToken cancel);
    QCoro::Task<Fetched> fetchByNetwork(QString url, CancelToken cancel);
    QCoro::Task<Fetched> fetchBySoftware(QString url, CancelToken cancel);

    QNetworkAccessManager *m_network = nullptr;
    std::unique_ptr<HttpClient> m_http;
    ArtworkMemoryCache m_memory;
    QThreadPool m_pool;
    int m_inFlight = 0;
    LifeGuard m_life;
};

} // namespace zv
