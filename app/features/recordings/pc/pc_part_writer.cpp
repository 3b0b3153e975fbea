#include "features/recordings/pc/pc_part_writer.h"

#include "core/async/clock.h"
#include "features/recordings/pc/pc_log.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace zv {

namespace {

PcFileError systemError(const QString &what, const QString &path, int code)
{
    return PcFileError(QString::fromLocal8Bit(std::strerror(code)) + QStringLiteral(" (") + what + QStringLiteral(" ")
                           + QFileInfo(path).fileName() + QStringLiteral(")"),
                       code);
}

// Syncs and closes descriptors handed to it, in the order given, on one thread of its own: on a
// busy disk one fdatasync takes tens of milliseconds, and on the UI thread four captures' syncs
// would hold up every frame and timer. Lives for the process; what is queued at exit is in the
// page cache already.
class SyncThread
{
public:
    static SyncThread &instance()
    {
        static SyncThread *thread = new SyncThread;
        return *thread;
    }

    // Takes the descriptor over: it is synced, then closed.
    void syncAndClose(int fd)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(fd);
        }
        m_wake.notify_one();
    }

private:
    SyncThread()
    {
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        for (;;) {
            int fd = -1;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_queue.empty(); });
                fd = m_queue.front();
                m_queue.pop_front();
            }
            ::fdatasync(fd);
            ::close(fd);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<int> m_queue;
};

void syncLater(int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0)
        SyncThread::instance().syncAndClose(copy);
}

} // namespace

PcPartWriter::PcPartWriter(PathOf pathOf, qint64 limit, std::chrono::milliseconds flushEvery, Clock &clock)
    : m_pathOf(std::move(pathOf))
    , m_limit(limit)
    , m_flushEvery(flushEvery)
    , m_clock(clock)
    , m_lastFlushMicros(clock.monotonicMicros())
{
}

PcPartWriter::~PcPartWriter()
{
    close();
}

bool PcPartWriter::resumeFromDisk()
{
    const QFileInfo first(m_pathOf(0));
    if (!first.exists()) {
        m_part = 0;
        m_inPart = 0;
        return false;
    }
    int last = 0;
    qint64 length = first.size();
    for (int index = 1; index < kMaxParts; ++index) {
        const QFileInfo next(m_pathOf(index));
        if (!next.exists())
            break;
        last = index;
        length = next.size();
    }
    if (length < 0) {
        m_part = 0;
        m_inPart = 0;
        return false;
    }
    m_part = last;
    m_inPart = length;
    if (m_inPart >= m_limit) {
        ++m_part;
        m_inPart = 0;
    }
    return m_inPart > 0 || m_part > 0;
}

void PcPartWriter::open()
{
    const QString path = m_pathOf(m_part);
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw systemError(QStringLiteral("opening"), path, errno);
    m_fd = fd;
    m_lastFlushMicros = m_clock.monotonicMicros();
}

void PcPartWriter::write(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    if (m_fd < 0)
        open();
    const char *data = chunk.constData();
    qint64 left = chunk.size();
    while (left > 0) {
        const ssize_t done = ::write(m_fd, data, static_cast<size_t>(left));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            throw systemError(QStringLiteral("writing"), m_pathOf(m_part), code);
        }
        data += done;
        left -= done;
        m_inPart += done;
    }
    if (m_inPart < m_limit) {
        const std::int64_t now = m_clock.monotonicMicros();
        if (now - m_lastFlushMicros >= std::chrono::microseconds(m_flushEvery).count()) {
            syncLater(m_fd);
            m_lastFlushMicros = now;
        }
        return;
    }
    close();
    ++m_part;
    m_inPart = 0;
}

void PcPartWriter::close()
{
    const int fd = m_fd;
    m_fd = -1;
    if (fd < 0)
        return;
    SyncThread::instance().syncAndClose(fd);
}

} // namespace zv
