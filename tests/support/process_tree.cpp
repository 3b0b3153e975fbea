/*
 * Takes one pass over /proc into a table of processes by pid, then climbs parent links in that
 * table to find what lies under a given pid. webRenderers filters that result by command line,
 * while residentBytesOf reads a single process on its own.
 */
#include "support/process_tree.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace zv::test {

QList<ChildProcess> descendantProcesses(qint64 pid)
{
    QHash<int, ChildProcess> all;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int id = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
        // A process can end between the listing and this read; it is then skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // In "42 (a b) S 7 1" the cut leaves "S 7 1", so fields[1] is the parent, 7.
        const QByteArray text = stat.readAll();
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const auto fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2)
            continue;
        ChildProcess process{id, fields[1].toInt(), {}};
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(id));
        if (cmdline.open(QIODevice::ReadOnly))
            process.commandLine = cmdline.readAll().replace('\0', ' ').trimmed();
        all.insert(id, process);
    }
    QList<ChildProcess> below;
    for (const auto &process : std::as_const(all)) {
        int up = process.parentPid;
        // A parent missing from the table yields a default entry with parentPid 0, which ends the
        // climb, as does reaching pid 1.
        while (up > 1 && up != pid)
            up = all.value(up).parentPid;
        if (up == pid)
            below.append(process);
    }
    return below;
}

QList<ChildProcess> webRenderers(qint64 pid)
{
    const auto below = descendantProcesses(pid);
    // Zygotes are gathered first because the hash gives no order: a renderer may be listed before
    // its parent.
    QList<int> zygotes;
    for (const auto &process : below)
        if (process.commandLine.contains("--type=zygote"))
            zygotes.append(process.pid);
    QList<ChildProcess> renderers;
    for (const auto &process : below)
        if (zygotes.contains(process.parentPid))
            renderers.append(process);
    return renderers;
}

qint64 residentBytesOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace zv::test
