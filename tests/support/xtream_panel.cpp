/*
 * Answers player_api requests from an account and a generated catalogue, and lets a test bend
 * those answers with faults. The route hands a request to State::respond, which builds the normal
 * reply first, then picks a fault and passes the reply through it. A fault is a function from the
 * normal reply to the one sent, so it can replace, delay or damage it. Account, catalogue, faults
 * and stored answers sit in one State behind one mutex, shared by the test's setters and the
 * server's responder. Request logs are kept by the server, not by State.
 */
#include "support/xtream_panel.h"

#include "support/test_ca.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTimeZone>

#include <optional>

namespace zv::test {

namespace {

// Compared with the size of a single answer, not with the sum of the stored ones: an answer of
// exactly 4,194,304 bytes is still kept, one byte more is not.
constexpr qsizetype kKeptAnswerBytes = 4 << 20;

const QString kApiPath = QStringLiteral("/player_api.php");
const QString kTimeshiftPrefix = QStringLiteral("/timeshift/");

// A few MPEG-TS null packets: enough for a client to see a transport stream begin.
StandInReply timeshiftReply()
{
    // 0x47 is the sync byte, the low five bits of 0x1F and the 0xFF after them make PID 0x1FFF
    // (null packet), and 0x10 marks payload only. Sixteen packets of 188 bytes give a body of 3008
    // bytes.
    QByteArray packet(188, char(0xFF));
    packet[0] = char(0x47);
    packet[1] = char(0x1F);
    packet[2] = char(0xFF);
    packet[3] = char(0x10);
    StandInReply reply;
    reply.body = packet.repeated(16);
    reply.headers.set("Content-Type", "video/mp2t");
    return reply;
}

StandInReply jsonReply(const QByteArray &body)
{
    return StandInReply::text(body, "application/json");
}

QByteArray httpDate(const QDateTime &when)
{
    // The time must be converted to UTC first, because the quoted GMT is literal text and converts
    // nothing. The C locale keeps day and month names English on any machine: 1700000000 becomes
    // "Tue, 14 Nov 2023 22:13:20 GMT".
    return QLocale::c()
        .toString(when.toTimeZone(QTimeZone::utc()), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

QString actionOf(const StandInRequest &request)
{
    return request.queryValue(QStringLiteral("action"));
}

} // namespace

// ---- faults ------------------------------------------------------------------------------

PanelFault PanelFault::none()
{
    return {[](const StandInReply &normal) { return normal; }};
}

PanelFault PanelFault::status(int status, const QByteArray &body, const QByteArray &contentType)
{
    // Captures by value, since the fault runs long after this call has returned. An empty body
    // drops the content type as well, so the contentType argument counts only when there is
    // something to describe.
    return {[=](const StandInReply &) { return StandInReply::text(body, body.isEmpty() ? QByteArray() : contentType, status); }};
}

PanelFault PanelFault::serverError(int status)
{
    // The body text stays the same whatever status is passed.
    return PanelFault::status(status, "Service Unavailable");
}

PanelFault PanelFault::htmlError(int status)
{
    const QByteArray page = "<!DOCTYPE html>\n<html><head><title>" + QByteArray::number(status)
        + " Error</title></head><body><h1>" + QByteArray::number(status)
        + "</h1><p>The server could not answer your request.</p><hr><address>nginx</address></body></html>\n";
    return PanelFault::status(status, page, "text/html");
}

PanelFault PanelFault::tooManyRequests(int retryAfterSeconds)
{
    return tooManyRequestsRaw(QByteArray::number(retryAfterSeconds));
}

PanelFault PanelFault::tooManyRequestsUntil(const QDateTime &when)
{
    return tooManyRequestsRaw(httpDate(when));
}

PanelFault PanelFault::tooManyRequestsRaw(const QByteArray &retryAfter)
{
    return {[=](const StandInReply &) {
        return StandInReply::text("Too Many Requests", "text/plain", 429).withHeader("Retry-After", retryAfter);
    }};
}

PanelFault PanelFault::emptyBody()
{
    return {[](const StandInReply &) { return StandInReply::text({}, "text/html; charset=UTF-8"); }};
}

PanelFault PanelFault::body(const QByteArray &body, const QByteArray &contentType)
{
    return {[=](const StandInReply &) { return StandInReply::text(body, contentType); }};
}

PanelFault PanelFault::reset()
{
    // Starts from a default reply rather than the normal one, so nothing of the normal answer is
    // left in it.
    return {[](const StandInReply &) {
        StandInReply reply;
        reply.fault = StandInReply::Fault::ResetBeforeHead;
        return reply;
    }};
}

PanelFault PanelFault::closeWithoutAnswer()
{
    return {[](const StandInReply &) {
        StandInReply reply;
        reply.fault = StandInReply::Fault::CloseWithoutAnswer;
        return reply;
    }};
}

PanelFault PanelFault::stall(int ms)
{
    // The normal reply arrives const, so it is copied and only the delay is set. The waiting is
    // not done here: the state's lock is released before the server sees the reply.
    return {[=](const StandInReply &normal) {
        StandInReply reply = normal;
        reply.headDelayMs = ms;
        return reply;
    }};
}

PanelFault PanelFault::stallBody(qint64 afterBytes, int ms)
{
    return {[=](const StandInReply &normal) {
        StandInReply reply = normal;
        reply.stallAt = afterBytes;
        reply.stallMs = ms;
        return reply;
    }};
}

PanelFault PanelFault::stallBody(qint64 afterBytes, std::shared_ptr<StandInGate> gate)
{
    // The lambda holds its own share of the gate, so the gate lives as long as the fault does. Set
    // as a standing fault, it gives the same gate to each reply.
    return {[=](const StandInReply &normal) {
        StandInReply reply = normal;
        reply.stallAt = afterBytes;
        reply.stallGate = gate;
        return reply;
    }};
}

PanelFault PanelFault::slowBody(int chunkBytes, int intervalMs)
{
    return {[=](const StandInReply &normal) {
        StandInReply reply = normal;
        reply.slowChunkBytes = chunkBytes;
        reply.slowIntervalMs = intervalMs;
        return reply;
    }};
}

PanelFault PanelFault::resetMidBody(qint64 afterBytes)
{
    return {[=](const StandInReply &normal) {
        StandInReply reply = normal;
        reply.fault = StandInReply::Fault::ResetMidBody;
        reply.faultAt = afterBytes;
        return reply;
    }};
}

// ---- the panel ---------------------------------------------------------------------------

struct XtreamPanel::State
{
    // Guards the account, the catalogue, both fault tables and both answer tables. The helpers
    // below do not lock; respond takes the mutex for them. port and tls are written once, before
    // the route exists.
    mutable QMutex mutex;
    XtreamPanelAccount account;
    XtreamCatalogue catalogue;
    QHash<QString, QList<PanelFault>> queued;
    QHash<QString, PanelFault> standing;
    // Generated answers by action and id: the big lists take a while to write.
    QHash<QString, QByteArray> answers;
    // Set by the test, by action and id.
    QHash<QString, QByteArray> scripted;
    quint16 port = 0;
    bool tls = false;

    // Looks in four places in order: queued for the action, queued for anyAction, standing for the
    // action, standing for anyAction. With a queued for the action, b queued for anyAction and c
    // standing, successive requests get a, b, c, c. Queued faults are used up, standing ones are
    // returned as copies and stay.
    std::optional<PanelFault> takeFault(const QString &action)
    {
        for (const QString &key : {action, anyAction}) {
            auto it = queued.find(key);
            // A used-up list stays in the table, and takeFirst must not be called on an empty one.
            if (it != queued.end() && !it->isEmpty())
                return it->takeFirst();
        }
        for (const QString &key : {action, anyAction}) {
            auto it = standing.find(key);
            if (it != standing.end())
                return *it;
        }
        return std::nullopt;
    }

    // Built anew for each request, so a changed account shows at once. The panel's clock is the
    // catalogue's guideAnchor, not the real time, which keeps "now" in step with the generated
    // guide.
    QByteArray accountJson() const
    {
        QJsonObject user{
            {QStringLiteral("username"), account.username},
            {QStringLiteral("password"), account.password},
            {QStringLiteral("message"), QStringLiteral("Welcome to the stand-in panel")},
            {QStringLiteral("auth"), 1},
            {QStringLiteral("status"), account.status},
            {QStringLiteral("exp_date"), account.expiry > 0 ? QJsonValue(QString::number(account.expiry)) : QJsonValue()},
            {QStringLiteral("is_trial"), account.trial ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("active_cons"), QString::number(account.activeConnections)},
            {QStringLiteral("created_at"), QStringLiteral("1600000000")},
            {QStringLiteral("max_connections"), QString::number(account.maxConnections)},
            {QStringLiteral("allowed_output_formats"), QJsonArray{QStringLiteral("m3u8"), QStringLiteral("ts"), QStringLiteral("rtmp")}},
        };
        const QString portText = QString::number(port);
        QJsonObject server{
            {QStringLiteral("url"), standInHost()},
            {QStringLiteral("port"), portText},
            {QStringLiteral("https_port"), portText},
            {QStringLiteral("server_protocol"), tls ? QStringLiteral("https") : QStringLiteral("http")},
            {QStringLiteral("rtmp_port"), QStringLiteral("1935")},
            {QStringLiteral("timezone"), QStringLiteral("UTC")},
            {QStringLiteral("timestamp_now"), catalogue.guideAnchor},
            {QStringLiteral("time_now"), QDateTime::fromSecsSinceEpoch(catalogue.guideAnchor, QTimeZone::utc())
                                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        };
        return QJsonDocument(QJsonObject{{QStringLiteral("user_info"), user}, {QStringLiteral("server_info"), server}})
            .toJson(QJsonDocument::Compact);
    }

    // Checks run in a fixed order: credentials, account answer, scripted answer, stored answer,
    // generated answer. The caller must hold the mutex, because a generated answer may be written
    // to the table.
    StandInReply normalAnswer(const StandInRequest &request)
    {
        const QString action = actionOf(request);
        if (request.queryValue(QStringLiteral("username")) != account.username
            || request.queryValue(QStringLiteral("password")) != account.password) {
            // Panels tell a wrong line by auth 0; actions of a wrong line are refused outright.
            if (action.isEmpty())
                return jsonReply(R"({"user_info":{"auth":0}})");
            return StandInReply::text({}, {}, 401);
        }
        if (action.isEmpty())
            return jsonReply(accountJson());

        // Which query parameter carries the id depends on the action, and setAnswer must be given
        // that same id to match. For series_id=5003 the scripted key is "get_series_info", a
        // newline, then "5003".
        QString id;
        if (action == QLatin1String("get_series_info"))
            id = request.queryValue(QStringLiteral("series_id"));
        else if (action == QLatin1String("get_vod_info"))
            id = request.queryValue(QStringLiteral("vod_id"));
        else if (action == QLatin1String("get_short_epg") || action == QLatin1String("get_simple_data_table"))
            id = request.queryValue(QStringLiteral("stream_id"));
        else
            id = request.queryValue(QStringLiteral("category_id"));
        // Scripted answers come before the limit is read, so one answer serves every limit.
        // Requests without an action have already returned above.
        if (const auto fixed = scripted.constFind(action + QLatin1Char('\n') + id); fixed != scripted.constEnd())
            return jsonReply(*fixed);
        bool limitOk = false;
        // An absent, non-numeric or overflowing limit becomes 4; zero and negative numbers parse
        // and are passed on as they are.
        int limit = request.queryValue(QStringLiteral("limit")).toInt(&limitOk);
        if (!limitOk)
            limit = 4;

        const QString key = action + QLatin1Char('\n') + id + QLatin1Char('\n') + QString::number(limit);
        auto it = answers.find(key);
        if (it != answers.end())
            return jsonReply(*it);
        // A large catalogue's whole lists are made afresh each time rather than kept, so that a
        // bench's memory holds only what the client under test holds.
        const QByteArray made = catalogue.answer(action, id, limit);
        if (made.size() > kKeptAnswerBytes)
            return jsonReply(made);
        return jsonReply(*answers.insert(key, made));
    }

    // The lock is held for the whole answer, so a setter takes effect between requests, never
    // within one. QMutex is not recursive: a custom fault's apply must not call the panel's
    // setters or it deadlocks. Faults also apply to requests with wrong credentials.
    StandInReply respond(const StandInRequest &request)
    {
        QMutexLocker lock(&mutex);
        const StandInReply normal = normalAnswer(request);
        if (const std::optional<PanelFault> fault = takeFault(actionOf(request)))
            return fault->apply(normal);
        return normal;
    }
};

XtreamPanel::XtreamPanel(Transport transport)
    : m_state(std::make_shared<State>())
    , m_server(std::make_unique<StandInServer>(transport))
{
    // The port is known only once the server exists. It is stored before the route is added, so no
    // responder can read it unset.
    m_state->port = m_server->port();
    m_state->tls = transport == Transport::Tls;
    // The responder holds the state weakly, so the route does not keep it alive; if the state is
    // gone, the request gets 503.
    std::weak_ptr<State> weak = m_state;
    m_server->route("*", kApiPath, [weak](const StandInRequest &request) {
        if (const auto state = weak.lock())
            return state->respond(request);
        return StandInReply::withStatus(503);
    });
    // A fixed reply that bypasses respond: credentials, faults and catalogue have no effect on it.
    m_server->route("GET", kTimeshiftPrefix, timeshiftReply(), StandInServer::PathMatch::Prefix);
}

QStringList XtreamPanel::timeshiftPaths() const
{
    QStringList paths;
    for (const StandInRequest &request : m_server->requests())
        if (request.path.startsWith(kTimeshiftPrefix))
            paths.append(request.path);
    return paths;
}

// Members would be destroyed in this order anyway, being declared state first; the explicit reset
// keeps it so if they are ever reordered.
XtreamPanel::~XtreamPanel()
{
    // The server goes first, so no responder runs on a state that is being torn down.
    m_server.reset();
}

QString XtreamPanel::baseUrl() const
{
    QString url = m_server->url(QStringLiteral("/")).toString();
    // Callers append paths that begin with a slash, so a trailing one would be doubled.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QList<QSslCertificate> XtreamPanel::caCertificates()
{
    return {TestCa::shared().caCertificate()};
}

QString XtreamPanel::refusedBaseUrl()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. It must be read before close, after which
    // serverPort returns 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void XtreamPanel::setAccount(const XtreamPanelAccount &account)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->account = account;
}

XtreamPanelAccount XtreamPanel::account() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->account;
}

void XtreamPanel::setCatalogue(const XtreamCatalogue &catalogue)
{
    QMutexLocker lock(&m_state->mutex);
    // An equal catalogue would generate the same bytes, so the stored answers are kept. A
    // different one must clear them, because their keys say nothing of the catalogue. Scripted
    // answers survive either way.
    if (m_state->catalogue == catalogue)
        return;
    m_state->catalogue = catalogue;
    m_state->answers.clear();
}

XtreamCatalogue XtreamPanel::catalogue() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->catalogue;
}

void XtreamPanel::setAnswer(const QString &action, const QString &id, const QByteArray &json)
{
    QMutexLocker lock(&m_state->mutex);
    // A second call with the same action and id replaces the first. The bytes are not checked to
    // be JSON.
    m_state->scripted.insert(action + QLatin1Char('\n') + id, json);
}

void XtreamPanel::queueFaults(const QString &action, QList<PanelFault> faults)
{
    QMutexLocker lock(&m_state->mutex);
    // Appends behind faults still waiting. Queueing serverError, none, emptyBody gives a 503, a
    // normal answer, an empty body, then normal answers again unless another fault applies.
    m_state->queued[action].append(std::move(faults));
}

void XtreamPanel::setFault(const QString &action, PanelFault fault)
{
    QMutexLocker lock(&m_state->mutex);
    // One standing fault per action: a new one replaces the old and leaves the queue alone.
    m_state->standing.insert(action, std::move(fault));
}

void XtreamPanel::clearFaults()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->queued.clear();
    m_state->standing.clear();
}

// Filters the server's log by path and action only, so requests refused for wrong credentials
// count too. The state's mutex is not needed.
QList<StandInRequest> XtreamPanel::requests(const QString &action) const
{
    QList<StandInRequest> out;
    for (const StandInRequest &request : m_server->requestsTo(kApiPath)) {
        if (action == anyAction || actionOf(request) == action)
            out.append(request);
    }
    return out;
}

int XtreamPanel::requestCount(const QString &action) const
{
    return static_cast<int>(requests(action).size());
}

// Leaves faults, scripted answers and stored answers as they are.
void XtreamPanel::clearRequests()
{
    m_server->clearRecords();
}

} // namespace zv::test
