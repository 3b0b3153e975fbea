#pragma once

#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "data/sync_signal.h"
#include "support/run_task.h"

#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {

// Collects the text of every log message while alive.
class LogCapture
{
public:
    LogCapture()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) {
            QMutexLocker lock(&mutex());
            lines().append(msg);
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList taken() const
    {
        QMutexLocker lock(&mutex());
        return lines();
    }
    QStringList matching(const QString &prefix) const
    {
        QStringList out;
        for (const auto &l : taken())
            if (l.startsWith(prefix))
                out << l;
        return out;
    }

private:
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler m_previous = nullptr;
};

// A database in a fresh temporary folder, with its own sync signal, plus a raw connection to
// the same file for setting up and checking rows behind the typed layer.
class DbTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.filePath(QStringLiteral("zelvoview.sqlite")); }

    // The first call decides the clock of the test's database.
    AppDatabase &db(Clock *clock = nullptr)
    {
        if (!m_db)
            m_db = openDb(clock);
        return *m_db;
    }
    std::unique_ptr<AppDatabase> openDb(Clock *clock = nullptr)
    {
        AppDatabase::Options options;
        options.directory = m_dir.path();
        options.syncSignal = &m_sync;
        options.clock = clock;
        return std::make_unique<AppDatabase>(options);
    }
    void resetDb(Clock *clock = nullptr) { m_db = openDb(clock); }

    SqlConnection &raw()
    {
        if (!m_raw.isOpen()) {
            m_raw.open(path());
            m_raw.execute(QStringLiteral("PRAGMA busy_timeout = 8000"));
        }
        return m_raw;
    }
    qint64 rawInt(const QString &sql, const QVariantList &params = {})
    {
        return raw().queryOne(sql, params)->values().at(0).toLongLong();
    }
    int userVersion() { return int(rawInt(QStringLiteral("PRAGMA user_version"))); }

    QTemporaryDir m_dir;
    SyncSignal m_sync;
    std::unique_ptr<AppDatabase> m_db;
    SqlConnection m_raw;
};

// Records every value a stream delivers.
template<typename T>
struct Recorder
{
    QList<T> values;
    int errors = 0;
    Subscription subscription;

    void listen(const QueryStream<T> &stream)
    {
        subscription = stream.subscribe([this](const T &v) { values.append(v); }, [this](std::exception_ptr) { ++errors; });
    }
    bool waitFor(int count) { return waitUntil([&] { return values.size() >= count; }); }
};

} // namespace zv::test
