#pragma once

#include <QString>
#include <QUrl>

#include <vector>

namespace zv::test {

// A port on 127.0.0.1 where a connect never completes: the socket listens but nothing accepts,
// and its accept queue is kept full, so the kernel drops every further SYN and the client's
// connect hangs until its own time-out gives up. (A port where nothing listens would refuse
// at once instead.)
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    quint16 port() const { return m_port; }
    QUrl url(const QString &path = QStringLiteral("/")) const;

private:
    int m_listenFd = -1;
    std::vector<int> m_fillers;
    quint16 m_port = 0;
};

} // namespace zv::test
