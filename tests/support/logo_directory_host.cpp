/*
 * Plays the logo directory on a loopback server: its one POST route hands each request to
 * answer(), which logs what was asked and builds the reply from the current rule, failure count
 * and delay. Tests set these and read the log from their own side, so all of them are shared under
 * one mutex.
 */
#include "support/logo_directory_host.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace zv::test {

QStringList LogoCall::sids() const
{
    QStringList out;
    for (const LogoAsked &channel : channels)
        out.append(channel.sid);
    return out;
}

LogoDirectoryHost::LogoDirectoryHost()
    : m_rule([](const QString &sid) { return DirectoryLogo{QStringLiteral("https://logos.test/%1.png").arg(sid), false}; })
{
    m_server.route("POST", QStringLiteral("/api/logo.php"), [this](const StandInRequest &request) { return answer(request); });
}

void LogoDirectoryHost::setRule(Rule rule)
{
    QMutexLocker locker(&m_mutex);
    m_rule = std::move(rule);
}

void LogoDirectoryHost::failNext(int count, int status)
{
    QMutexLocker locker(&m_mutex);
    m_failures = count;
    m_failStatus = status;
}

void LogoDirectoryHost::setAnswerDelayMs(int ms)
{
    QMutexLocker locker(&m_mutex);
    m_delayMs = ms;
}

QList<LogoCall> LogoDirectoryHost::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

int LogoDirectoryHost::callCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_calls.size());
}

StandInReply LogoDirectoryHost::answer(const StandInRequest &request)
{
    LogoCall call;
    call.receivedMicros = request.receivedMicros;
    call.body = request.body;
    const QJsonArray channels = QJsonDocument::fromJson(request.body).object().value(QLatin1String("channels")).toArray();
    for (const QJsonValue &channel : channels) {
        const QJsonObject entry = channel.toObject();
        call.channels.append(LogoAsked{entry.value(QLatin1String("sid")).toString(), entry.value(QLatin1String("id")).toString(),
                                       entry.value(QLatin1String("name")).toString()});
    }

    // The lock is held while the rule runs, so a rule must not call back into this host: QMutex is
    // not recursive.
    QMutexLocker locker(&m_mutex);
    m_calls.append(call);
    StandInReply reply;
    if (m_failures > 0) {
        // Failed calls are in the log as well; after failNext(2) callers see two failures, then
        // answers from the rule again.
        --m_failures;
        reply = StandInReply::withStatus(m_failStatus);
    } else {
        QJsonObject logos;
        for (const LogoAsked &channel : std::as_const(call.channels)) {
            // A sid for which the rule returns nothing is left out of the map rather than sent as
            // null.
            if (const std::optional<DirectoryLogo> logo = m_rule(channel.sid))
                logos.insert(channel.sid, QJsonObject{{QStringLiteral("u"), logo->u}, {QStringLiteral("d"), logo->d ? 1 : 0}});
        }
        // The service writes an empty map as a list, as PHP does.
        const QJsonValue found = logos.isEmpty() ? QJsonValue(QJsonArray()) : QJsonValue(logos);
        reply = StandInReply::text(QJsonDocument(QJsonObject{{QStringLiteral("logos"), found}}).toJson(QJsonDocument::Compact),
                                   "application/json");
    }
    // The delay holds back failures as well as logos.
    reply.headDelayMs = m_delayMs;
    return reply;
}

} // namespace zv::test
