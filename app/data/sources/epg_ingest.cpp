/*
 * Imports the XMLTV guides of a playlist into the database, one source after another. For each
 * source, importOne settles the URL and drain starts a worker thread, which downloads, unpacks and
 * parses the guide through GuideReader. Rows travel in batches over a ReplyChannel to drain on the
 * UI thread, which writes each batch before it takes the next; the bounded queue thereby slows the
 * download to the speed of the database. The worker must have finished before its inbox is
 * destroyed. The result or error is then saved on the source, and refresh lets one run go at a
 * time.
 */
#include "data/sources/epg_ingest.h"

#include "core/async/cancel_token.h"
#include "core/async/clock.h"
#include "core/async/kept_at_exit.h"
#include "core/http/http_client.h"
#include "core/http/http_error.h"
#include "data/database/app_database.h"
#include "data/database/database_error.h"
#include "data/sources/gzip_inflater.h"
#include "data/sources/xmltv_parser.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cmath>
#include <coroutine>
#include <deque>

Q_LOGGING_CATEGORY(zvEpg, "zv.provider.epg")

namespace zv {

namespace {

using namespace std::chrono;

// Stored as the source's error when a guide was read to its end without giving a row; the import
// itself does not fail.
const QString kNoProgrammes = QStringLiteral("No programmes found in this guide");
const QString kStalled = QStringLiteral("Guide stopped sending — try again");

// A failure the import raises itself; its message is the text recorded on the source.
class IngestFailure : public std::runtime_error
{
public:
    // Both conversions use UTF-8, so characters outside ASCII survive the trip through what().
    explicit IngestFailure(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

QString programmeCapText(int cap)
{
    return QStringLiteral("Too big for a TV (over %1 programmes). Use a single-country guide, not an all-countries one.")
        .arg(cap);
}

qint64 nowSeconds(const Clock &clock)
{
    // Rounds down for times before 1970 too: -1500 ms gives -1 with a remainder of -500, hence -2,
    // where plain division would give -1.
    const qint64 ms = clock.nowMs();
    return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

// --- The worker's reply channel ------------------------------------------------------------

struct WorkerMessage
{
    // A worker sends any number of Batch messages and then at most one End or Failure; a stopped
    // worker sends neither. Only Batch fills rows and only Failure fills the text.
    enum class Kind { Batch, End, Failure };
    Kind kind = Kind::End;
    QList<EpgRow> rows;
    QString failure;
};

// Lives on the UI thread; the worker pokes it to wake the writer waiting for a message.
class WorkerInbox final : public QObject
{
public:
    void wake()
    {
        // The handle is cleared before the resume, because the resumed writer may at once wait
        // again and set a new one. A wake without a waiter does nothing, so surplus wakes are
        // ignored.
        if (auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }
    void workerFinished()
    {
        // Set before the wake, so that the resumed writer already sees it.
        m_workerDone = true;
        wake();
    }
    bool workerDone() const { return m_workerDone; }
    void setWaiter(std::coroutine_handle<> waiter) { m_waiter = waiter; }

private:
    std::coroutine_handle<> m_waiter;
    bool m_workerDone = false;
};

// From the worker to the writer. Batches beyond `capacity` make the worker wait (and so stop
// reading the socket) until the writer has taken one; closing drops what is queued and
// releases a waiting worker.
class ReplyChannel
{
public:
    // A capacity of 0 would make the first batch wait for ever, since an empty queue would already
    // count as full.
    ReplyChannel(WorkerInbox *inbox, int capacity) : m_inbox(inbox), m_capacity(std::max(1, capacity)) {}

    // Worker side. False once the writer closed the channel.
    bool push(WorkerMessage message)
    {
        QMutexLocker lock(&m_mutex);
        // Only batches wait for room. With a capacity of 2 a third batch waits, while End or
        // Failure joins the full queue at once, so the worker can finish. The condition is tested
        // again after each wake, as the wake may come from close.
        while (!m_closed && message.kind == WorkerMessage::Kind::Batch && qsizetype(m_queue.size()) >= m_capacity)
            m_roomLeft.wait(&m_mutex);
        if (m_closed)
            return false;
        m_queue.push_back(std::move(message));
        // Queued, so the writer resumes on the inbox's thread and not on the worker's. It is
        // posted under the lock, so no wake is posted once close has returned.
        QMetaObject::invokeMethod(m_inbox, &WorkerInbox::wake, Qt::QueuedConnection);
        return true;
    }

    // Writer side.
    std::optional<WorkerMessage> take()
    {
        // Never waits for a message; an empty queue gives nullopt. Taking one wakes a worker that
        // is held up in push.
        QMutexLocker lock(&m_mutex);
        if (m_queue.empty())
            return std::nullopt;
        WorkerMessage message = std::move(m_queue.front());
        m_queue.pop_front();
        m_roomLeft.wakeAll();
        return message;
    }
    bool hasMessage()
    {
        QMutexLocker lock(&m_mutex);
        return !m_queue.empty();
    }
    void close()
    {
        QMutexLocker lock(&m_mutex);
        // Closing is final. The flag is set before the wake, so a worker waiting in push sees it
        // and returns false.
        m_closed = true;
        m_queue.clear();
        m_roomLeft.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_roomLeft;
    std::deque<WorkerMessage> m_queue;
    // Not owned; drain keeps the inbox alive until the worker thread has ended.
    WorkerInbox *m_inbox;
    const qsizetype m_capacity;
    bool m_closed = false;
};

// Completes when the worker has sent a message or has finished.
struct NextArrival
{
    ReplyChannel &channel;
    WorkerInbox &inbox;
    // A message pushed between this test and setWaiter is not lost: its wake is queued to the UI
    // thread, which can run it only after the writer has suspended.
    bool await_ready() { return inbox.workerDone() || channel.hasMessage(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        inbox.setWaiter(waiter);
        keptAtExit(waiter.address());
    }
    void await_resume() {}
};

// The start message of a worker.
struct WorkerStart
{
    std::shared_ptr<ReplyChannel> reply;
    QString url;
    // The window is in seconds since 1970, like the clock value drain's caller builds it from.
    qint64 windowStart = 0;
    qint64 windowEnd = 0;
    int batchSize = 2000;
    qint64 byteCap = 0;
    int programmeCap = 0;
    milliseconds headTimeout{0};
    milliseconds stallTimeout{0};
    QList<QSslCertificate> extraCaCertificates;
};

// --- Worker side ---------------------------------------------------------------------------

// Takes the body of one guide as it arrives: undoes a gzip content encoding, sniffs a gzip
// file, reads the XML and sends the rows on in batches. Failures are thrown as IngestFailure
// (or XmltvError) and end the request.
class GuideReader
{
public:
    // Keeps references to the start message and the stop flag, which must outlive it. The sink
    // captures this, so the reader must stay where it was built.
    GuideReader(const WorkerStart &start, const std::atomic<bool> &stop)
        : m_start(start)
        , m_stop(stop)
        , m_parser(start.windowStart, start.windowEnd)
        , m_sink([this](EpgRow &&row) { return takeRow(std::move(row)); })
    {
        m_batch.reserve(start.batchSize);
    }

    // False when the head says the body is not to be read.
    bool acceptHead(const HttpHead &head)
    {
        if (head.status < 200 || head.status > 299) {
            // Refusals are stored and not thrown: streamEntry cancels the request on false and
            // later sends this text.
            m_refusal = QStringLiteral("Server said %1").arg(head.status);
            return false;
        }
        bool known = false;
        const qint64 length = head.headers.value("Content-Length").trimmed().toLongLong(&known);
        // A missing or unreadable length leaves known false, and the byte counts taken during the
        // download decide alone. A length equal to the cap passes.
        if (known && length > m_start.byteCap) {
            m_refusal = EpgIngest::tooBigText(length);
            return false;
        }
        const QByteArray encoding = head.headers.value("Content-Encoding").trimmed().toLower();
        // This inflater undoes the transfer's own encoding. A guide that is itself a gzip file
        // gets a second one in takeContent, and both can be at work on the same body.
        if (encoding == "gzip" || encoding == "x-gzip") {
            m_transport.emplace();
        } else if (!encoding.isEmpty() && encoding != "identity") {
            // The name comes from the server, so only its first 40 bytes go into the text.
            m_refusal = QStringLiteral("Unsupported content encoding: %1").arg(QString::fromLatin1(encoding.left(40)));
            return false;
        }
        m_headSeen = true;
        return true;
    }

    // The body's next chunk as it came off the wire. False ends the request.
    bool take(const QByteArray &chunk)
    {
        if (m_refusal || m_stop.load())
            return false;
        m_wire += chunk.size();
        if (m_wire > m_start.byteCap)
            throw IngestFailure(EpgIngest::tooBigText(m_wire));
        if (m_transport)
            return m_transport->push(chunk, [this](QByteArrayView piece) { return takeContent(piece); });
        return takeContent(chunk);
    }

    // The whole body has arrived.
    void finishBody()
    {
        // An empty body declared as gzip has no stream to end, so this step is skipped for it.
        if (m_transport && m_wire > 0)
            m_transport->finish();
        // An empty body counts as a complete guide with no rows and not as a failure.
        if (!m_sawContent) {
            m_completed = true;
            return;
        }
        if (m_file)
            m_file->finish();
        // The parser ends last, after both inflaters, and may still pass rows to the sink. If it
        // returns false, m_completed stays unset and neither the last batch nor End is sent.
        if (m_parser.finish(m_sink))
            m_completed = true;
    }

    // Sends the rows of the last, partial batch.
    bool flush()
    {
        // Nothing left over is a success, so that End still follows; false means the writer has
        // closed the channel.
        if (m_batch.isEmpty())
            return true;
        return m_start.reply->push({WorkerMessage::Kind::Batch, std::exchange(m_batch, {}), {}});
    }

    bool headSeen() const { return m_headSeen; }
    bool completed() const { return m_completed; }
    const std::optional<QString> &refusal() const { return m_refusal; }

private:
    bool takeContent(QByteArrayView piece)
    {
        if (piece.isEmpty())
            return true;
        // Decided once, on the first piece that holds data. The casts matter: where char is
        // signed, 0x8B would compare as a negative number and never match.
        if (!m_sawContent) {
            m_sawContent = true;
            // A one-byte first chunk cannot show the gzip magic, so it is read as text.
            if (piece.size() >= 2 && static_cast<unsigned char>(piece[0]) == 0x1F
                && static_cast<unsigned char>(piece[1]) == 0x8B)
                m_file.emplace();
        }
        m_received += piece.size();
        if (m_received > m_start.byteCap)
            throw IngestFailure(EpgIngest::tooBigText(m_received));
        if (!m_file)
            return m_parser.feed(piece, m_sink);
        return m_file->push(piece, [this](QByteArrayView inflated) {
            // Counted for each inflated piece before it is parsed, so a small file that unpacks to
            // a huge one stops at the cap.
            m_inflated += inflated.size();
            if (m_inflated > m_start.byteCap)
                throw IngestFailure(EpgIngest::tooBigText(m_inflated));
            return m_parser.feed(inflated, m_sink);
        });
    }

    bool takeRow(EpgRow &&row)
    {
        // Counted before it joins a batch, so no row past the cap is ever sent.
        if (++m_count > m_start.programmeCap)
            throw IngestFailure(programmeCapText(m_start.programmeCap));
        m_batch.append(std::move(row));
        if (m_batch.size() < m_start.batchSize)
            return true;
        QList<EpgRow> full = std::exchange(m_batch, {});
        m_batch.reserve(m_start.batchSize);
        // The push may block this thread until the writer takes a batch. With a batch size of
        // 2000, 4500 rows go out as two batches here and 500 rows through flush.
        return m_start.reply->push({WorkerMessage::Kind::Batch, std::move(full), {}}) && !m_stop.load();
    }

    const WorkerStart &m_start;
    const std::atomic<bool> &m_stop;
    XmltvParser m_parser;
    XmltvParser::RowSink m_sink;
    std::optional<GzipInflater> m_transport;
    std::optional<GzipInflater> m_file;
    std::optional<QString> m_refusal;
    QList<EpgRow> m_batch;
    // Three counts against the same cap: bytes off the wire, bytes after the content encoding is
    // undone, and bytes inflated from a gzip file.
    qint64 m_wire = 0;
    qint64 m_received = 0;
    qint64 m_inflated = 0;
    qint64 m_count = 0;
    bool m_headSeen = false;
    bool m_sawContent = false;
    bool m_completed = false;
};

QString describeWorkerFailure(std::exception_ptr error, bool headSeen)
{
    // Rethrown so that the type picks the text. IngestFailure must be caught before
    // std::exception, its base, which would otherwise take it.
    try {
        std::rethrow_exception(error);
    } catch (const IngestFailure &e) {
        return e.message();
    } catch (const XmltvError &e) {
        return e.message();

    } catch (const HttpError &e) {
        // Only the gap limit times out once the head is in.
        if (headSeen && e.kind() == HttpErrorKind::RequestTimeout)
            return kStalled;
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error while reading the guide");
    }
}

// Downloads and reads one guide, on the worker's thread; everything goes to the reply channel.
QCoro::Task<void> streamEntry(const WorkerStart &start, CancelSource &cancel, const std::atomic<bool> &stop)
{
    GuideReader guide(start, stop);
    std::exception_ptr failure;
    {
        HttpClientOptions options;
        // Content encodings are undone here, so that both byte caps see what they should and
        // a well-compressed guide is not taken for a decompression bomb.
        options.decompress = false;
        options.extraCaCertificates = start.extraCaCertificates;
        // The client's callbacks refer to guide and cancel, so it lives in this inner scope and is
        // closed and gone before the result is sent.
        HttpClient client(options);

        HttpRequest request;
        request.url = QUrl(start.url);
        // Set by hand to match decompress being off; acceptHead sets up the inflater when the
        // server does use gzip.
        request.headers.set("Accept-Encoding", "gzip");
        request.headTimeout = start.headTimeout;
        request.idleTimeout = start.stallTimeout;
        request.cancel = cancel.token();
        request.onHead = [&guide, &cancel](const HttpHead &head) {
            if (!guide.acceptHead(head))
                cancel.cancel();
        };
        request.onChunk = [&guide](const QByteArray &chunk) { return guide.take(chunk); };
        try {
            auto sending = client.send(std::move(request));
            // A response marked stoppedEarly has not delivered its whole body, so finishBody is
            // skipped and completed() stays false.
            const HttpResponse response = co_await std::move(sending);
            if (!response.stoppedEarly)
                guide.finishBody();
        } catch (const CancelledError &) {
            // Our own refusal of the head, or the writer stopping us: both handled below.
        } catch (...) {
            failure = std::current_exception();
        }
        client.close();
    }

    if (stop.load())
        co_return;
    ReplyChannel &reply = *start.reply;
    // The refusal comes first: refusing cancels the request, and the CancelledError that follows
    // says nothing about the reason. After a failure the partial batch is dropped, but batches
    // sent earlier may already be written.
    if (guide.refusal()) {
        reply.push({WorkerMessage::Kind::Failure, {}, *guide.refusal()});
    } else if (failure) {
        reply.push({WorkerMessage::Kind::Failure, {}, EpgIngest::shortFailureText(describeWorkerFailure(failure, guide.headSeen()))});
    } else if (guide.completed()) {
        // The last partial batch goes ahead of End, because the writer stops reading at End.
        if (guide.flush())
            reply.push({WorkerMessage::Kind::End, {}, {}});
    }
}

QCoro::Task<void> runEntry(const WorkerStart &start, CancelSource &cancel, const std::atomic<bool> &stop, bool &done,
                           QEventLoop &loop)
{
    auto entry = streamEntry(start, cancel, stop);
    co_await std::move(entry);
    // If the entry ends before run reaches loop.exec(), quit has no effect on a loop that is not
    // running yet; this flag then keeps run from entering it.
    done = true;
    loop.quit();
}

// One worker thread with its own event loop and HTTP client.
class XmltvWorker final : public QThread
{
public:
    explicit XmltvWorker(WorkerStart start) : m_start(std::move(start)), m_stopper(std::make_unique<QObject>())
    {
        // Calls queued on this object thereby run in the worker's event loop, where m_cancel may
        // be touched.
        m_stopper->moveToThread(this);
    }
    ~XmltvWorker() override
    {
        // The thread must have ended before the members it uses are destroyed. This blocks the
        // caller; drain avoids a long wait by destroying the worker only after its finished signal
        // has arrived.
        stop();
        wait();
    }

    // Any thread: end at once; nothing more is sent.
    void stop()
    {
        // Only the first call acts, so the destructor may repeat a stop made by drain.
        if (m_stop.exchange(true))
            return;
        // Closing comes first, because a worker blocked in push does not run its event loop and
        // could not receive the cancel below.
        m_start.reply->close();
        QMetaObject::invokeMethod(m_stopper.get(), [this] {
            if (m_cancel)
                m_cancel->cancel();
        }, Qt::QueuedConnection);
    }

protected:
    void run() override
    {
        QEventLoop loop;
        CancelSource cancel;
        m_cancel = &cancel;
        bool done = false;
        auto task = runEntry(m_start, cancel, m_stop, done, loop);
        if (!done)
            loop.exec();
        // Cleared before the local cancel source goes out of scope, so m_cancel never points to a
        // dead object.
        m_cancel = nullptr;
    }

private:
    WorkerStart m_start;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<QObject> m_stopper; // lives on the worker thread
    CancelSource *m_cancel = nullptr;   // touched on the worker thread only
};

// --- Writer side ---------------------------------------------------------------------------

struct RunContext
{
    // The run owns this copy of the options, so it does not need the EpgIngest after a wait. The
    // database and the clock are only pointed to and must outlive the run.
    AppDatabase *db = nullptr;
    Clock *clock = nullptr;
    EpgFetchUrl fetchUrl;
    EpgIngestLimits limits;
    QList<QSslCertificate> extraCaCertificates;
};

QCoro::Task<int> drain(const RunContext &context, QString url, qint64 windowStart, qint64 windowEnd)
{
    AppDatabase &db = *context.db;
    // Declared before the worker, so it outlives every post the worker makes.
    auto inbox = std::make_unique<WorkerInbox>();
    auto channel = std::make_shared<ReplyChannel>(inbox.get(), context.limits.batchesInFlight);

    WorkerStart start;
    start.reply = channel;
    start.url = url;
    start.windowStart = windowStart;
    start.windowEnd = windowEnd;
    start.batchSize = std::max(1, context.limits.batchSize);
    start.byteCap = context.limits.byteCap;
    start.programmeCap = context.limits.programmeCap;
    start.headTimeout = context.limits.headTimeout;
    start.stallTimeout = context.limits.stallTimeout;
    start.extraCaCertificates = context.extraCaCertificates;
    auto worker = std::make_unique<XmltvWorker>(std::move(start));
    // Connected before the start, so that the end of even a very short run is not missed.
    QObject::connect(worker.get(), &QThread::finished, inbox.get(), &WorkerInbox::workerFinished, Qt::QueuedConnection);
    worker->start();

    int delivered = 0;
    std::exception_ptr failure;
    try {
        for (;;) {
            std::optional<WorkerMessage> message = channel->take();
            if (!message) {
                // Tested only after the queue was found empty, so messages sent shortly before the
                // thread ended are still read. Done with nothing queued means that neither End nor
                // Failure came.
                if (inbox->workerDone())
                    throw IngestFailure(QStringLiteral("The guide reader stopped without an answer"));
                // The wake may belong to a message already taken, so the loop asks the queue again
                // instead of relying on it.
                co_await NextArrival{*channel, *inbox};
                continue;
            }
            if (message->kind == WorkerMessage::Kind::End)
                break;
            if (message->kind == WorkerMessage::Kind::Failure)
                throw IngestFailure(message->failure);

            QList<EpgEntriesCompanion> rows;
            rows.reserve(message->rows.size());
            for (EpgRow &row : message->rows) {
                EpgEntriesCompanion entry;
                entry.channelId = std::move(row.channelId);
                entry.startTime = row.start;
                entry.endTime = row.end;
                entry.title = std::move(row.title);
                entry.description = OptText(std::move(row.description));
                rows.append(std::move(entry));
            }
            const int count = int(rows.size());
            // Frees the emptied batch before the wait for the database.
            message.reset();
            // The next batch is taken only after this write. With 2 batches in flight of 2000
            // rows, about 8000 rows are held at most: 4000 queued, 2000 being written and 2000
            // waiting in push.
            auto writing = db.upsertEpg(std::move(rows));
            co_await std::move(writing);
            delivered += count;
        }
    } catch (...) {
        // Kept for later, since co_await is not allowed inside a catch block and the worker must
        // still be wound down.
        failure = std::current_exception();
    }

    // Whatever is still on its way is dropped; the worker ends before its channel goes.
    worker->stop();
    // Waiting here keeps the UI thread free, where the destructor's wait would block it. The
    // channel is closed by now, so only the worker's end completes the loop; wakes posted earlier
    // just make it test again.
    while (!inbox->workerDone())
        co_await NextArrival{*channel, *inbox};
    worker.reset();

    if (failure)
        std::rethrow_exception(failure);
    co_return delivered;
}

QString describeFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const IngestFailure &e) {
        return e.message();
    } catch (const DatabaseError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// The fetch URL may carry what the stored one leaves out; failure texts name the stored one.
QString withStoredUrl(QString text, const QString &fetchUrl, const QString &storedUrl)
{
    // Searching for an empty string would match between all characters, so an empty fetch URL is
    // left out.
    if (fetchUrl == storedUrl || fetchUrl.isEmpty())
        return text;
    const QString shown = redactedUrl(QUrl(storedUrl));
    text.replace(fetchUrl, shown);
    // An error text may quote the fetch URL raw or in redacted form, so both are replaced.
    if (const QString fetchShown = redactedUrl(QUrl(fetchUrl)); !fetchShown.isEmpty())
        text.replace(fetchShown, shown);
    return text;
}

QCoro::Task<void> writeOutcome(const RunContext &context, const EpgSource &source, qint64 runNow,
                               std::optional<int> count, OptText error)
{
    EpgSourcesCompanion row;
    row.id = source.id;
    row.playlistId = source.playlistId;
    row.url = source.url;
    row.label = source.label;
    row.enabled = source.enabled;
    // Set after failures too, so a failed source also waits out the refetch interval unless the
    // refresh is forced.
    row.lastFetchedAt = OptInt(runNow);
    if (count)
        row.lastCount = OptInt(*count);
    row.lastError = std::move(error);
    auto writing = context.db->upsertEpgSource(std::move(row));
    co_await std::move(writing);
}

QString quotedLabel(const EpgSource &source)
{
    return QLatin1Char('"') + source.label + QLatin1Char('"');
}

QCoro::Task<int> importOne(const RunContext &context, EpgSource source, qint64 runNow)
{
    QString fetchUrl = source.url;
    int delivered = 0;
    std::exception_ptr failure;
    try {
        // Read again for each source, because earlier imports may have taken long; runNow, by
        // contrast, is the same stamp for all sources of a run.
        const qint64 now = nowSeconds(*context.clock);
        if (context.fetchUrl) {
            auto resolving = context.fetchUrl(source);
            fetchUrl = co_await std::move(resolving);
        }
        auto draining = drain(context, fetchUrl, now - EpgIngest::windowBackSeconds, now + EpgIngest::windowAheadSeconds);
        delivered = co_await std::move(draining);
        auto writing = writeOutcome(context, source, runNow, delivered,
                                    delivered > 0 ? OptText() : OptText(kNoProgrammes));
        co_await std::move(writing);
    } catch (...) {
        // A success that could not be saved lands here as well and is then handled as a failure of
        // the source.
        failure = std::current_exception();
    }
    if (!failure) {
        if (delivered > 0)
            qCDebug(zvEpg).noquote() << QStringLiteral("EPG SOURCE %1: %2 programmes").arg(quotedLabel(source), QString::number(delivered));
        co_return delivered;
    }

    // The URL is swapped before the text is logged or stored, so neither place shows what the
    // fetch URL adds.
    const QString description = withStoredUrl(describeFailure(failure), fetchUrl, source.url);
    qCDebug(zvEpg).noquote() << QStringLiteral("EPG SOURCE %1 FAILED: %2").arg(quotedLabel(source), description);
    // A source whose outcome cannot be saved must not keep the others from their turn.
    std::exception_ptr writeFailure;
    try {
        auto writing = writeOutcome(context, source, runNow, std::nullopt, EpgIngest::shortFailureText(description));
        co_await std::move(writing);
    } catch (...) {
        writeFailure = std::current_exception();
    }
    if (writeFailure)
        qCWarning(zvEpg).noquote() << QStringLiteral("EPG SOURCE %1 outcome not saved: %2")
                                          .arg(quotedLabel(source), describeFailure(writeFailure));
    co_return 0;
}

QCoro::Task<int> runSources(RunContext context, QString playlistId, EpgIngest::Force force)
{
    auto reading = context.db->epgSourcesFor(playlistId);
    const QList<EpgSource> sources = co_await std::move(reading);
    const qint64 now = nowSeconds(*context.clock);
    int total = 0;
    for (const EpgSource &source : sources) {
        if (!source.enabled)
            continue;
        // A source that was never fetched has no time stamp and is always due; Force::yes skips
        // the test altogether.
        if (force == EpgIngest::Force::no && source.lastFetchedAt
            && now - *source.lastFetchedAt < EpgIngest::refetchAfterSeconds)
            continue;
        auto importing = importOne(context, source, now);
        const int imported = co_await std::move(importing);
        total += imported;
    }
    // Old rows are pruned only when new ones came in, so a run in which every source failed leaves
    // the guide as it was.
    if (total > 0) {
        auto pruning = context.db->pruneEpgBefore(nowSeconds(*context.clock) - EpgIngest::windowBackSeconds);
        co_await std::move(pruning);
    }
    co_return total;
}

// Nobody awaits the queued run, so its errors must end here. The pointer is used only to start
// refresh, which checks for itself whether the object still exists.
QCoro::Task<void> refreshQuietly(EpgIngest *ingest, QString playlistId)
{
    try {
        auto run = ingest->refresh(std::move(playlistId));
        co_await std::move(run);
    } catch (const std::exception &e) {
        qCDebug(zvEpg).noquote() << QStringLiteral("EPG SOURCE queued refresh failed: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
    }
}

} // namespace

EpgIngest::EpgIngest(AppDatabase &db, EpgIngestOptions options)
    : m_db(db)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? m_options.clock : &db.clock())
{
}

EpgIngest::~EpgIngest() = default;

QCoro::Task<int> EpgIngest::refresh(QString playlistId, Force force)
{
    if (m_running) {
        // Only the latest request is remembered: if B and then C are asked for during a run of A,
        // C follows and B does not. The caller gets 0 at once, and its force value is not kept.
        m_pendingPlaylistId = playlistId;
        co_return 0;
    }
    m_running = true;
    // Taken before the first wait, because the object may be destroyed while the run is suspended.
    const LifeCheck alive = m_life.check();

    RunContext context{&m_db, m_clock, m_options.fetchUrl, m_options.limits, m_options.extraCaCertificates};
    int total = 0;
    std::exception_ptr failure;
    try {
        auto run = runSources(std::move(context), playlistId, force);
        total = co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return 0;

    // Cleared before the queued refresh starts, which would otherwise find a run in progress and
    // merely queue itself again. This run's own failure is rethrown afterwards, so it does not
    // cost the waiting playlist its turn.
    m_running = false;
    if (std::optional<QString> next = std::exchange(m_pendingPlaylistId, std::nullopt)) {
        auto queued = refreshQuietly(this, *next); // runs on by itself and swallows its failure
        Q_UNUSED(queued);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return total;
}

QString EpgIngest::tooBigText(qint64 bytes)
{
    // Rounds to the nearest whole megabyte of 1,048,576 bytes: 157,286,400 bytes give 150, and
    // 1,572,864 bytes, which is 1.5, give 2.
    const qint64 megabytes = std::llround(double(bytes) / 1'048'576.0);
    return QStringLiteral("Too big for a TV (%1MB). Use a single-country guide, not an all-countries one.").arg(megabytes);
}

QString EpgIngest::shortFailureText(const QString &description)
{
    static const QString prefixes[] = {
        QStringLiteral("FormatException: "),
        QStringLiteral("HttpException: "),
        QStringLiteral("Exception: "),
        QStringLiteral("ClientException: "),
    };
    QString text = description;
    for (const QString &prefix : prefixes) {
        // Only one prefix is removed, and only at the very start: "HttpException: Exception: x"
        // becomes "Exception: x".
        if (text.startsWith(prefix)) {
            text.remove(0, prefix.size());
            break;
        }
    }
    // A text of 120 characters stays whole; one of 121 is cut to 117 plus the ellipsis, 118 in
    // all.
    if (text.size() > 120)
        text = text.left(117) + QChar(0x2026);
    return text;
}

} // namespace zv
