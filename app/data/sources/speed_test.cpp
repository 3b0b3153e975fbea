#include "data/sources/speed_test.h"

#include "core/async/cancel_token.h"
#include "core/async/clock.h"
#include "core/http/http_client.h"

#include <QUrlQuery>

#include <cmath>
#include <memory>

namespace zv {

namespace {

using namespace std::chrono;

QUrl downloadUrl(const QUrl &service, qint64 bytes)
{
    QUrl url = service;
    url.setPath(url.path().endsWith(QLatin1Char('/')) ? url.path() + QStringLiteral("__down")
                                                      : url.path() + QStringLiteral("/__down"));
    url.setQuery(QStringLiteral("bytes=") + QString::number(bytes));
    return url;
}

HttpClientOptions clientOptions(const SpeedTestOptions &options)
{
    HttpClientOptions out;
    out.extraCaCertificates = options.extraCaCertificates;
    return out;
}

qint64 elapsedMs(const Clock &clock, std::int64_t startMicros)
{
    return (clock.monotonicMicros() - startMicros) / 1000;
}

QCoro::Task<std::optional<int>> measureLatency(SpeedTestOptions options, Clock &clock)
{
    HttpClient client(clientOptions(options), clock);
    std::optional<int> latency;
    try {
        // The first request pays for name lookup, TCP and TLS; only the second is timed.
        HttpRequest warm;
        warm.url = downloadUrl(options.serviceUrl, 0);
        warm.timeout = SpeedTestService::latencyWait;
        auto warming = client.send(warm);
        co_await std::move(warming);

        const std::int64_t started = clock.monotonicMicros();
        auto timed = client.send(warm);
        co_await std::move(timed);
        latency = int(elapsedMs(clock, started));
    } catch (...) {
        latency.reset();
    }
    client.close();
    co_return latency;
}

// Cuts a round's body off when the stopwatch reaches the cut-off, unless the round has ended.
QCoro::Task<void> cutOffAfter(Clock &clock, milliseconds delay, std::shared_ptr<CancelSource> round,
                              std::shared_ptr<bool> roundOver)
{
    co_await clock.sleep(delay);
    if (!*roundOver)
        round->cancel();
}

QCoro::Task<std::optional<double>> measureDownload(SpeedTestOptions options, Clock &clock)
{
    HttpClient client(clientOptions(options), clock);
    const std::int64_t started = clock.monotonicMicros();
    qint64 received = 0;
    qint64 lastChunkMs = 0;
    bool failed = false;
    std::vector<QCoro::Task<void>> cutOffs;

    while (!failed && elapsedMs(clock, started) <= SpeedTestService::downloadMs) {
        auto round = std::make_shared<CancelSource>();
        auto roundOver = std::make_shared<bool>(false);
        cutOffs.push_back(cutOffAfter(clock, milliseconds(SpeedTestService::cutOffMs - elapsedMs(clock, started)), round, roundOver));

        bool headIn = false;
        bool statusOk = false;
        bool lateChunk = false;
        HttpRequest request;
        request.url = downloadUrl(options.serviceUrl, SpeedTestService::roundBytes);
        request.headTimeout = SpeedTestService::headWait;
        request.cancel = round->token();
        request.onHead = [&headIn, &statusOk](const HttpHead &head) {
            headIn = true;
            statusOk = head.status == 200;
        };
        request.onChunk = [&](const QByteArray &chunk) {
            if (!statusOk)
                return false;
            received += chunk.size();
            lastChunkMs = elapsedMs(clock, started);
            lateChunk = lastChunkMs > SpeedTestService::downloadMs;
            return !lateChunk;
        };
        try {
            auto sending = client.send(std::move(request));
            co_await std::move(sending);
        } catch (...) {
            // An error while the body arrives only ends the round; one before it ends the test.
            if (!headIn)
                failed = true;
        }
        *roundOver = true;
        if (headIn && !statusOk)
            failed = true;
        if (lateChunk || round->isCancelled())
            break;
    }
    client.close();
    if (failed || lastChunkMs <= 0 || received <= 0)
        co_return std::nullopt;
    const double rate = double(received) * 8.0 / (double(lastChunkMs) / 1000.0) / 1'000'000.0;
    co_return rate;
}

} // namespace

qint64 SpeedResult::downKbps() const
{
    return std::llround(mbps * 1000.0);
}

SpeedTestService::SpeedTestService(SpeedTestOptions options) : m_options(std::move(options)) {}

double SpeedTestService::roundToOneDecimal(double value)
{
    return QString::number(value, 'f', 1).toDouble();
}

QCoro::Task<std::optional<SpeedResult>> SpeedTestService::measure() const
{
    const SpeedTestOptions options = m_options;
    Clock &clock = options.clock ? *options.clock : systemClock();
    auto latencyTest = measureLatency(options, clock);
    const std::optional<int> latency = co_await std::move(latencyTest);
    auto downloadTest = measureDownload(options, clock);
    const std::optional<double> rate = co_await std::move(downloadTest);
    if (!rate)
        co_return std::nullopt;
    co_return SpeedResult{roundToOneDecimal(*rate), latency};
}

} // namespace zv
