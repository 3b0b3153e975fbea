#pragma once

#include "core/async/life_guard.h"
#include "state/recording_lines.h"

#include <QCoroTask>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class Clock;
class HttpReply;
class HttpResponder;
struct HttpRequestHead;

Q_DECLARE_LOGGING_CATEGORY(lcTimeshiftRelay)

// Serves each running recording to the player while the recorder still writes it: an endless
// MPEG-TS stream over HTTP on 127.0.0.1 that starts 4 MiB behind the end of the file, follows
// it as it grows, goes on to the next part file when the recorder rolls over, and ends once the
// recording has stopped and all of it has been sent.
//
// A route's path carries a random token ("/rec-<id>-<token>.ts"), so only whoever was handed the
// URL can read the recording, and a request must name the relay as "127.0.0.1:<port>" in its Host
// field, so a web page cannot reach it through a name of its own that points at this computer.
// Only GET and HEAD are answered.
//
// Threads: the interface thread. All waits are on the clock given.
class TimeshiftRelay : public QObject, public RecordingRelay
{
    Q_OBJECT
public:
    explicit TimeshiftRelay(Clock &clock, QObject *parent = nullptr);
    // Stops every route: streams still open are cut.
    ~TimeshiftRelay() override;

    // Routes recording `id` to its first part file and returns its URL, binding the server when
    // none runs. A route the id still has keeps its URL and takes the new file. None when the
    // server cannot bind; the route stays registered and a later start tries again.
    std::optional<QString> start(const QString &filePath, qint64 id) override;
    // Ends the route of `id`: streams following it send what its current part holds, then end;
    // new requests for it get 404. The last route's stop, or a stop without id, closes the
    // server and cuts every stream at once.
    void stop(std::optional<qint64> id = std::nullopt) override;

    bool isServing() const;
    // The port served on, 0 when stopped.
    quint16 port() const;

    static constexpr qint64 kLeadBytes = 4 * 1024 * 1024;
    static constexpr qint64 kReadBytes = 1024 * 1024;
    static constexpr int kPacketBytes = 188;

private:
    struct Route;

    QCoro::Task<void> handle(const HttpRequestHead &request, HttpReply &reply);
    QCoro::Task<void> stream(std::shared_ptr<Route> route, HttpReply &reply, LifeCheck alive);
    void closeServer();

    Clock &m_clock;
    std::unique_ptr<HttpResponder> m_server;
    // By route path; a stopped route leaves the map, and the streams that follow it keep its
    // state to see it stopped.
    QHash<QString, std::shared_ptr<Route>> m_routes;
    LifeGuard m_life;
};

} // namespace zv
