#pragma once

#include <QObject>

namespace zv::host {

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the UI loop, where the quit path runs: the
// handler only writes the signal number into a socket pair that a QSocketNotifier reads.
// One per process.
class SignalBridge : public QObject
{
    Q_OBJECT
public:
    explicit SignalBridge(QObject *parent = nullptr);
    ~SignalBridge() override;

Q_SIGNALS:
    void terminationRequested(int signo);
};

} // namespace zv::host
