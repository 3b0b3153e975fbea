#include "player/pb_console.h"

#include <QCoroSignal>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zv {

namespace {

// Lines waiting for the writer; beyond this the console is busy.
constexpr std::size_t kConsoleQueueLines = 1024;

// Carries the writer thread's news to the console's own thread.
class PbConsoleRelay : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void progressed();
};

// What the two threads share; every field but the descriptors is guarded by `mutex`.
struct PbConsoleShared
{
    int fd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> queue;
    std::uint64_t queued = 0; // lines ever queued
    std::atomic<std::uint64_t> handed{0}; // lines ever handed to the file (or dropped on a break)
    std::atomic<bool> broken{false};
    std::atomic<bool> stopping{false};
};

enum class PbWriteOutcome { written, broken, abandoned };

// Writes all of `bytes`, waiting for the file while the console is not stopping. Pieces of at
// most PIPE_BUF, each once poll() says the file takes one: a pipe then never blocks the writer,
// so stopping can always interrupt it.
PbWriteOutcome pbWriteAll(PbConsoleShared &s, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        pollfd fds[2] = {{s.fd, POLLOUT, 0}, {s.wakeRead, POLLIN, 0}};
        const int ready = ::poll(fds, 2, s.stopping.load() ? 0 : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return PbWriteOutcome::broken;
        }
        if (fds[0].revents & POLLNVAL)
            return PbWriteOutcome::broken;
        if (fds[0].revents == 0) {
            if (s.stopping.load())
                return PbWriteOutcome::abandoned;
            continue;
        }
        const std::size_t piece = std::min<std::size_t>(std::size_t(bytes.size() - done), PIPE_BUF);
        const ssize_t n = ::write(s.fd, bytes.constData() + done, piece);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return PbWriteOutcome::broken; // EPIPE, EBADF, EIO, ENOSPC …
        }
        done += n;
    }
    return PbWriteOutcome::written;
}

void pbWriterLoop(PbConsoleShared &s, PbConsoleRelay *relay)
{
    for (;;) {
        std::deque<QByteArray> batch;
        {
            std::unique_lock lock(s.mutex);
            s.wake.wait(lock, [&s] { return s.stopping.load() || !s.queue.empty(); });
            if (s.queue.empty())
                return;
            batch.swap(s.queue);
        }
        // One write for the whole batch: a burst of lines costs few system calls.
        QByteArray bytes;
        for (const QByteArray &line : batch)
            bytes += line;
        const PbWriteOutcome outcome = pbWriteAll(s, bytes);
        if (outcome == PbWriteOutcome::abandoned)
            return;
        if (outcome == PbWriteOutcome::broken) {
            std::lock_guard lock(s.mutex);
            s.broken = true;
            s.queue.clear();
            s.handed = s.queued;
        } else {
            s.handed += batch.size();
        }
        QMetaObject::invokeMethod(relay, [relay] { Q_EMIT relay->progressed(); }, Qt::QueuedConnection);
        if (outcome == PbWriteOutcome::broken)
            return;
    }
}

class PbFdConsole final : public PbConsole
{
public:
    explicit PbFdConsole(int fd)
        : m_relay(new PbConsoleRelay)
    {
        m_shared.fd = fd;
        int wake[2] = {-1, -1};
        if (::pipe2(wake, O_CLOEXEC) == 0) {
            m_shared.wakeRead = wake[0];
            m_shared.wakeWrite = wake[1];
        }
        QObject::connect(m_relay, &PbConsoleRelay::progressed, m_relay, [this] { announceBreak(); });
        m_thread = std::thread([this] { pbWriterLoop(m_shared, m_relay); });
    }

    ~PbFdConsole() override
    {
        {
            std::lock_guard lock(m_shared.mutex);
            m_shared.stopping = true;
        }
        m_shared.wake.notify_all();
        if (m_shared.wakeWrite >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_shared.wakeWrite, &byte, 1);
        }
        m_thread.join();
        delete m_relay; // after the join: nothing posts to it any more
        if (m_shared.wakeRead >= 0)
            ::close(m_shared.wakeRead);
        if (m_shared.wakeWrite >= 0)
            ::close(m_shared.wakeWrite);
    }

    Write writeLine(const QString &line) override
    {
        if (m_shared.broken.load())
            return Write::broken;
        QByteArray bytes = line.toUtf8();
        bytes += '\n';
        bool wasEmpty = false;
        {
            std::lock_guard lock(m_shared.mutex);
            if (m_shared.broken.load())
                return Write::broken;
            if (m_shared.queue.size() >= kConsoleQueueLines)
                return Write::busy;
            wasEmpty = m_shared.queue.empty();
            m_shared.queue.push_back(std::move(bytes));
            ++m_shared.queued;
        }
        // The writer takes the whole queue at once, so it waits only on an empty one.
        if (wasEmpty)
            m_shared.wake.notify_one();
        return Write::ok;
    }

    QCoro::Task<void> flush() override
    {
        std::uint64_t target = 0;
        {
            std::lock_guard lock(m_shared.mutex);
            target = m_shared.queued;
        }
        QPointer<PbConsoleRelay> relay(m_relay);
        while (relay && !m_shared.broken.load() && m_shared.handed.load() < target)
            co_await qCoro(relay.data(), &PbConsoleRelay::progressed);
    }

    void onDone(std::function<void()> done) override
    {
        m_done.push_back(std::move(done));
        if (m_shared.broken.load())
            QMetaObject::invokeMethod(m_relay, [this] { announceBreak(); }, Qt::QueuedConnection);
    }

private:
    // On the console's thread: each callback once, after the writer found the file broken.
    void announceBreak()
    {
        if (!m_shared.broken.load())
            return;
        std::vector<std::function<void()>> due;
        due.swap(m_done);
        for (const std::function<void()> &done : due) {
            if (done)
                done();
        }
    }

    PbConsoleShared m_shared;
    PbConsoleRelay *m_relay;
    std::vector<std::function<void()>> m_done;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<PbConsole> makePbFdConsole(int fd)
{
    static std::once_flag ignoringSigpipe;
    std::call_once(ignoringSigpipe, [] {
        struct sigaction current = {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    });
    return std::make_unique<PbFdConsole>(fd);
}

PbConsole &pbStdoutConsole()
{
    static PbConsole *const console = makePbFdConsole(STDOUT_FILENO).release();
    return *console;
}

} // namespace zv

#include "pb_console.moc"
