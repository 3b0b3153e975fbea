#include "core/async/timeout.h"
#include "core/crash/crash_log.h"
#include "core/crash/maker_service_base.h"
#include "core/http/http_error.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zv;
using namespace zv::test;
using ordered_json = nlohmann::ordered_json;

namespace {

const QString kPath = QStringLiteral("/api/crash.php");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QList<ordered_json> lines(const QString &path)
{
    QList<ordered_json> out;
    for (const QByteArray &line : readAll(path).split('\n')) {
        if (!line.trimmed().isEmpty())
            out.append(ordered_json::parse(line.toStdString(), nullptr, false));
    }
    return out;
}

class CrashLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CrashLog::init(m_dir.path());
        CrashLog::setDevice(QStringLiteral("PC"), QStringLiteral("PC"));
        setMakerServiceBase(m_service.url());
    }
    void TearDown() override
    {
        CrashLog::init(QString());
        setMakerServiceBase(QUrl());
    }

    QString journal() const { return CrashLog::journalPath(); }

    void recordMany(int count)
    {
        for (int i = 0; i < count; ++i)
            CrashLog::record(QStringLiteral("zone"), QStringLiteral("error %1").arg(i), QString());
    }

    // The error texts of every report the service received, in order.
    QStringList sentErrors() const
    {
        QStringList out;
        for (const StandInRequest &request : m_service.requestsTo(kPath)) {
            const ordered_json body = ordered_json::parse(request.body.toStdString());
            for (const ordered_json &report : body["reports"])
                out << QString::fromStdString(report["error"].get<std::string>());
        }
        return out;
    }

    QTemporaryDir m_dir;
    StandInServer m_service;
};

} // namespace

TEST_F(CrashLogTest, ARecordIsOneLineOfFourTextsInOrder)
{
    ASSERT_EQ(journal(), QDir(m_dir.path()).filePath(QStringLiteral("pending_crashes.jsonl")));
    CrashLog::record(QStringLiteral("zone"), QStringLiteral("boom"), QStringLiteral("#0 main\n#1 start"));

    const QByteArray bytes = readAll(journal());
    ASSERT_TRUE(bytes.endsWith('\n'));
    EXPECT_EQ(bytes.count('\n'), 1);
    const ordered_json line = ordered_json::parse(bytes.toStdString());
    std::vector<std::string> keys;
    for (const auto &item : line.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"ts", "kind", "error", "stack"}));
    EXPECT_EQ(line["kind"], "zone");
    EXPECT_EQ(line["error"], "boom");
    EXPECT_EQ(line["stack"], "#0 main\n#1 start");
    const QString ts = QString::fromStdString(line["ts"].get<std::string>());
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)")).match(ts).hasMatch()) << ts.toStdString();

    const PendingCrashes pending = CrashLog::pending();
    EXPECT_EQ(pending.bytes, bytes.size());
    EXPECT_EQ(pending.reports, 1);
}

TEST_F(CrashLogTest, StopsGrowingOnceTheFileIsPastTheLimit)
{
    const struct
    {
        qint64 size;
        bool accepted;
    } cases[] = {{CrashLog::kMaxBytes - 1, true}, {CrashLog::kMaxBytes, true}, {CrashLog::kMaxBytes + 1, false}};
    for (const auto &c : cases) {
        writeAll(journal(), QByteArray(c.size, 'x'));
        CrashLog::record(QStringLiteral("zone"), QStringLiteral("one more"), QString());
        EXPECT_EQ(QFileInfo(journal()).size() > c.size, c.accepted) << c.size;
    }
}

