/*
 * Turns single kB fields of /proc/self/status into byte counts, reading the file afresh on each
 * call.
 */
#include "support/process_memory.h"

#include <QByteArray>
#include <QFile>

namespace zv::test {

namespace {

qint64 statusKilobytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:   2048 kB" leaves "2048 kB" after trimming, then 2048, which residentBytes turns
        // into 2097152.
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

qint64 residentBytes()
{
    return statusKilobytes("VmRSS:") * 1024;
}

qint64 peakResidentBytes()
{
    return statusKilobytes("VmHWM:") * 1024;
}

} // namespace zv::test
