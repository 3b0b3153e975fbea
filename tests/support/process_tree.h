#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace zv::test {

// One process under another, as /proc shows it now.
struct ChildProcess
{
    int pid = 0;
    int parentPid = 0;
    QByteArray commandLine; // arguments joined by spaces
};

// Every process below `pid` (children, their children, ...), read from /proc.
QList<ChildProcess> descendantProcesses(qint64 pid);
// The WebEngine renderers below `pid`: the children of its zygotes, which fork them and whose
// command line they keep.
QList<ChildProcess> webRenderers(qint64 pid);
// A process's resident set in bytes from /proc/<pid>/status; 0 when it cannot be read.
qint64 residentBytesOf(qint64 pid);

} // namespace zv::test