TEST_F(CrashLogTest, TextsAreScrubbedThenClipped)
{
    const QString longError = QString(4'990, QLatin1Char('e')) + QStringLiteral("0123456789");
    const QString provider = QStringLiteral("open http://panel.test/live/ann/s3cret/1.ts failed");
    const QString maker = m_service.url(QStringLiteral("/api/logo.php")).toString();
    CrashLog::record(QStringLiteral("zone"), longError, longError);
    CrashLog::record(QStringLiteral("zone"), provider, maker);

    const QList<ordered_json> stored = lines(journal());
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(QString::fromStdString(stored[0]["error"]), longError.left(4'000));
    EXPECT_EQ(QString::fromStdString(stored[0]["stack"]), longError.left(4'000));
    EXPECT_EQ(stored[1]["error"], "open http://panel.test/[redacted-path] failed");
    EXPECT_EQ(QString::fromStdString(stored[1]["stack"]), maker);
}

TEST_F(CrashLogTest, FailedImageDownloadsAreNotCrashes)
{
    const QString loaderStack = QStringLiteral("#3 QQuickPixmapReader::networkRequestDone\n#4 QObject::event");
    const QString otherStack = QStringLiteral("#3 zv::GuideLoader::run");
    const auto socketError = std::make_exception_ptr(HttpError(HttpErrorKind::ConnectionRefused, QStringLiteral("refused")));
    const auto timeout = std::make_exception_ptr(TimeoutError());
    const auto logicError = std::make_exception_ptr(std::logic_error("bad index"));

    CrashLog::record(QStringLiteral("engine"), socketError, loaderStack);
    CrashLog::record(QStringLiteral("engine"), timeout, loaderStack);
    CrashLog::record(QStringLiteral("engine"), QStringLiteral("Connection reset by peer"), loaderStack);
    EXPECT_EQ(CrashLog::pending().reports, 0);

    CrashLog::record(QStringLiteral("engine"), socketError, otherStack);
    CrashLog::record(QStringLiteral("engine"), logicError, loaderStack);
    CrashLog::record(QStringLiteral("engine"), QStringLiteral("Connection reset by peer"), otherStack);
    const QList<ordered_json> stored = lines(journal());
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0]["error"], "refused");
    EXPECT_EQ(stored[1]["error"], "bad index");
}

TEST_F(CrashLogTest, WithoutAFolderEveryOperationDoesNothing)
{
    const QString blocker = m_dir.filePath(QStringLiteral("a-file"));
    writeAll(blocker, "x");
    CrashLog::init(blocker + QStringLiteral("/support"));
    EXPECT_TRUE(CrashLog::journalPath().isEmpty());

    CrashLog::record(QStringLiteral("zone"), QStringLiteral("lost"), QString());
    const PendingCrashes pending = CrashLog::pending();
    EXPECT_EQ(pending.bytes, 0);
    EXPECT_EQ(pending.reports, 0);
    runTask(CrashLog::flush(QStringLiteral("1.0"), QStringLiteral("A1B2C3D4E5F6")));
    EXPECT_EQ(m_service.requestCount(), 0);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a-file")});
}

TEST_F(CrashLogTest, PendingCountsNonBlankLines)
{
    const QByteArray text = "{\"a\":1}\n\n   \nnot json\n{\"b\":2}";
    writeAll(journal(), text);
    const PendingCrashes pending = CrashLog::pending();
    EXPECT_EQ(pending.bytes, text.size());
    EXPECT_EQ(pending.reports, 3);
    QFile::remove(journal());
    EXPECT_EQ(CrashLog::pending().reports, 0);
}

TEST_F(CrashLogTest, UploadsInBatchesOfTwentyAndDeletesTheJournal)
{
    m_service.route("POST", kPath, StandInReply::text("{\"ok\":true}", "application/json"));
    recordMany(45);
    runTask(CrashLog::flush(QStringLiteral("2.3.1"), QStringLiteral("A1B2C3D4E5F6")));

    const QList<StandInRequest> requests = m_service.requestsTo(kPath);
    ASSERT_EQ(requests.size(), 3);
    QList<size_t> sizes;
    for (const StandInRequest &request : requests) {
        EXPECT_EQ(request.method, "POST");
        const ordered_json body = ordered_json::parse(request.body.toStdString());
        EXPECT_EQ(body["device_id"], "A1B2C3D4E5F6");
        sizes << body["reports"].size();
        const ordered_json &report = body["reports"][0];
        std::vector<std::string> keys;
        for (const auto &item : report.items())
            keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"ts", "kind", "error", "stack", "app_version", "make", "model", "android"}));
        EXPECT_EQ(report["app_version"], "2.3.1");
        EXPECT_EQ(report["make"], "PC");
        EXPECT_EQ(report["model"], "PC");
        EXPECT_TRUE(report["android"].is_null());
    }
    EXPECT_EQ(sizes, (QList<size_t>{20, 20, 5}));
    QStringList expected;
    for (int i = 0; i < 45; ++i)
        expected << QStringLiteral("error %1").arg(i);
    EXPECT_EQ(sentErrors(), expected);
    EXPECT_FALSE(QFileInfo::exists(journal()));
}

TEST_F(CrashLogTest, OnlyTwoHundredAndFourHundredFourCountAsDelivered)
{
    const struct
    {
        int status;
        bool delivered;
    } cases[] = {{200, true}, {404, true}, {500, false}, {429, false}, {301, false}};
    for (const auto &c : cases) {
        m_service.clearRecords();
        m_service.route("POST", kPath, StandInReply::withStatus(c.status));
        QFile::remove(journal());
        recordMany(45);
        const QByteArray before = readAll(journal());
        runTask(CrashLog::flush(QStringLiteral("1.0"), QStringLiteral("A1B2C3D4E5F6")));
        if (c.delivered) {
            EXPECT_EQ(m_service.requestCount(), 3) << c.status;
            EXPECT_FALSE(QFileInfo::exists(journal())) << c.status;
        } else {
            EXPECT_EQ(m_service.requestCount(), 1) << c.status;
            EXPECT_EQ(readAll(journal()), before) << c.status;
        }
    }
}

TEST_F(CrashLogTest, AFailedUploadKeepsEveryReport)
{
    m_service.route("POST", kPath, [](const StandInRequest &) {
        StandInReply reply;
        reply.fault = StandInReply::Fault::ResetBeforeHead;
        return reply;
    });
    recordMany(3);
    const QByteArray before = readAll(journal());
    runTask(CrashLog::flush(QStringLiteral("1.0"), QStringLiteral("A1B2C3D4E5F6")));
    EXPECT_GE(m_service.requestCount(), 1);
    EXPECT_EQ(readAll(journal()), before);

    // A service that cannot be reached at all.
    const QUrl closed = [] {
        StandInServer gone;
        return gone.url();
    }();
    setMakerServiceBase(closed);
    runTask(CrashLog::flush(QStringLiteral("1.0"), QStringLiteral("A1B2C3D4E5F6")));
    EXPECT_EQ(readAll(journal()), before);
}

