// XMLTV import: serves FILE on loopback and imports it through EpgIngest (its worker, reader
// and batch writer) into a fresh database in a temporary folder, with the window taken from
// --now. Prints "name: value" lines.
//
//     xmltv_import FILE --now EPOCH_SECONDS

#include "support/run_task.h"
#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "data/sources/epg_ingest.h"
#include "data/sync_signal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

int usage()
{
    std::fprintf(stderr, "usage: xmltv_import FILE --now EPOCH_SECONDS\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || args.at(2) != QLatin1String("--now"))
        return usage();
    const QString path = args.at(1);
    bool ok = false;
    const qint64 now = args.at(3).toLongLong(&ok);
    if (!ok || !QFile::exists(path))
        return usage();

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

    QElapsedTimer timer;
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

    wait([](AppDatabase &d) -> QCoro::Task<bool> {
        co_await d.close();
        co_return true;
    }(db));
    QMetaObject::invokeMethod(server, [server] { server->close(); server->deleteLater(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
