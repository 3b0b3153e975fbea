// The cast relay ingesting a 20 Mbit/s channel at loopback speed: 20 s of ffmpeg-made MPEG-TS
// padded to 20 Mbit/s, sent eleven times over with its clock carried on, so 220 s of stream
// that cuts into 2 s segments and fills the window of 100. The source is a thread with a plain
// socket on a core of its own; the relay (its event loop and everything it starts) shares one
// core. Prints ingest_mbit_s (what the source got rid of, over the time it took), peak_rss_mb
// once 100 segments are kept (the source's copy of the 20 s included) and media_playlist_us (the
// median time for a receiver on loopback to fetch /media.m3u8 over those 100 segments).

#include "bench_loop.h"
#include "bench_stats.h"
#include "core/async/clock.h"
#include "data/sources/cast_relay.h"
#include "support/process_memory.h"
#include "support/run_task.h"
#include "support/test_media.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr int kBitsPerSecond = 20'000'000;
constexpr int kFileSeconds = 20;
constexpr int kCopies = 11;
constexpr std::int64_t kPcrWrap = std::int64_t(1) << 33;

// The same channel again, its PCRs moved on by `seconds`, so one copy follows the other on one clock.
QByteArray shiftedCopy(const QByteArray &ts, double seconds)
{
    QByteArray out = ts;
    const std::int64_t by = std::llround(seconds * 90'000);
    for (qsizetype at = 0; at + 188 <= out.size(); at += 188) {
        auto *p = reinterpret_cast<unsigned char *>(out.data() + at);
        const bool adaptation = (p[3] & 0x20) != 0;
        if (p[0] != 0x47 || !adaptation || p[4] < 7 || (p[5] & 0x10) == 0)
            continue;
        std::int64_t base = (std::int64_t(p[6]) << 25) | (std::int64_t(p[7]) << 17) | (std::int64_t(p[8]) << 9)
            | (std::int64_t(p[9]) << 1) | (p[10] >> 7);
        base = (base + by) % kPcrWrap;
        p[6] = static_cast<unsigned char>(base >> 25);
        p[7] = static_cast<unsigned char>(base >> 17);
        p[8] = static_cast<unsigned char>(base >> 9);
        p[9] = static_cast<unsigned char>(base >> 1);
        p[10] = static_cast<unsigned char>(((base & 1) << 7) | (p[10] & 0x7f));
    }
    return out;
}

void pinTo(pthread_t thread, int core)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    pthread_setaffinity_np(thread, sizeof set, &set);
}

bool sendAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

void readHead(int fd)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, std::size_t(n));
    }
}

struct Source
{
    int listener = -1;
    quint16 port = 0;
    std::atomic<qint64> sent{0};
    std::atomic<qint64> firstByteNs{0};
    std::atomic<qint64> doneNs{0};
    std::atomic<bool> quit{false};
};

qint64 nowNs()
{
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// The first connection gets the copies back to back, the ones after a 404 (the relay's
// reconnects once the channel is over).
void serve(Source &source, const QByteArray &ts)
{
    bool first = true;
    while (!source.quit) {
        const int fd = ::accept(source.listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        readHead(fd);
        if (!first) {
            static const char gone[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            sendAll(fd, gone, sizeof gone - 1);
            ::close(fd);
            continue;
        }
        first = false;
        static const char head[] = "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n";
        sendAll(fd, head, sizeof head - 1);
        source.firstByteNs = nowNs();
        for (int copy = 0; copy < kCopies && !source.quit; ++copy) {
            const QByteArray bytes = shiftedCopy(ts, copy * double(kFileSeconds));
            if (!sendAll(fd, bytes.constData(), std::size_t(bytes.size())))
                break;
            source.sent += bytes.size();
        }
        source.doneNs = nowNs();
        ::close(fd);
    }
}

// Blocking GETs of `path` on the relay, each timed from connecting to the last byte.
std::vector<double> fetchTimes(quint16 port, const char *path, int count)
{
    std::vector<double> micros;
    const std::string request = std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int i = 0; i < count; ++i) {
        const auto start = steady_clock::now();
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            break;
        }
        sendAll(fd, request.data(), request.size());
        char buffer[65536];
        while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(fd);
        micros.push_back(duration<double, std::micro>(steady_clock::now() - start).count());
    }
    return micros;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zv.*.info=false\nzv.*.debug=false"));

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &allowed))
            cores.push_back(c);
    }
    if (cores.size() < 2) {
        std::fprintf(stderr, "needs two cores to run on\n");
        return 1;
    }

    const test::TestMedia::ConstantRateTs made = test::TestMedia::constantRateTs(kBitsPerSecond, kFileSeconds);
    QFile file(made.file);
    if (!made.ok() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "could not make the channel with ffmpeg\n");
        return 1;
    }
    const QByteArray ts = file.readAll();

    Source source;
    source.listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(source.listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(source.listener, 8) != 0
        || ::getsockname(source.listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::fprintf(stderr, "could not listen\n");
        return 1;
    }
    source.port = ntohs(address.sin_port);
    std::thread server([&] { serve(source, ts); });
    pinTo(server.native_handle(), cores[1]);
    // Threads Qt starts from here on (the network access thread among them) inherit the core.
    pinTo(pthread_self(), cores[0]);

    const std::unique_ptr<CastRelay> relay = makeCastRelay(systemClock());
    const QString sourceUrl = QStringLiteral("http://127.0.0.1:%1/channel.ts").arg(source.port);
    const std::optional<QString> url = test::runTask(relay->start(sourceUrl, QHostAddress(QHostAddress::LocalHost)), 60s);
    if (!url) {
        std::fprintf(stderr, "the relay did not start\n");
        return 1;
    }
    const bool filled = bench::runLoopUntil([&] { return source.doneNs > 0 && relay->segmentCount() >= 100; }, 600s);
    const double seconds = double(source.doneNs - source.firstByteNs) / 1e9;
    std::printf("ingest_mbit_s: %.0f\n", double(source.sent) * 8 / 1e6 / seconds);
    std::printf("kept_segments: %d\n", relay->segmentCount());
    std::printf("peak_rss_mb: %.0f\n", bench::megabytes(test::peakResidentBytes()));
    if (!filled) {
        std::fprintf(stderr, "the window did not fill\n");
        return 1;
    }

    const quint16 relayPort = QUrl(*url).port();
    std::vector<double> times;
    std::atomic<bool> fetched{false};
    std::thread client([&] {
        times = fetchTimes(relayPort, "/media.m3u8", 300);
        fetched = true;
    });
    pinTo(client.native_handle(), cores[1]);
    bench::runLoopUntil([&] { return fetched.load(); }, 120s, 1);
    client.join();
    std::printf("media_playlist_us: %.0f\n", bench::medianOf(times));

    test::runTask(relay->stop());
    source.quit = true;
    ::shutdown(source.listener, SHUT_RDWR);
    ::close(source.listener);
    server.join();
    return 0;
}
