#pragma once

#include <QStringList>
#include <QtGlobal>

namespace zv::test {

// Collects the text of every warning and critical message logged while it is alive (views
// whose failures are their own business must leave the engine nothing to warn about). One at
// a time; the handler it replaced comes back on destruction.
class WarningLog
{
public:
    WarningLog();
    ~WarningLog();
    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;

    QStringList warnings() const;

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace zv::test
