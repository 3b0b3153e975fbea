#pragma once

#include "core/async/ready_latch.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include <mpv/client.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zv {

// A failed libmpv call; the text is mpv_error_string of the code.
class MpvError : public std::runtime_error
{
public:
    explicit MpvError(int code);
    int code() const { return m_code; }

private:
    int m_code;
};

// Keeps one libmpv core alive for a holder on any thread (the UI side, a render context).
// When the last holder lets go, the core is torn down with mpv_terminate_destroy on a thread
// of its own, never on the thread that let go.
using MpvCoreHold = std::shared_ptr<mpv_handle>;

// For a reader on another thread holding a client handle of its own (see createClient):
// a property as text, and the end of that handle. Safe on any thread.
std::optional<QString> mpvClientPropertyText(mpv_handle *client, const char *name);
void destroyMpvClient(mpv_handle *client);

// One libmpv core as the UI thread sees it.
//
// Threads: the object and every call on it belong to the UI thread. libmpv's wakeup callback
// only queues a drain of the event queue onto the UI thread; replies, property changes and log
// messages are then delivered as signals and resumed awaits, one event at a time.
class MpvCore : public QObject
{
    Q_OBJECT
public:
    using Options = std::vector<std::pair<QByteArray, QByteArray>>;

    // Creates and initialises a core with `options` set before initialisation (the ones that
    // only work then, such as config=no). Answers null and the reason when libmpv refuses.
    static std::unique_ptr<MpvCore> create(const Options &options, QString *whyNot = nullptr);
    ~MpvCore() override;

    // False once shut down: every call then fails at once without touching libmpv.
    bool isAlive() const { return m_handle != nullptr; }

    // Sets a property without waiting for the answer; a failure is only logged.
    void setPropertyLater(const char *name, const QVariant &value);
    QCoro::Task<void> setProperty(QByteArray name, QVariant value);
    QCoro::Task<QVariant> property(QByteArray name);
    // A command with its arguments as separate nodes: a URL or an option is never spliced
    // into a command string.
    QCoro::Task<QVariant> command(QVariantList arguments);
    // Reads a property as libmpv's text right away (a short lock inside libmpv); none when
    // the property is unavailable or the core is shut down.
    std::optional<QString> propertyText(const char *name) const;

    // Property changes arrive as propertyChanged(id, value); ids are the caller's.
    void observe(quint64 id, const char *name);
    void requestLogMessages(const char *minLevel);
    // libmpv waits at the hook until it is continued; the core continues it at once and
    // then tells hookRan.
    void addHook(const char *name, int priority);

    // A separate client handle on the same core for a reader on another thread; that reader
    // owns it and destroys it with mpv_destroy. The core is not torn down under it. Null once
    // shut down.
    mpv_handle *createClient(const char *name) const;

    // A hold on the core for a render context (see MpvCoreHold). Null once shut down.
    MpvCoreHold hold() const { return m_hold; }

    // Stops delivering events, fails every pending call and gives up the UI side's hold. The
    // core itself goes once no other holder is left; this waits for that at most `limit`.
    QCoro::Task<void> shutdown(std::chrono::milliseconds limit);

    // Cores created and not yet torn down in this process, and a wait until there are none.
    static int liveCores();
    static QCoro::Task<void> waitUntilNoCores(std::chrono::milliseconds limit);

Q_SIGNALS:
    void propertyChanged(quint64 id, const QVariant &value);
    void logMessage(const QString &prefix, const QString &level, const QString &text);
    void fileLoaded();
    void hookRan(const QString &name);
    void fileEnded(int reason, int error);

private:
    struct Pending;
    explicit MpvCore(mpv_handle *handle);
    static void onWakeup(void *self);
    void drain();
    void dispatch(const mpv_event &event);
    void complete(quint64 id, int error, QVariant value);
    std::pair<quint64, std::shared_ptr<Pending>> newPending();
    QCoro::Task<QVariant> awaitPending(std::shared_ptr<Pending> pending);

    mpv_handle *m_handle = nullptr;
    MpvCoreHold m_hold;
    ReadyLatch m_tornDown;
    std::atomic<bool> m_drainQueued{false};
    quint64 m_nextRequest = 1;
    std::unordered_map<quint64, std::shared_ptr<Pending>> m_pending;
};

} // namespace zv
