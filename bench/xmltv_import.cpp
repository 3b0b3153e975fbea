// XMLTV import: serves FILE on loopback and imports it through EpgIngest (its worker, reader
// and batch writer) into a fresh database in a temporary folder, with the window taken from
// --now. Prints "name: value" lines: the import's own figures, then those of two passes over
// the same file without the database, which show where the import's time goes:
// read_seconds reads the bytes (inflated when the file is gzip) and decodes them to text,
// the floor any reader stands on; parse_seconds reads them through the guide reader alone.
//
//     xmltv_import FILE --now EPOCH_SECONDS [--reading-only]
//
// --reading-only skips the import and runs the two passes alone (for profiles of the reader).

#include "support/run_task.h"
#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "data/sources/epg_ingest.h"
#include "data/sources/gzip_inflater.h"
#include "data/sources/xmltv_parser.h"
#include "data/sync_signal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <optional>

using namespace zv;

namespace {

// Streams one file to every GET, reading it from disk as the socket drains, so the server
// adds nothing to the peak memory that grows with the file.
class FileServer : public QTcpServer
{
public:
    explicit FileServer(QString path) : m_path(std::move(path)) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        auto *file = new QFile(m_path, socket);
        auto head = std::make_shared<QByteArray>();
        const auto pump = [socket, file] {
            while (socket->bytesToWrite() < 1024 * 1024 && !file->atEnd())
                socket->write(file->read(256 * 1024));
            if (file->atEnd() && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::readyRead, socket, [socket, file, head, pump] {
            if (file->isOpen())
                return;
            *head += socket->readAll();
            if (!head->contains("\r\n\r\n"))
                return;
            if (!file->open(QIODevice::ReadOnly)) {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: "
                          + QByteArray::number(file->size()) + "\r\nConnection: close\r\n\r\n");
            pump();
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    QString m_path;
};

// Benchmarks drive their tasks with the tests' own runner, with room for large inputs.
template<typename T>
T wait(QCoro::Task<T> task)
{
    return zv::test::runTask(std::move(task), std::chrono::minutes(30));
}

// Reads FILE in the import's piece size, inflating a gzip file, and hands each piece on, up
// to the import's byte cap (a decompression bomb stops there as the import does).
template<typename Take>
void readPieces(const QString &path, Take take)
{
    const qint64 cap = EpgIngestLimits{}.byteCap;
    qint64 taken = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::optional<GzipInflater> gzip;
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    bool first = true;
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got <= 0)
            break;
        const QByteArrayView piece(chunk.constData(), got);
        if (first && got >= 2 && static_cast<unsigned char>(piece[0]) == 0x1F
            && static_cast<unsigned char>(piece[1]) == 0x8B)
            gzip.emplace();
        first = false;
        if (gzip)
            gzip->push(piece, [&](QByteArrayView plain) {
                taken += plain.size();
                take(plain);
                return taken <= cap;
            });
        else
            take(piece), taken += piece.size();
        if (taken > cap)
            break;
    }
}

// Prints read_seconds and parse_seconds (see the top of the file).
int readingPasses(const QString &path, qint64 now, QElapsedTimer &timer)
{
    // The floor: the bytes read, inflated and decoded to text, nothing more.
    timer.start();
    qint64 bytes = 0;
    qint64 characters = 0;
    QStringDecoder decoder(QStringDecoder::Utf8);
    readPieces(path, [&](QByteArrayView piece) {
        bytes += piece.size();
        characters += QString(decoder.decode(piece)).size();
    });
    const double readSeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("read_seconds: %.2f\n", readSeconds);
    std::printf("read_mb: %.1f\n", double(bytes) / 1'048'576.0);

    // The guide reader alone, with the import's window.
    timer.restart();
    const qint64 nowSeconds = now;
    XmltvParser parser(nowSeconds - EpgIngest::windowBackSeconds, nowSeconds + EpgIngest::windowAheadSeconds);
    qint64 parsed = 0;
    const XmltvParser::RowSink sink = [&parsed](EpgRow &&) {
        ++parsed;
        return true;
    };
    QString parseFailure;
    try {
        readPieces(path, [&](QByteArrayView piece) { parser.feed(piece, sink); });
        parser.finish(sink);
    } catch (const std::exception &e) {
        parseFailure = QString::fromUtf8(e.what());
    }
    const double parseSeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("parse_seconds: %.2f\n", parseSeconds);
    std::printf("parse_rows: %lld\n", static_cast<long long>(parsed));
    if (!parseFailure.isEmpty())
        std::printf("parse_error: %s\n", qPrintable(parseFailure));
    if (characters < 0)
        std::printf("\n"); // keeps the decoding from being optimised away
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: xmltv_import FILE --now EPOCH_SECONDS [--reading-only]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool readingOnly = args.size() == 5 && args.at(4) == QLatin1String("--reading-only");
    if ((args.size() != 4 && !readingOnly) || args.at(2) != QLatin1String("--now"))
        return usage();
    const QString path = args.at(1);
    bool ok = false;
    const qint64 now = args.at(3).toLongLong(&ok);
    if (!ok || !QFile::exists(path))
        return usage();

    QElapsedTimer timer;
    if (readingOnly)
        return readingPasses(path, now, timer);

    QThread serverThread;
    auto *server = new FileServer(path);
    server->moveToThread(&serverThread);
    serverThread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(server, [server, &port] {
        server->listen(QHostAddress::LocalHost);
        port = server->serverPort();
    }, Qt::BlockingQueuedConnection);

    QTemporaryDir dir;
    FakeClock clock(now * 1000);
    SyncSignal sync;
    AppDatabaseOptions dbOptions;
    dbOptions.directory = dir.path();
    dbOptions.syncSignal = &sync;
    AppDatabase db(dbOptions);

    EpgSourcesCompanion source;
    source.id = QStringLiteral("bench");
    source.playlistId = QStringLiteral("bench");
    source.url = QStringLiteral("http://127.0.0.1:%1/guide").arg(port);
    source.label = QStringLiteral("bench");
    wait(db.upsertEpgSource(source));

    EpgIngestOptions options;
    options.clock = &clock;
    EpgIngest ingest(db, options);

    timer.start();
    const int programmes = wait(ingest.refresh(QStringLiteral("bench"), EpgIngest::Force::yes));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    const qint64 rows = wait(db.call<qint64>([](SqlConnection &c) {
        return c.queryOne(QStringLiteral("SELECT count(*) FROM epg_entries"))->values().at(0).toLongLong();
    }));
    const QList<EpgSource> sources = wait(db.epgSourcesFor(QStringLiteral("bench")));
    if (!sources.isEmpty() && sources.first().lastError)
        std::fprintf(stderr, "error: %s\n", qPrintable(*sources.first().lastError));

    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    std::printf("programmes: %d\n", programmes);
    std::printf("rows: %lld\n", static_cast<long long>(rows));
    std::printf("seconds: %.2f\n", seconds);
    std::printf("peak_rss_mb: %.1f\n", double(usage.ru_maxrss) / 1024.0);

    readingPasses(path, now, timer);

    wait([](AppDatabase &d) -> QCoro::Task<bool> {
        co_await d.close();
        co_return true;
    }(db));
    QMetaObject::invokeMethod(server, [server] { server->close(); server->deleteLater(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
