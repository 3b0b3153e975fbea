/*
 * Listens on a loopback port without accepting and uses up its queue with connections of its own,
 * so later clients get no answer. The constructor does all the work and either leaves a full queue
 * or throws; the destructor closes the sockets.
 */
#include "support/silent_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace zv::test {

namespace {

// The port comes in host order. Port 0 asks the kernel for a free one.
sockaddr_in loopback(quint16 port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Starts a non-blocking connect and says whether it completed within `waitMs`.
bool connects(int fd, quint16 port, int waitMs)
{
    const sockaddr_in addr = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0)
        return true;
    // A pending connect becomes writable when it ends, well or badly. A wait that runs out means
    // the handshake got no answer.
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return false;
    // Writable alone does not prove success, since a refused connect reports it too; SO_ERROR
    // tells the two apart.
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    return error == 0;
}

} // namespace

SilentListener::SilentListener()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = loopback(0);
    socklen_t len = sizeof addr;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), len) != 0
        || ::listen(m_listenFd, 0) != 0 || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        throw std::runtime_error("silent listener: cannot listen");
    m_port = ntohs(addr.sin_port);

    // Fill the accept queue until a probe connect hangs; the probes that got through stay as
    // fillers.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Non-blocking, so a probe that hangs costs 200 ms and not the kernel's long time-out.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (!connects(fd, m_port, 200)) {
            ::close(fd);
            return;
        }
        m_fillers.push_back(fd);
    }
    throw std::runtime_error("silent listener: the accept queue never filled");
}

SilentListener::~SilentListener()
{
    for (int fd : m_fillers)
        ::close(fd);
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

QUrl SilentListener::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

} // namespace zv::test
