#pragma once

#include <QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <optional>

namespace zv {

class Clock;

// One measurement of this machine's connection.
struct SpeedResult
{
    double mbps = 0;             // megabits per second
    std::optional<int> latencyMs; // none when the latency could not be measured

    // The rate in kilobits per second, to the nearest whole number.
    qint64 downKbps() const;

    bool operator==(const SpeedResult &) const = default;
};

struct SpeedTestOptions
{
    // The speed-test service: it serves the number of bytes asked for at "/__down?bytes=N".
    QUrl serviceUrl = QUrl(QStringLiteral("https://speed.cloudflare.com"));
    // Stopwatch and time-outs. Null: systemClock().
    Clock *clock = nullptr;
    // Trusted for https on top of the system's certificates (tests add their own CA).
    QList<QSslCertificate> extraCaCertificates;
};

// Measures the round trip of one small request and the download rate over about six
// seconds. Holds no state: each measurement makes and closes its own HTTP clients, so two
// may run at once. Never fails: a failed latency test leaves the latency out, a failed
// download gives no result.
//
// Threads: UI thread only.
class SpeedTestService
{
public:
    static constexpr std::chrono::seconds latencyWait{8};
    static constexpr std::chrono::seconds headWait{10};
    static constexpr qint64 roundBytes = 25'000'000;
    // Chunks are counted while the stopwatch shows at most this…
    static constexpr qint64 downloadMs = 5'999;
    // …and the body is cut off when it reaches this.
    static constexpr qint64 cutOffMs = 6'250;

    explicit SpeedTestService(SpeedTestOptions options = {});

    QCoro::Task<std::optional<SpeedResult>> measure() const;

    // Rounded to one decimal the way the result reports it: 47.26 becomes 47.3.
    static double roundToOneDecimal(double value);

private:
    SpeedTestOptions m_options;
};

} // namespace zv
