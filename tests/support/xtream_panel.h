#pragma once

#include "support/stand_in_server.h"
#include "support/xtream_catalogue.h"

#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zv::test {

// The line the stand-in panel accepts and the account it reports for it.
struct XtreamPanelAccount
{
    QString username = QStringLiteral("panel_user");
    QString password = QStringLiteral("panel_pass");
    // Sent as given ("Active", "Expired", "Banned" …); panels capitalise it.
    QString status = QStringLiteral("Active");
    // exp_date in epoch seconds, sent as text; 0 sends null (no expiry).
    qint64 expiry = 1'900'000'000;
    int maxConnections = 1;
    int activeConnections = 0;
    bool trial = false;
};

// One scripted deviation from the panel's normal answer. Most replace the answer; a few
// (slowBody, stallBody, resetMidBody) send the normal answer badly.
struct PanelFault
{
    std::function<StandInReply(const StandInReply &normal)> apply;

    // The normal answer: holds a place in a queue, so the faults after it meet later requests.
    static PanelFault none();

    static PanelFault status(int status, const QByteArray &body = {}, const QByteArray &contentType = "text/plain");
    // 500 and above with a short text body.
    static PanelFault serverError(int status = 503);
    // The HTML error page a web server shows in front of the panel.
    static PanelFault htmlError(int status);
    // 429 with Retry-After in seconds, or as an HTTP date.
    static PanelFault tooManyRequests(int retryAfterSeconds);
    static PanelFault tooManyRequestsUntil(const QDateTime &when);
    // 429 with a Retry-After value as given (blank, unreadable …).
    static PanelFault tooManyRequestsRaw(const QByteArray &retryAfter);
    // 200 with nothing in the body.
    static PanelFault emptyBody();
    // 200 with this body.
    static PanelFault body(const QByteArray &body, const QByteArray &contentType = "application/json");
    // Accepts and reads the request, then resets the connection without a byte of answer.
    static PanelFault reset();
    static PanelFault closeWithoutAnswer();
    // No status line for `ms` (kForever: never).
    static PanelFault stall(int ms = kForever);
    // The normal answer, stopping after `afterBytes` of the body for `ms` (kForever: never).
    static PanelFault stallBody(qint64 afterBytes, int ms = kForever);
    // The same, stopping until the test opens `gate`, whose reached() tells that the answer got there.
    static PanelFault stallBody(qint64 afterBytes, std::shared_ptr<StandInGate> gate);
    // The normal answer, `chunkBytes` at a time, `intervalMs` apart.
    static PanelFault slowBody(int chunkBytes, int intervalMs);
    // The normal answer, reset after `afterBytes` of the body.
    static PanelFault resetMidBody(qint64 afterBytes);
};

// A stand-in Xtream-Codes panel on 127.0.0.1: player_api.php with every action the client
// uses, answers generated from an XtreamCatalogue, one configurable line, scripted faults and
// a log of what it was asked. Over http, or over https with the test CA. Catch-up replays
// (GET /timeshift/<user>/<pass>/<minutes>/<start>/<id>.ts) get a short TS body; the paths asked
// are in timeshiftPaths().
//
// Threads: the panel answers on the server's own thread; every function here may be called
// from the test's thread at any time.
class XtreamPanel
{
public:
    using Transport = StandInServer::Transport;
    // Matches every request in queueFaults / setFault.
    static inline const QString anyAction = QStringLiteral("*");
    // The "action" of the authentication request, which has none.
    static inline const QString authAction = QString();

    explicit XtreamPanel(Transport transport = Transport::Plain);
    ~XtreamPanel();
    XtreamPanel(const XtreamPanel &) = delete;
    XtreamPanel &operator=(const XtreamPanel &) = delete;

    // "http://127.0.0.1:<port>" (https for Tls), without a trailing slash.
    QString baseUrl() const;
    // Trust these for the Tls panel.
    static QList<QSslCertificate> caCertificates();
    // A base URL on 127.0.0.1 where nothing listens: connections are refused.
    static QString refusedBaseUrl();

    void setAccount(const XtreamPanelAccount &account);
    XtreamPanelAccount account() const;
    void setCatalogue(const XtreamCatalogue &catalogue);
    XtreamCatalogue catalogue() const;

    // A fixed JSON answer to `action` for `id` (the category id of list actions, "" for a
    // request without one), in place of the catalogue's; faults still apply to it.
    void setAnswer(const QString &action, const QString &id, const QByteArray &json);

    // Faults for the next requests of `action` (authAction, an action name or anyAction), used
    // once each in order before normal answers resume. Queued faults of the exact action go
    // before those of anyAction.
    void queueFaults(const QString &action, QList<PanelFault> faults);
    // A fault for every request of `action` until cleared (queued faults go first).
    void setFault(const QString &action, PanelFault fault);
    void clearFaults();

    // Requests to player_api.php, oldest first; `action` as above.
    QList<StandInRequest> requests(const QString &action = anyAction) const;
    int requestCount(const QString &action = anyAction) const;
    void clearRequests();

    // The paths of the catch-up replays asked, oldest first.
    QStringList timeshiftPaths() const;

    StandInServer &server() { return *m_server; }

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<StandInServer> m_server;
};

} // namespace zv::test
