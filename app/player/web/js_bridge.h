#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class Clock;

// Turns player commands into scripts run in the page. A command through run() or
// runWithResult() waits for init (no limit), then every command waits for the page's ready
// signal, each with its own 30 s limit from when it started waiting; one Ready releases them
// all, and a Ready after a command's limit ran out does not bring that command back. close()
// fails every command still waiting. UI thread only.
class JsBridge
{
public:
    static constexpr std::chrono::seconds kReadyLimit{30};
    static constexpr const char *kTimeoutMessage = "YouTube player failed to initialize within 30 seconds.";

    using RunScript = std::function<void(const QString &script)>;
    using RunScriptWithResult = std::function<QCoro::Task<std::optional<QString>>(const QString &script)>;
    // The page's ready signal: completes once, on the first Ready.
    using ReadyWait = std::function<QCoro::Task<void>()>;
    // A JSON object's fields in the order they are written.
    using Fields = QList<QPair<QString, QJsonValue>>;

    JsBridge(RunScript runScript, RunScriptWithResult runScriptWithResult, ReadyWait readyWait, Clock &clock);
    ~JsBridge();
    JsBridge(const JsBridge &) = delete;
    JsBridge &operator=(const JsBridge &) = delete;

    // Runs "player.<functionName>(<data as a JSON object>);", or with no argument.
    QCoro::Task<void> run(QString functionName, std::optional<Fields> data = std::nullopt);
    // Runs "player.<functionName>();" and answers its result; the empty text when the script failed.
    QCoro::Task<QString> runWithResult(QString functionName);
    // Runs `script` as it is, once ready; it does not wait for init.
    QCoro::Task<void> eval(QString script);
    // Runs "getVideoData()" once ready and answers its result, the empty text on failure.
    QCoro::Task<QString> evalWithResult();

    void completeInit();
    bool isInitCompleted() const { return m_initCompleted; }
    bool isReady() const { return m_ready; }
    // Fails every waiting command with "closed"; later commands fail at once.
    void close();

    // The JSON object text of `fields`, keys in their order.
    static QString encode(const Fields &fields);

private:
    struct Waiter;
    QCoro::Task<void> waitForPage(bool needsInit);
    void startReadyWait(const std::shared_ptr<Waiter> &waiter);
    void releaseReady();
    void settle(const std::shared_ptr<Waiter> &waiter, int outcome);

    RunScript m_runScript;
    RunScriptWithResult m_runScriptWithResult;
    Clock &m_clock;
    bool m_initCompleted = false;
    bool m_ready = false;
    bool m_closed = false;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
    std::shared_ptr<bool> m_alive;
};

} // namespace zv
