/*
 * Turns fullscreen requests into calls to the host over a method channel and keeps the last known
 * state in one observable. Setting, toggling and asking are queued; drain runs them one by one,
 * and each caller resumes when its own request has finished. The observable changes on the host's
 * answers and also on its fullscreenChanged notifications, which bypass the queue. The keep-awake
 * and quit calls go straight to the channel. Queue and state are statics without a lock, so all of
 * this belongs on one thread.
 */
#include "core/shell/desktop_window.h"

#include "core/channels/method_channel.h"
#include "core/shell/shell_log.h"
#include "core/shell/fullscreen_window.h"

#include <QCoroSignal>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

namespace {

struct Completion
{
    ObservableBase finished;
    // Set before the signal, so a caller whose request finished before it began to wait can tell.
    bool done = false;
};

struct Request
{
    QString what;
    std::function<QCoro::Task<void>()> run;
    std::shared_ptr<Completion> completion;
};

struct Queue
{
    std::deque<Request> requests;
    bool draining = false;
    // Accepted and not yet finished, the running request included, which has already left
    // `requests`.
    int pending = 0;
    // Target of the latest set or toggle; dropped once nothing is pending.
    std::optional<bool> wanted;
    std::optional<QCoro::Task<void>> drainer;
};

Queue &queue()
{
    static Queue q;
    return q;
}

MethodChannel channel()
{
    return MethodChannel(DesktopWindow::kChannel, MethodChannel::End::App);
}

// A reply or notification: a Bool, or a map whose "fullscreen" is a Bool and whose "detail"
// is a text for the log. Anything else carries no state.
struct WindowAnswer
{
    std::optional<bool> fullscreen;
    QString detail;
};

WindowAnswer readAnswer(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return {value.toBool(), {}};
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = value.toMap();
    WindowAnswer answer;
    const QVariant state = map.value(QStringLiteral("fullscreen"));
    if (state.typeId() == QMetaType::Bool)
        answer.fullscreen = state.toBool();
    const QVariant detail = map.value(QStringLiteral("detail"));
    if (detail.typeId() == QMetaType::QString)
        answer.detail = detail.toString();
    return answer;
}

void publish(bool on)
{
    DesktopWindow::fullscreen().setValue(on);
}

QCoro::Task<QVariant> onHostCall(QString method, QVariant arguments)
{
    if (method != QLatin1String("fullscreenChanged"))
        throw MethodChannelError(MethodChannelError::Kind::NotImplemented, QStringLiteral("not_implemented"),
                                 DesktopWindow::kChannel + QStringLiteral(": ") + method);
    const WindowAnswer answer = readAnswer(arguments);
    // A notification without a state is ignored, and the host still gets a normal empty reply.
    if (answer.fullscreen) {
        qCDebug(lcShell, "window: the user made it %s (%s)", *answer.fullscreen ? "fullscreen" : "windowed",
                qUtf8Printable(answer.detail));
        publish(*answer.fullscreen);
    }
    co_return QVariant();
}

QCoro::Task<void> apply(bool on, QString reason)
{
    QVariant reply;
    try {
        auto call = channel().invokeMethod(QStringLiteral("setFullscreen"), on);
        reply = co_await std::move(call);
    } catch (const MethodChannelError &e) {
        // No window to ask (another host, or the window is gone), or the host refused: the
        // known state stays as it was.
        qCDebug(lcShell, "window: fullscreen=%d (%s) not applied: %s", on, qUtf8Printable(reason), e.what());
        co_return;
    }
    const WindowAnswer answer = readAnswer(reply);
    qCDebug(lcShell, "window: fullscreen=%d (%s) answered %s%s%s", on, qUtf8Printable(reason),
            answer.fullscreen ? (*answer.fullscreen ? "fullscreen" : "windowed") : "nothing",
            answer.detail.isEmpty() ? "" : ", ", qUtf8Printable(answer.detail));
    // The host's word wins: asked for true and answered false, false is published. A reply without
    // a state counts as done, so the requested value is published.
    publish(answer.fullscreen.value_or(on));
}

QCoro::Task<std::optional<bool>> ask()
{
    try {
        auto call = channel().invokeMethod(QStringLiteral("isFullscreen"));
        const QVariant reply = co_await std::move(call);
        // A reply of another type ends as nullopt, as a failed call does.
        if (reply.typeId() == QMetaType::Bool)
            co_return reply.toBool();
    } catch (const MethodChannelError &e) {
        qCDebug(lcShell, "window: isFullscreen not answered: %s", e.what());
    }
    co_return std::nullopt;
}

QCoro::Task<void> toggle(QString why)
{
    auto asked = ask();
    const std::optional<bool> real = co_await std::move(asked);
    // The host's real state is flipped, not the published one, which may be stale: published false
    // but answered true gives apply(false). Without an answer the published value has to serve.
    auto applied = apply(!real.value_or(DesktopWindow::fullscreen().value()), std::move(why));
    co_await std::move(applied);
}

QCoro::Task<void> refresh()
{
    auto asked = ask();
    const std::optional<bool> real = co_await std::move(asked);
    if (real)
        publish(*real);
}

// One request at a time, in the order accepted; a failing request never stops the queue.
QCoro::Task<void> drain()
{
    Queue &q = queue();
    q.draining = true;
    while (!q.requests.empty()) {
        // Taken off the queue but held in this frame, so the closure lives until its task is done.
        Request request = std::move(q.requests.front());
        q.requests.pop_front();
        try {
            auto work = request.run();
            co_await std::move(work);
        } catch (...) {
            qCDebug(lcShell, "window: %s failed (%s)", qUtf8Printable(request.what),
                    qUtf8Printable(currentErrorTypeName()));
        }
        // Counted down before the caller is woken, so that a caller resuming on the last request
        // reads the published state from wantsFullscreen(), not a leftover target.
        if (--q.pending == 0)
            q.wanted.reset();
        request.completion->done = true;
        // A resumed caller may enqueue again from inside this emit; draining is still true, so the
        // request is only pushed and the loop picks it up.
        Q_EMIT request.completion->finished.changed();
    }
    q.draining = false;
}

QCoro::Task<void> enqueue(QString what, std::function<QCoro::Task<void>()> run)
{
    DesktopWindow::listen();
    Queue &q = queue();
    auto completion = std::make_shared<Completion>();
    ++q.pending;
    q.requests.push_back({std::move(what), std::move(run), completion});
    // Kept, not awaited: the drain belongs to the queue, not to this request. It may finish
    // before it is stored, which leaves a finished task to replace next time.
    if (!q.draining)
        q.drainer = drain();
    // drain() runs at once up to its first suspension, so the request may be over by now; waiting
    // for its signal then would never end.
    if (!completion->done) {
        auto finished = qCoro(&completion->finished, &ObservableBase::changed);
        co_await std::move(finished);
    }
}

class DesktopFullscreenWindow final : public FullscreenWindow
{
public:
    bool wantsFullscreen() const override { return DesktopWindow::wantsFullscreen(); }
    QCoro::Task<void> setFullscreen(bool fullscreen, QString reason) override
    {
        return DesktopWindow::setFullscreen(fullscreen, std::move(reason));
    }
};

} // namespace

