/*
 * A small local HTTP server logs each request to its route, queues it together with its open
 * responder, and answers from the front of that queue. When not holding, the handler releases one
 * entry straight away; when holding, entries wait for releaseOne or releaseAll. The reply is
 * worked out at release, not on arrival, so a responder set in between also applies to requests
 * already waiting.
 */
#include "support/poster_service.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

namespace zv::test {

struct PosterService::Held
{
    PosterServiceRequest request;
    QHttpServerResponder responder;
    // The responder does not notice a client that gave up.
    QPointer<QTcpSocket> socket;
};

QString PosterServiceRequest::value(const QString &name) const
{
    // The first match wins when a name is repeated; a missing name gives an empty string, just
    // like a name sent without a value.
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

namespace {

PosterServiceRequest posterServiceRequestOf(const QHttpServerRequest &request)
{
    PosterServiceRequest out;
    out.rawQuery = request.url().query(QUrl::FullyEncoded).toLatin1();
    // Splitting an empty query would still yield one empty part and log a nameless pair.
    if (out.rawQuery.isEmpty())
        return out;
    // Split while still encoded, so an escaped "&" stays inside its value: title=A%26B becomes the
    // pair title, "A&B". Only the first "=" separates, so a=b=c gives "b=c".
    for (const QByteArray &pair : out.rawQuery.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        out.query.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
    }
    return out;
}

} // namespace

PosterService::PosterService()
    : m_responder([](const PosterServiceRequest &request) {
        const QJsonObject body{{QStringLiteral("url"), posterFor(request.value(QStringLiteral("title")))}};
        return PosterServiceReply{200, QJsonDocument(body).toJson(QJsonDocument::Compact)};
    })
{
    m_server.route(QStringLiteral("/api/poster.php"), [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        m_requests.append(posterServiceRequestOf(request));
        // Taken before the responder is moved into the queue entry.
        QPointer<QTcpSocket> socket = responder.socket();
        m_held.push_back(std::make_unique<Held>(Held{m_requests.last(), std::move(responder), socket}));
        if (!m_holding)
            releaseOne();
    });
    // With no port given, the system picks a free one, so several services can run side by side.
    m_port = m_server.listen(QHostAddress::LocalHost);
}

PosterService::~PosterService()
{
    // Waiting requests are answered while the server still exists, so whatever the responder
    // captured must live at least as long as this object.
    releaseAll();
}

QUrl PosterService::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QString PosterService::posterFor(const QString &title)
{
    return QStringLiteral("http://posters.example/service/") + QString::fromLatin1(QUrl::toPercentEncoding(title)) + QStringLiteral(".jpg");
}

void PosterService::setResponder(Responder responder)
{
    m_responder = std::move(responder);
}

void PosterService::setReply(const PosterServiceReply &reply)
{
    m_responder = [reply](const PosterServiceRequest &) { return reply; };
}

int PosterService::heldCount() const
{
    return int(m_held.size());
}

void PosterService::setHolding(bool holding)
{
    // This answers nothing by itself: entries already queued stay there until released.
    m_holding = holding;
}

bool PosterService::releaseOne()
{
    if (m_held.empty())
        return false;
    // Taken off the queue before answering, so a responder that calls heldCount or releaseOne does
    // not meet the same entry again.
    const std::unique_ptr<Held> held = std::move(m_held.front());
    m_held.pop_front();
    answer(*held);
    return true;
}

void PosterService::releaseAll()
{
    while (releaseOne()) {
    }
}

void PosterService::answer(Held &held)
{
    // The client is gone, so the responder is not asked; the entry is still used up and releaseOne
    // still returns true.
    if (!held.socket)
        return;
    const PosterServiceReply reply = m_responder(held.request);
    held.responder.write(reply.body, reply.contentType, static_cast<QHttpServerResponder::StatusCode>(reply.status));
}

} // namespace zv::test
