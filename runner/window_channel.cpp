#include "runner/window_channel.h"

#include "core/async/kept_at_exit.h"
#include "runner/fullscreen_queue.h"
#include "runner/host_log.h"
#include "runner/keep_awake.h"
#include "runner/quit_control.h"

#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>

namespace zv::host {

namespace {

MethodChannelError badArgs(const QString &method)
{
    return MethodChannelError(MethodChannelError::Kind::PlatformError, QStringLiteral("bad-args"),
                              method + QStringLiteral(" expects a bool"));
}

bool isBool(const QVariant &v)
{
    return v.typeId() == QMetaType::Bool;
}

// The deferred answer of one setFullscreen call: the queue calls the callback when it answers
// the request, which resumes the call. A request the queue never answers (the window went
// away) leaves its call waiting, as nobody is there to answer it.
class PendingReply
{
public:
    PendingReply() : m_state(std::make_shared<State>()) {}

    FullscreenQueue::Reply callback() const
    {
        return [state = m_state](const QVariantMap &map) {
            state->value = map;
            if (auto waiter = std::exchange(state->waiter, {}))
                waiter.resume();
        };
    }

    bool await_ready() const noexcept { return m_state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept
    {
        m_state->waiter = waiter;
        keptAtExit(waiter.address());
    }
    QVariantMap await_resume() const { return *m_state->value; }

private:
    struct State
    {
        std::optional<QVariantMap> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

// Sent without waiting for the answer; an app end that does not listen yet is no fault.
QCoro::Task<void> tellApp(MethodChannel channel, QVariantMap state)
{
    try {
        co_await channel.invokeMethod(QStringLiteral("fullscreenChanged"), state);
    } catch (const MethodChannelError &e) {
        qCDebug(zvHost, "fullscreenChanged not delivered: %s", e.what());
    }
}

} // namespace

WindowChannel::WindowChannel(FullscreenQueue &fullscreen, KeepAwake &keepAwake, QuitControl &quit)
    : m_fullscreen(fullscreen)
    , m_keepAwake(keepAwake)
    , m_quit(quit)
    , m_channel(kName, MethodChannel::End::Host)
{
    m_fullscreen.setNotifier([channel = m_channel](const QVariantMap &state) { tellApp(channel, state); });
    m_channel.setMethodCallHandler([this, alive = m_life.check()](const QString &method, const QVariant &arguments) {
        if (!alive)
            throw MethodChannelError::notImplemented(kName, method);
        return handle(method, arguments);
    });
}

WindowChannel::~WindowChannel()
{
    m_channel.setMethodCallHandler({});
    m_fullscreen.setNotifier({});
}

QCoro::Task<QVariant> WindowChannel::handle(QString method, QVariant arguments)
{
    if (method == QLatin1String("setFullscreen")) {
        if (!isBool(arguments))
            throw badArgs(method);
        PendingReply reply;
        m_fullscreen.request(arguments.toBool(), reply.callback());
        co_return co_await reply;
    }
    if (method == QLatin1String("isFullscreen"))
        co_return m_fullscreen.isFullscreen();
    if (method == QLatin1String("setKeepSystemAwake")) {
        if (!isBool(arguments))
            throw badArgs(method);
        if (!co_await m_keepAwake.setKeepSystemAwake(arguments.toBool()))
            throw MethodChannelError(MethodChannelError::Kind::PlatformError, QStringLiteral("keep-awake-failed"),
                                     QStringLiteral("logind Inhibit failed"));
        co_return QVariant();
    }
    if (method == QLatin1String("setQuitInProgress")) {
        if (!isBool(arguments))
            throw badArgs(method);
        m_quit.setQuitInProgress(arguments.toBool());
        co_return QVariant();
    }
    if (method == QLatin1String("exitNow")) {
        // The caller gets its null answer first; the process ends on the next turn of the loop.
        const int status = arguments.typeId() == QMetaType::Int ? arguments.toInt() : 0;
        QTimer::singleShot(0, &m_quit, [quit = &m_quit, status] { quit->exitNow(status); });
        co_return QVariant();
    }
    throw MethodChannelError::notImplemented(kName, method);
}

} // namespace zv::host
