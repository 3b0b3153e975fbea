#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace zv {

// Failure of a channel call. NotImplemented means nobody serves the channel or the method;
// callers treat it as "not available".
class MethodChannelError : public std::runtime_error
{
public:
    enum class Kind { NotImplemented, PlatformError };

    MethodChannelError(Kind kind, QString code, QString message = {});

    Kind kind() const { return m_kind; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

    static MethodChannelError notImplemented(const QString &channel, const QString &method);

private:
    Kind m_kind;
    QString m_code;
    QString m_message;
};

// One end of a named channel between the host program and the app library. Each end serves
// the calls of the other end with its handler and calls the other end with invokeMethod.
// UI thread only; handlers live in one process-wide registry keyed by (name, end).
class MethodChannel
{
public:
    enum class End { Host, App };
    using Handler = std::function<QCoro::Task<QVariant>(const QString &method, const QVariant &arguments)>;

    MethodChannel(QString name, End localEnd);

    const QString &name() const { return m_name; }

    // Serves calls made from the other end. An empty handler stops serving.
    void setMethodCallHandler(Handler handler);

    // Calls the other end. Throws MethodChannelError: NotImplemented when nobody serves the
    // channel, or whatever the handler threw (anything that is not a MethodChannelError
    // becomes PlatformError). Arguments are taken by value so that a task kept and awaited
    // later does not refer to the caller's temporaries.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;

    static bool isServed(const QString &name, End end);

private:
    QString m_name;
    End m_end;
};

} // namespace zv
