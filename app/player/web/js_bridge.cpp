/*
 * Holds page commands back until the page can take them, then builds and runs their script. Each
 * command suspends in waitForPage on a waiter of its own, which moves from waiting for init to
 * waiting for ready. Init, the ready signal, the time limit and closing all end in settle, which
 * fixes the outcome once and queues the command's wake-up. A command that wakes to anything but
 * ready throws instead of running its script.
 */
#include "player/web/js_bridge.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/async/kept_at_exit.h"
#include "player/web/youtube_player_controller.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <nlohmann/json.hpp>

#include <coroutine>

namespace zv {

// One suspended command, shared by the waiter list and the command's own coroutine, so it outlives
// its removal from the list.
struct JsBridge::Waiter
{
    enum Outcome { pending, ready, timedOut, closed };

    bool needsInit = true;
    bool waitingForReady = false;
    Outcome outcome = pending;
    std::coroutine_handle<> handle;
    std::unique_ptr<ClockTimer> limit;
};

JsBridge::JsBridge(RunScript runScript, RunScriptWithResult runScriptWithResult, ReadyWait readyWait, Clock &clock)
    : m_runScript(std::move(runScript))
    , m_runScriptWithResult(std::move(runScriptWithResult))
    , m_clock(clock)
    , m_alive(std::make_shared<bool>(true))
{
    // The values are passed as parameters because a coroutine keeps those in its frame, while
    // captures would go with the lambda object when the constructor ends.
    auto watching = [](ReadyWait wait, std::weak_ptr<bool> alive, JsBridge *self) -> QCoro::Task<void> {
        auto waiting = wait();
        co_await std::move(waiting);
        if (alive.expired())
            co_return;
        self->releaseReady();
    }(std::move(readyWait), m_alive, this);
    Q_UNUSED(watching);
}

JsBridge::~JsBridge()
{
    // Closing queues the wake-ups, which run after the bridge is gone; the expired m_alive then
    // tells those coroutines to throw without reading a member.
    close();
    m_alive.reset();
}

QCoro::Task<void> JsBridge::run(QString functionName, std::optional<Fields> data)
{
    auto waiting = waitForPage(true);
    co_await std::move(waiting);
    // Without data the argument is empty, giving "player.playVideo();".
    const QString argument = data ? encode(*data) : QString();
    m_runScript(QStringLiteral("player.%1(%2);").arg(functionName, argument));
}

QCoro::Task<QString> JsBridge::runWithResult(QString functionName)
{
    auto waiting = waitForPage(true);
    co_await std::move(waiting);
    auto running = m_runScriptWithResult(QStringLiteral("player.%1();").arg(functionName));
    // The bridge may be gone once this resumes: nothing below touches it.
    const std::optional<QString> result = co_await std::move(running);
    co_return result.value_or(QString());
}

QCoro::Task<void> JsBridge::eval(QString script)
{
    auto waiting = waitForPage(false);
    co_await std::move(waiting);
    m_runScript(script);
}

QCoro::Task<QString> JsBridge::evalWithResult()
{
    auto waiting = waitForPage(false);
    co_await std::move(waiting);
    auto running = m_runScriptWithResult(QStringLiteral("getVideoData()"));
    const std::optional<QString> result = co_await std::move(running);
    co_return result.value_or(QString());
}

void JsBridge::completeInit()
{
    if (m_initCompleted)
        return;
    m_initCompleted = true;
    // Settling erases from m_waiters, so the loop goes over a copy.
    const auto waiters = m_waiters;
    for (const auto &waiter : waiters) {
        if (!waiter->waitingForReady)
            startReadyWait(waiter);
    }
}

void JsBridge::close()
{
    m_closed = true;
    const auto waiters = m_waiters;
    for (const auto &waiter : waiters)
        settle(waiter, Waiter::closed);
}

QString JsBridge::encode(const Fields &fields)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto &[key, value] : fields) {
        // A repeated key keeps its first place and takes the last value.
        nlohmann::ordered_json &slot = object[key.toStdString()];
        switch (value.type()) {
        case QJsonValue::Bool:
            slot = value.toBool();
            break;
        case QJsonValue::Double:
            slot = value.toDouble();
            break;
        case QJsonValue::String:
            slot = value.toString().toStdString();
            break;
        // Null lands here, and so do arrays and objects, whose content is not written.
        default:
            slot = nullptr;
            break;
        }
    }
    return QString::fromStdString(object.dump());
}

QCoro::Task<void> JsBridge::waitForPage(bool needsInit)
{
    if (m_closed)
        throw YoutubePlayerError("closed");
    if ((!needsInit || m_initCompleted) && m_ready)
        co_return;
    // Taken before suspending, as the members may no longer exist on waking.
    const std::weak_ptr<bool> alive = m_alive;
    auto waiter = std::make_shared<Waiter>();
    waiter->needsInit = needsInit;
    m_waiters.push_back(waiter);
    if (!needsInit || m_initCompleted)
        startReadyWait(waiter);

    struct Awaiter
    {
        std::shared_ptr<Waiter> waiter;
        // settle queues no wake-up for a waiter without a handle, so one already settled must not
        // suspend.
        bool await_ready() const noexcept { return waiter->outcome != Waiter::pending; }
        void await_suspend(std::coroutine_handle<> h) const
        {
            waiter->handle = h;
            keptAtExit(h.address());
        }
        void await_resume() const noexcept {}
    };
    // A named awaiter: GCC 12 destroys a braced temporary awaiter twice.
    Awaiter awaiter{waiter};
    co_await awaiter;

    // A release queued just before the bridge closed or went still counts as closed.
    if (alive.expired() || waiter->outcome == Waiter::closed || m_closed)
        throw YoutubePlayerError("closed");
    if (waiter->outcome == Waiter::timedOut)
        throw YoutubePlayerError(kTimeoutMessage);
}

void JsBridge::startReadyWait(const std::shared_ptr<Waiter> &waiter)
{
    // The limit counts from here and not from the command's start: with init at 50 s, a command
    // queued at 0 s may wait until 80 s.
    waiter->waitingForReady = true;
    if (m_ready) {
        settle(waiter, Waiter::ready);
        return;
    }
    waiter->limit = std::make_unique<ClockTimer>(m_clock);
    // The waiter owns the timer, so a strong pointer in the timer's callback would keep both alive
    // in a circle.
    const std::weak_ptr<Waiter> weak = waiter;
    waiter->limit->start(kReadyLimit, [this, weak] {
        if (const auto held = weak.lock())
            settle(held, Waiter::timedOut);
    });
}

void JsBridge::releaseReady()
{
    if (m_ready)
        return;
    m_ready = true;
    const auto waiters = m_waiters;
    for (const auto &waiter : waiters) {
        // Commands still waiting for init stay in the list; completeInit later finds m_ready set
        // and settles them at once.
        if (waiter->waitingForReady)
            settle(waiter, Waiter::ready);
    }
}

void JsBridge::settle(const std::shared_ptr<Waiter> &waiter, int outcome)
{
    // The first outcome stands: a ready signal after the time limit, or a close after ready,
    // changes nothing here.
    if (waiter->outcome != Waiter::pending)
        return;
    waiter->outcome = static_cast<Waiter::Outcome>(outcome);
    // Dropped here, even from inside its own wake-up: the timer copies what it calls first.
    waiter->limit.reset();
    // The caller must hold its own pointer: a reference into m_waiters would dangle after this.
    std::erase(m_waiters, waiter);
    if (const std::coroutine_handle<> h = waiter->handle) {
        waiter->handle = {};
        // From the event loop, so whoever settles finishes its own step first.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
}

} // namespace zv
