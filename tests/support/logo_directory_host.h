#pragma once

#include "support/stand_in_server.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace zv::test {

// One channel entry of a logo request as the directory received it.
struct LogoAsked
{
    QString sid;
    QString id;
    QString name;
};

// One POST to /api/logo.php.
struct LogoCall
{
    std::int64_t receivedMicros = 0; // on systemClock()'s monotonic origin
    QList<LogoAsked> channels;       // empty when the body was not the expected JSON
    QByteArray body;

    QStringList sids() const;
};

// What the directory answers for one sid: a logo (address, light plate) or none.
struct DirectoryLogo
{
    QString u;
    bool d = false;
};

// The maker's logo directory, /api/logo.php, on a loopback stand-in. By default it knows a
// logo for every sid ("https://logos.test/<sid>.png"); tests give their own rule, make calls
// fail, or hold answers back. Every call is kept in the log, in arrival order. Thread-safe.
class LogoDirectoryHost
{
public:
    using Rule = std::function<std::optional<DirectoryLogo>(const QString &sid)>;

    LogoDirectoryHost();

    // The service base to hand setMakerServiceBase().
    QUrl base() const { return m_server.url(QStringLiteral("/")); }

    void setRule(Rule rule);
    // The next `count` calls answer `status` with an empty body.
    void failNext(int count, int status = 500);
    // Calls after this one wait `ms` before their answer begins.
    void setAnswerDelayMs(int ms);

    QList<LogoCall> calls() const;
    int callCount() const;

    StandInServer &server() { return m_server; }

private:
    StandInReply answer(const StandInRequest &request);

    mutable QMutex m_mutex;
    Rule m_rule;
    int m_failures = 0;
    int m_failStatus = 500;
    int m_delayMs = 0;
    QList<LogoCall> m_calls;
    StandInServer m_server;
};

} // namespace zv::test
