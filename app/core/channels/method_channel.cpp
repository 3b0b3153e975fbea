/*
 * Routes a call by name and end through one static table: setMethodCallHandler() stores under the
 * channel's own end, and invokeMethod() looks under the opposite one, so two objects sharing a
 * name but not an end reach each other. A handler belongs to the table, not to the object that set
 * it, and stays until it is replaced or cleared.
 */
#include "core/channels/method_channel.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

namespace zv {

namespace {

struct Key
{
    QString name;
    MethodChannel::End end;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return ::qHash(key.name, seed) ^ static_cast<size_t>(key.end);
}

QHash<Key, MethodChannel::Handler> &registry()
{
    static QHash<Key, MethodChannel::Handler> handlers;
    return handlers;
}

void assertUiThread()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

MethodChannel::End other(MethodChannel::End end)
{
    return end == MethodChannel::End::Host ? MethodChannel::End::App : MethodChannel::End::Host;
}

} // namespace

// The base class is built first, so its text reads code and message before they are moved into the
// members; an empty message leaves just the code, without a colon.
MethodChannelError::MethodChannelError(Kind kind, QString code, QString message)
    : std::runtime_error((code + (message.isEmpty() ? QString() : QStringLiteral(": ") + message)).toStdString())
    , m_kind(kind)
    , m_code(std::move(code))
    , m_message(std::move(message))
{
}

MethodChannelError MethodChannelError::notImplemented(const QString &channel, const QString &method)
{
    return MethodChannelError(Kind::NotImplemented, QStringLiteral("not_implemented"),
                              channel + QLatin1Char('/') + method);
}

MethodChannel::MethodChannel(QString name, End localEnd)
    : m_name(std::move(name))
    , m_end(localEnd)
{
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    assertUiThread();
    if (handler)
        registry().insert({m_name, m_end}, std::move(handler));
    else
        registry().remove({m_name, m_end});
}

bool MethodChannel::isServed(const QString &name, End end)
{
    return registry().contains({name, end});
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const
{
    assertUiThread();
    // Copy the handler: it may replace itself while the call runs.
    const Handler handler = registry().value({m_name, other(m_end)});
    if (!handler)
        throw MethodChannelError::notImplemented(m_name, method);
    try {
        // Awaited inside the try so that failures after a suspension are translated too; the frame
        // keeps the handler and its arguments alive until then.
        co_return co_await handler(method, arguments);
    } catch (const MethodChannelError &) {
        throw;
    } catch (const std::exception &e) {
        throw MethodChannelError(MethodChannelError::Kind::PlatformError, QStringLiteral("platform_error"),
                                 QString::fromUtf8(e.what()));
    }
}

} // namespace zv
