/*
 * Finds a volume's free and total bytes, first by asking the system directly and, when that yields
 * nothing, by running df and parsing its table. PcDiskSpaceProbe::call() ties the two together:
 * cached answer, then direct reader, then fallback, with an exception from either reader treated
 * as no answer. Whatever comes out is cached per folder, so a failed measurement is also reused
 * until it expires.
 */
#include "features/recordings/pc/pc_disk.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"

#include <QCoroSignal>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <limits>
#include <memory>
#include <sys/statvfs.h>

namespace zv {

std::optional<PcDiskSpace> pcStatvfsDiskSpace(const QString &path)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    const auto blockSize = static_cast<qint64>(st.f_frsize != 0 ? st.f_frsize : st.f_bsize);
    const fsblkcnt_t blocks = st.f_blocks;
    // An all-ones count cast to qint64 would become -1 and yield a negative total.
    if (blockSize <= 0 || blocks == 0 || blocks == std::numeric_limits<fsblkcnt_t>::max())
        return std::nullopt;
    return PcDiskSpace{static_cast<qint64>(st.f_bavail) * blockSize, static_cast<qint64>(blocks) * blockSize};
}

std::optional<PcDiskSpace> parseDfK(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(u'\n')) {
        const QString plain = line.endsWith(u'\r') ? line.chopped(1) : line;
        if (!plain.trimmed().isEmpty())
            lines.append(plain);
    }
    if (lines.size() < 2)
        return std::nullopt;
    static const QRegularExpression row(QStringLiteral("(?:^|\\s)(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+\\d+%"));
    // Joining the rows lets one match even when df wrapped it after a long device name. "/dev/sda1
    // 1000 400 600 40% /" gives total 1000 and available 600, so 1,024,000 and 614,400 bytes.
    const QRegularExpressionMatch m = row.match(lines.mid(1).join(u' '));
    if (!m.hasMatch())
        return std::nullopt;
    bool totalOk = false;
    bool freeOk = false;
    const qint64 total = m.captured(1).toLongLong(&totalOk);
    const qint64 available = m.captured(3).toLongLong(&freeOk);
    // Keeps the multiplication by 1024 below from overflowing.
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max() / 1024;
    if (!totalOk || !freeOk || total <= 0 || total > kLargest || available > kLargest)
        return std::nullopt;
    return PcDiskSpace{available * 1024, total * 1024};
}

QCoro::Task<std::optional<PcDiskSpace>> pcDfDiskSpace(QString path, Clock &clock)
{
    // Shared with the wait below, which may outlive this call when the limit passes first.
    const auto df = std::make_shared<QProcess>();
    df->setProgram(QStringLiteral("/bin/df"));
    df->setArguments({QStringLiteral("-k"), path});
    df->start(QIODevice::ReadOnly);
    // The process arrives as a parameter, so the coroutine's frame holds its own share. The loop
    // is needed because stateChanged also fires on the way from Starting to Running.
    auto ended = [](std::shared_ptr<QProcess> p) -> QCoro::Task<void> {
        while (p->state() != QProcess::NotRunning)
            co_await qCoro(p.get(), &QProcess::stateChanged);
    };
    try {
        co_await withTimeout(ended(df), std::chrono::seconds(10), clock);
    } catch (const TimeoutError &) {
        df->kill();
        co_return std::nullopt;
    }
    // A process that never started still reports a normal exit with code 0, so its error is tested
    // separately.
    if (df->error() == QProcess::FailedToStart || df->exitStatus() != QProcess::NormalExit || df->exitCode() != 0)
        co_return std::nullopt;
    co_return parseDfK(QString::fromLocal8Bit(df->readAllStandardOutput()));
}

PcDiskSpaceProbe::PcDiskSpaceProbe(Clock &clock, DirectReader direct, FallbackReader fallback)
    : m_clock(clock)
    , m_direct(direct ? std::move(direct) : DirectReader(&pcStatvfsDiskSpace))
    , m_fallback(fallback ? std::move(fallback) : FallbackReader([&clock](QString path) { return pcDfDiskSpace(std::move(path), clock); }))
{
}

QCoro::Task<std::optional<PcDiskSpace>> PcDiskSpaceProbe::call(QString folder)
{
    // An entry 4,999,999 µs old is served; at 5,000,000 it is measured again.
    if (const auto it = m_cache.constFind(folder); it != m_cache.cend() && m_clock.monotonicMicros() - it->atMicros < kTtl.count())
        co_return it->value;
    std::optional<PcDiskSpace> value;
    try {
        value = m_direct(folder);
    } catch (...) {
        value.reset();
    }
    if (!value) {
        try {
            value = co_await m_fallback(folder);
        } catch (...) {
            value.reset();
        }
    }
    m_cache.insert(folder, Measured{m_clock.monotonicMicros(), value});
    co_return value;
}

PcSpaceReader PcDiskSpaceProbe::reader()
{
    return [this](QString folder) { return call(std::move(folder)); };
}

} // namespace zv