TEST_F(CrashLogTest, LinesThatAreNotObjectsAreDroppedUnsent)
{
    m_service.route("POST", kPath, StandInReply::withStatus(200));
    writeAll(journal(), "{\"error\":\"first\"}\nnot json\n[1,2]\n\n  \n\"text\"\n{\"error\":\"second\"}\n");
    runTask(CrashLog::flush(QStringLiteral("1.0"), QStringLiteral("A1B2C3D4E5F6")));
    EXPECT_EQ(sentErrors(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_FALSE(QFileInfo::exists(journal()));

    // A journal of nothing but such lines is emptied without a request.
    m_service.clearRecords();
    writeAll(journal(), "junk\n\n[]\n");
    runTask(CrashLog::flush(QStringLiteral("1.0"), QStringLiteral("A1B2C3D4E5F6")));
    EXPECT_EQ(m_service.requestCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(journal()));
}

TEST_F(CrashLogTest, OneFlushSendsAtMostFiveBatches)
{
    m_service.route("POST", kPath, StandInReply::withStatus(200));
    recordMany(120);
    runTask(CrashLog::flush(QStringLiteral("1.0"), QStringLiteral("A1B2C3D4E5F6")));
    EXPECT_EQ(m_service.requestCount(), 5);
    const QList<ordered_json> left = lines(journal());
    ASSERT_EQ(left.size(), 20);
    EXPECT_EQ(left.first()["error"], "error 100");
    EXPECT_EQ(left.last()["error"], "error 119");
}

TEST_F(CrashLogTest, AnEmptyDeviceIdUploadsNothing)
{
    m_service.route("POST", kPath, StandInReply::withStatus(200));
    recordMany(2);
    runTask(CrashLog::flush(QStringLiteral("1.0"), QString()));
    EXPECT_EQ(m_service.requestCount(), 0);
    EXPECT_EQ(CrashLog::pending().reports, 2);
}

TEST_F(CrashLogTest, AReportRecordedDuringTheUploadStaysInTheJournal)
{
    StandInReply slow = StandInReply::withStatus(200);
    slow.headDelayMs = 300;
    m_service.route("POST", kPath, slow);
    recordMany(3);

    auto flushing = CrashLog::flush(QStringLiteral("1.0"), QStringLiteral("A1B2C3D4E5F6"));
    ASSERT_TRUE(waitUntil([&] { return m_service.requestCount() == 1; }));
    CrashLog::record(QStringLiteral("zone"), QStringLiteral("during upload"), QString());
    runTask(std::move(flushing));

    // The first pass took the three; the second sent the new one.
    EXPECT_EQ(sentErrors(), (QStringList{QStringLiteral("error 0"), QStringLiteral("error 1"), QStringLiteral("error 2"),
                                         QStringLiteral("during upload")}));
    EXPECT_FALSE(QFileInfo::exists(journal()));
}

TEST_F(CrashLogTest, AReportRecordedDuringAFailedUploadIsKeptToo)
{
    StandInReply slow = StandInReply::withStatus(200);
    slow.headDelayMs = 300;
    m_service.routeSequence("POST", kPath, {slow, StandInReply::withStatus(503)});
    recordMany(22);

    auto flushing = CrashLog::flush(QStringLiteral("1.0"), QStringLiteral("A1B2C3D4E5F6"));
    ASSERT_TRUE(waitUntil([&] { return m_service.requestCount() == 1; }));
    CrashLog::record(QStringLiteral("zone"), QStringLiteral("during upload"), QString());
    runTask(std::move(flushing));

    const QList<ordered_json> left = lines(journal());
    ASSERT_EQ(left.size(), 3);
    EXPECT_EQ(left[0]["error"], "error 20");
    EXPECT_EQ(left[1]["error"], "error 21");
    EXPECT_EQ(left[2]["error"], "during upload");
}

TEST_F(CrashLogTest, FlushesRunOneAfterTheOther)
{
    StandInReply slow = StandInReply::withStatus(200);
    slow.headDelayMs = 100;
    m_service.route("POST", kPath, slow);
    recordMany(25);

    auto first = CrashLog::flush(QStringLiteral("1.0"), QStringLiteral("A1B2C3D4E5F6"));
    auto second = CrashLog::flush(QStringLiteral("1.0"), QStringLiteral("A1B2C3D4E5F6"));
    runTask(std::move(second));
    runTask(std::move(first));

    // Had they overlapped, both would have sent the same first batch.
    EXPECT_EQ(m_service.requestCount(), 2);
    EXPECT_EQ(sentErrors().size(), 25);
    EXPECT_EQ(m_service.maxActiveRequests(), 1);
    EXPECT_FALSE(QFileInfo::exists(journal()));
}
