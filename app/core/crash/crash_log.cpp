/*
 * Keeps a journal of crash reports, one JSON object per line, and uploads it in batches. record()
 * scrubs, clips and appends a report and syncs it to disk; flush() reads the journal, posts the
 * first batch and rewrites the file with what remains, repeating for a limited number of passes.
 * Sent reports are removed once the server has answered 200 or 404. init() must succeed first,
 * since an empty path turns recording, counting and uploading off. Flushes run one after another,
 * each waiting for the one before.
 */
#include "core/crash/crash_log.h"

#include "core/async/timeout.h"
#include "core/crash/maker_service_base.h"
#include "core/crash/scrub_secrets.h"
#include "core/http/http_client.h"
#include "core/http/http_error.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <memory>
#include <unistd.h>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcCrash, "zv.crash")

using ordered_json = nlohmann::ordered_json;

QString s_path;
// Added when a batch is uploaded, not when a report is recorded, so old reports carry the current
// values.
QString s_make = QStringLiteral("PC");
QString s_model = QStringLiteral("PC");

// One flush, so the next can wait for it.
class FlushRun : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    void finish()
    {
        done = true;
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

std::shared_ptr<FlushRun> s_inFlight;

QString clipped(const QString &text)
{
    if (text.size() <= CrashLog::kMaxTextChars)
        return text;
    qsizetype end = CrashLog::kMaxTextChars;
    if (text.at(end - 1).isHighSurrogate())
        --end; // never half a character
    return text.first(end);
}

bool isBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Rethrows to learn the type; HttpError and TimeoutError set the flag that lets append() drop
// image loading noise.
QString errorText(const std::exception_ptr &error, bool &networkFailure)
{
    networkFailure = false;
    if (!error)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        networkFailure = true;
        return QString::fromUtf8(e.what());
    } catch (const TimeoutError &e) {
        networkFailure = true;
        return QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void append(const QString &kind, const QString &error, const QString &stack, bool networkFailure)
{
    if (s_path.isEmpty() || CrashLog::isImageFetchNoise(error, stack, networkFailure))
        return;
    const QFileInfo info(s_path);
    // Checked before the write, so the last report accepted can take the file past the limit.
    if (info.exists() && info.size() > CrashLog::kMaxBytes)
        return;

    ordered_json line;
    line["ts"] = utf8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    line["kind"] = utf8(kind);
    // Scrubbed before clipping, so a secret that straddles the cut is still seen whole.
    line["error"] = utf8(clipped(scrubSecrets(error)));
    line["stack"] = utf8(clipped(scrubSecrets(stack)));
    // dump() escapes line breaks inside strings, which keeps a report on one line, and replaces
    // invalid UTF-8 instead of throwing.
    const std::string bytes = line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + "\n";

    QFile file(s_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(bytes.data(), qint64(bytes.size()));
    file.flush();
    ::fsync(file.handle()); // a report must outlive the crash that follows it
}

QString readText(const QString &path, bool *ok = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return QString::fromUtf8(file.readAll());
}

// Leaves `rest` in the journal, plus whatever was appended after `snapshot` was read.
void keepOnly(const QString &path, const QString &snapshot, QStringList rest)
{
    // Reports may be appended while the upload is awaited. If the snapshot had 900 characters and
    // the file now has 1000, the last 100 are split into lines and kept after the rest.
    const QString now = readText(path);
    if (now.size() > snapshot.size() && now.startsWith(snapshot)) {
        for (const QString &line : QStringView(now).sliced(snapshot.size()).toString().split(QLatin1Char('\n'))) {
            if (!isBlank(line))
                rest.append(line);
        }
    }
    // Having no file is how upload() knows that nothing is left.
    if (rest.isEmpty()) {
        QFile::remove(path);
        return;
    }
    // QSaveFile replaces the journal only on commit(), so an interrupted write leaves the old one
    // whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QString &line : rest) {
        file.write(line.toUtf8());
        file.write("\n", 1);
    }
    file.commit();
}

struct Batch
{
    ordered_json reports = ordered_json::array();
    QStringList rest;
};

// Takes lines in file order until the batch is full. Blank and unreadable lines don't count: with
// room for two, the lines good, bad, good, good give two reports and leave the fourth in rest.
Batch takeBatch(const QString &snapshot, const QString &appVersion)
{
    Batch batch;
    const QStringList lines = snapshot.split(QLatin1Char('\n'));
    qsizetype i = 0;
    for (; i < lines.size() && batch.reports.size() < size_t(CrashLog::kBatchSize); ++i) {
        if (isBlank(lines[i]))
            continue;
        // With exceptions off, bad JSON such as a half-written line comes back as a discarded
        // value.
        ordered_json report = ordered_json::parse(utf8(lines[i]), nullptr, false);
        if (report.is_discarded() || !report.is_object())
            continue; // dropped unsent
        report["app_version"] = utf8(appVersion);
        report["make"] = utf8(s_make);
        report["model"] = utf8(s_model);
        report["android"] = nullptr;
        batch.reports.push_back(std::move(report));
    }
    for (; i < lines.size(); ++i) {
        if (!isBlank(lines[i]))
            batch.rest.append(lines[i]);
    }
    return batch;
}

QCoro::Task<void> upload(QString appVersion, QString deviceId)
{
    // Copied because init() can change the shared path while the upload is suspended.
    const QString path = s_path;
    HttpClient client;
    for (int pass = 0; pass < CrashLog::kMaxPasses; ++pass) {
        if (!QFileInfo::exists(path))
            co_return;
        bool ok = false;
        const QString snapshot = readText(path, &ok);
        if (!ok)
            co_return;
        Batch batch = takeBatch(snapshot, appVersion);

        // A snapshot without a usable report skips the request but still goes on to keepOnly(),
        // which clears out the bad lines.
        if (!batch.reports.empty()) {
            ordered_json body;
            body["device_id"] = utf8(deviceId);
            body["reports"] = std::move(batch.reports);
            const std::string json = body.dump(-1, ' ', false, ordered_json::error_handler_t::replace);

            HttpRequest request;
            request.url = makerServiceUrl(QStringLiteral("/api/crash.php"));
            request.method = HttpMethod::Post;
            request.headers.set(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
            request.body = QByteArray(json.data(), qsizetype(json.size()));
            request.timeout = std::chrono::seconds(20);
            auto sending = client.send(std::move(request));
            const HttpResponse response = co_await std::move(sending);
            // A 404 removes the batch just as a 200 does; other answers end the flush with the
            // journal untouched.
            if (response.status != 200 && response.status != 404) {
                qCInfo(lcCrash) << "crash upload answered" << response.status << "- reports kept";
                co_return;
            }
        }

        keepOnly(path, snapshot, batch.rest);
        if (!QFileInfo::exists(path))
            co_return;
    }
}

} // namespace

void CrashLog::init()
{
    init(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void CrashLog::init(const QString &directory)
{
    // Cleared first, so a failed init leaves journaling off rather than on the previous path.
    s_path.clear();
    if (directory.isEmpty() || !QDir().mkpath(directory) || !QFileInfo(directory).isDir())
        return;
    s_path = QDir(directory).filePath(kFileName);
}

QString CrashLog::journalPath()
{
    return s_path;
}

void CrashLog::setDevice(const QString &make, const QString &model)
{
    s_make = make;
    s_model = model;
}

void CrashLog::record(const QString &kind, const QString &error, const QString &stack) noexcept
{
    // An exception leaving a noexcept function would end the program, so a failure to record is
    // swallowed here.
    try {
        append(kind, error, stack, false);
    } catch (...) {
    }
}

void CrashLog::record(const QString &kind, std::exception_ptr error, const QString &stack) noexcept
{
    try {
        bool networkFailure = false;
        const QString text = errorText(error, networkFailure);
        append(kind, text, stack, networkFailure);
    } catch (...) {
    }
}

PendingCrashes CrashLog::pending()
{
    if (s_path.isEmpty())
        return {};
    bool ok = false;
    const QString text = readText(s_path, &ok);
    if (!ok)
        return {};
    PendingCrashes pending;
    pending.bytes = QFileInfo(s_path).size();
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (!isBlank(line))
            ++pending.reports;
    }
    return pending;
}

QCoro::Task<void> CrashLog::flush(QString appVersion, QString deviceId)
{
    auto mine = std::make_shared<FlushRun>();
    // Taken over before the first co_await, so a third flush waits for the second and not for the
    // first.
    const std::shared_ptr<FlushRun> previous = std::exchange(s_inFlight, mine);
    if (previous && !previous->done) {
        auto finished = qCoro(previous.get(), &FlushRun::finished);
        co_await std::move(finished);
    }

    if (!s_path.isEmpty() && !deviceId.isEmpty()) {
        try {
            auto work = upload(std::move(appVersion), std::move(deviceId));
            co_await std::move(work);
        } catch (const std::exception &e) {
            qCInfo(lcCrash) << "crash upload stopped:" << scrubSecrets(QString::fromUtf8(e.what()));
        } catch (...) {
            qCInfo(lcCrash) << "crash upload stopped";
        }
    }

    // Reached on failure too, because both catches above fall through; otherwise a waiting flush
    // would never resume.
    mine->finish();
    // A later flush may have taken the slot, and clearing it then would let another start
    // alongside.
    if (s_inFlight == mine)
        s_inFlight.reset();
}

bool CrashLog::isImageFetchNoise(const QString &error, const QString &stack, bool networkFailure)
{
    // Qt Quick's image loader (QQuickPixmapReader and friends) and the kit's network images.
    const bool throughImageLoader = stack.contains(QLatin1String("QQuickPixmap"))
        || stack.contains(QLatin1String("NetworkImage"));
    // Both are needed: an image loader in the stack, and a network error or one of the two
    // connection texts.
    if (!throughImageLoader)
        return false;
    return networkFailure || error.contains(QLatin1String("Connection closed"))
        || error.contains(QLatin1String("Connection reset"));
}

} // namespace zv

#include "crash_log.moc"
