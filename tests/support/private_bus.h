#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zv::test {

// A dbus-daemon of the test's own, listening on a socket in a temporary folder, standing in
// for the system or the session bus. Any connection may own any name on it. Stopped when
// destroyed.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the daemon could not be started.
    const QString &address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// Ends a helper process politely, then by force after 5 s.
void stopProcess(QProcess &process);

} // namespace zv::test
