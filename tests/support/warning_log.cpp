/*
 * Routes Qt's messages into one process-wide list, which each new WarningLog empties.
 */
#include "support/warning_log.h"

#include <QMutex>

namespace zv::test {

namespace {

QMutex &warningLogMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList &warningLogLines()
{
    static QStringList lines;
    return lines;
}

// Can run on whichever thread logs, hence the lock. Nothing is handed on to the previous handler,
// so messages of all types stay unprinted meanwhile.
void warningLogCollect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return;
    QMutexLocker lock(&warningLogMutex());
    warningLogLines().append(message);
}

} // namespace

WarningLog::WarningLog()
{
    QMutexLocker lock(&warningLogMutex());
    warningLogLines().clear();
    m_previous = qInstallMessageHandler(warningLogCollect);
}

WarningLog::~WarningLog()
{
    qInstallMessageHandler(m_previous);
}

QStringList WarningLog::warnings() const
{
    QMutexLocker lock(&warningLogMutex());
    return warningLogLines();
}

} // namespace zv::test
