#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace zv {

class Clock;

// Free space of a folder's volume in bytes: `free` what an ordinary user may still write (the
// blocks kept for the super-user left out), `total` the volume's size.
struct PcDiskSpace
{
    qint64 free = 0;
    qint64 total = 0;
    bool operator==(const PcDiskSpace &) const = default;
};

// How a capture asks for free space: a folder in, the space or none ("unknown") out. Unknown
// counts as enough everywhere in the recorder.
using PcSpaceReader = std::function<QCoro::Task<std::optional<PcDiskSpace>>(QString folder)>;

// statvfs() of the path: f_bavail and f_blocks times f_frsize (f_bsize when that is 0); none
// when the call fails or the block counts are 0 or all ones. Synchronous and short.
std::optional<PcDiskSpace> pcStatvfsDiskSpace(const QString &path);

// What "/bin/df -k" prints: the first line after the header with three numbers and a
// percentage (1 KiB blocks: total, used, available); none without one or with a total of 0.
std::optional<PcDiskSpace> parseDfK(const QString &output);

// Runs "/bin/df -k <path>" (no shell; the path is one argument) and reads its answer; none on
// a failure to start, a non-zero exit or no answer within 10 s on `clock`.
QCoro::Task<std::optional<PcDiskSpace>> pcDfDiskSpace(QString path, Clock &clock);

// The free-space probe the recorder owns and hands to its captures (see reader()). An answer,
// unknown included, is kept per folder for 5 s, so each running capture's checks cost one
// system call per folder per 5 s; df runs only when statvfs gives none. UI thread only.
class PcDiskSpaceProbe
{
public:
    using DirectReader = std::function<std::optional<PcDiskSpace>(const QString &path)>;
    using FallbackReader = std::function<QCoro::Task<std::optional<PcDiskSpace>>(QString path)>;

    static constexpr std::chrono::microseconds kTtl{5'000'000};

    // The readers default to statvfs and df; tests hand in their own.
    explicit PcDiskSpaceProbe(Clock &clock, DirectReader direct = {}, FallbackReader fallback = {});

    QCoro::Task<std::optional<PcDiskSpace>> call(QString folder);
    // This probe as a capture's reader; the probe must outlive it.
    PcSpaceReader reader();

private:
    struct Measured
    {
        std::int64_t atMicros = 0; // on the clock's monotonic time
        std::optional<PcDiskSpace> value;
    };

    Clock &m_clock;
    DirectReader m_direct;
    FallbackReader m_fallback;
    QHash<QString, Measured> m_cache;
};

} // namespace zv
