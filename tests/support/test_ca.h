#pragma once

#include <QSslCertificate>
#include <QSslKey>

namespace zv::test {

// A certificate authority made when the tests first ask for it, and a server certificate it
// signed for 127.0.0.1 and localhost. Nothing is read from or written to disk.
class TestCa
{
public:
    // Made once per test run; thread-safe.
    static const TestCa &shared();

    QSslCertificate caCertificate() const { return m_ca; }
    QSslCertificate serverCertificate() const { return m_server; }
    QSslKey serverKey() const { return m_serverKey; }

private:
    TestCa();
    QSslCertificate m_ca;
    QSslCertificate m_server;
    QSslKey m_serverKey;
};

} // namespace zv::test