void DesktopWindow::listen()
{
    // Checked in the registry rather than by a flag of its own, so a handler that was taken
    // away is put back by the next request.
    if (MethodChannel::isServed(kChannel, MethodChannel::End::App))
        return;
    channel().setMethodCallHandler(
        [](const QString &method, const QVariant &arguments) { return onHostCall(method, arguments); });
}

Observable<bool> &DesktopWindow::fullscreen()
{
    static Observable<bool> state(false);
    return state;
}

bool DesktopWindow::wantsFullscreen()
{
    const Queue &q = queue();
    // A pending isFullscreen alone sets no target, hence the second test.
    if (q.pending > 0 && q.wanted)
        return *q.wanted;
    return fullscreen().value();
}

QCoro::Task<void> DesktopWindow::setFullscreen(bool on, QString reason)
{
    // Recorded before queueing, so wantsFullscreen() gives the new target at once, while the host
    // is still to be asked.
    queue().wanted = on;
    auto queued = enqueue(QStringLiteral("setFullscreen"), [on, reason] { return apply(on, reason); });
    co_await std::move(queued);
}

QCoro::Task<void> DesktopWindow::toggleFullscreen(QString why)
{
    // Based on the target, not the published state: from windowed, two quick toggles want true,
    // then false.
    queue().wanted = !wantsFullscreen();
    auto queued = enqueue(QStringLiteral("toggleFullscreen"), [why] { return toggle(why); });
    co_await std::move(queued);
}

QCoro::Task<bool> DesktopWindow::isFullscreen()
{
    auto queued = enqueue(QStringLiteral("isFullscreen"), [] { return refresh(); });
    co_await std::move(queued);
    // If the host did not answer, this is the last known value.
    co_return fullscreen().value();
}

QCoro::Task<void> DesktopWindow::setKeepSystemAwake(bool on)
{
    // Failure is only logged; setQuitInProgress and exitNow let a MethodChannelError reach their
    // caller instead.
    try {
        auto call = channel().invokeMethod(QStringLiteral("setKeepSystemAwake"), on);
        co_await std::move(call);
    } catch (const MethodChannelError &e) {
        qCDebug(lcShell, "window: setKeepSystemAwake(%d) failed: %s", on, e.what());
    }
}

QCoro::Task<void> DesktopWindow::setQuitInProgress(bool on)
{
    auto call = channel().invokeMethod(QStringLiteral("setQuitInProgress"), on);
    co_await std::move(call);
}

QCoro::Task<void> DesktopWindow::exitNow()
{
    auto call = channel().invokeMethod(QStringLiteral("exitNow"));
    co_await std::move(call);
}

FullscreenWindow &DesktopWindow::fullscreenWindow()
{
    static DesktopFullscreenWindow window;
    return window;
}

int DesktopWindow::pendingRequests()
{
    return queue().pending;
}

} // namespace zv
