#include "data/sources/stream_probe.h"

#include "core/async/clock.h"
#include "core/http/http_client.h"

namespace zv {

namespace {

QCoro::Task<ProbeVerdict> probeOnce(QString url, Clock &clock, QList<QSslCertificate> extraCa)
{
    HttpClientOptions options;
    options.maxRedirects = StreamProbe::maxRedirects;
    options.extraCaCertificates = std::move(extraCa);
    HttpClient client(options, clock);

    HttpRequest request;
    request.url = QUrl(url, QUrl::StrictMode);
    request.headers = {
        {"User-Agent", "VLC/3.0.20 LibVLC/3.0.20"},
        {"Range", "bytes=0-1"},
        {"Accept", "*/*"},
    };
    request.maxRedirects = StreamProbe::maxRedirects;
    request.headTimeout = StreamProbe::headWait;
    request.stopAfterHead = true;

    ProbeVerdict verdict = ProbeVerdict::unknown;
    try {
        auto sending = client.send(std::move(request));
        const HttpResponse response = co_await std::move(sending);
        if (response.status >= 200 && response.status <= 399)
            verdict = ProbeVerdict::alive;
        else if (response.status == 404 || response.status == 410)
            verdict = ProbeVerdict::dead;
    } catch (...) {
        // A time-out, a URL we cannot fetch or any transport failure tells nothing.
    }
    client.close();
    co_return verdict;
}

} // namespace

const char *probeVerdictName(ProbeVerdict verdict)
{
    switch (verdict) {
    case ProbeVerdict::alive: return "alive";
    case ProbeVerdict::dead: return "dead";
    case ProbeVerdict::unknown: return "unknown";
    }
    return "unknown";
}

StreamProbe::StreamProbe(StreamProbeOptions options)
    : m_options(std::move(options))
    , m_clock(m_options.clock ? m_options.clock : &systemClock())
{
}

StreamProbe::~StreamProbe() = default;

StreamProbe &StreamProbe::shared()
{
    static StreamProbe probe;
    return probe;
}

QCoro::Task<ProbeVerdict> StreamProbe::probeStream(QString url)
{
    const std::int64_t startedMs = m_clock->nowMs();
    if (const auto it = m_cache.constFind(url); it != m_cache.constEnd() && startedMs - it->probedAtMs < verdictLifetimeMs)
        co_return it->verdict;

    const LifeCheck alive = m_life.check();
    auto probing = probeOnce(url, *m_clock, m_options.extraCaCertificates);
    const ProbeVerdict verdict = co_await std::move(probing);
    // Two probes of one URL may overlap; the one that finishes last stays.
    if (alive)
        m_cache.insert(url, CachedVerdict{verdict, startedMs});
    co_return verdict;
}

} // namespace zv
