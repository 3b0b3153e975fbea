#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

class QHttpServerResponder;

namespace zv::test {

// A request to the poster directory as it arrived.
struct PosterServiceRequest
{
    // The query as sent, still percent-encoded.
    QByteArray rawQuery;
    // Split at "&" and "=" and percent-decoded ("+" stays "+").
    QList<std::pair<QString, QString>> query;

    QString value(const QString &name) const;
};

struct PosterServiceReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
};

// A stand-in for the maker's poster directory, /api/poster.php on 127.0.0.1, with a log of what
// it was asked. Each request is answered by the responder (by default a poster address made from
// the title), or, while holding, kept open until the test lets it go, so a test can see how many
// lookups are out at once.
//
// Threads: it answers on the thread that made it, so that thread's event loop must run
// (runTask, waitUntil) for requests to arrive.
class PosterService
{
public:
    using Responder = std::function<PosterServiceReply(const PosterServiceRequest &)>;

    PosterService();
    ~PosterService();
    PosterService(const PosterService &) = delete;
    PosterService &operator=(const PosterService &) = delete;

    // "http://127.0.0.1:<port>", the maker's service base for the test.
    QUrl baseUrl() const;
    // The address the default responder gives for a title.
    static QString posterFor(const QString &title);

    void setResponder(Responder responder);
    void setReply(const PosterServiceReply &reply);

    // While holding, requests are logged but not answered.
    void setHolding(bool holding);
    int heldCount() const;
    // Answers the oldest held request; false when none is held.
    bool releaseOne();
    void releaseAll();

    QList<PosterServiceRequest> requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }

private:
    struct Held;
    void answer(Held &held);

    QHttpServer m_server;
    quint16 m_port = 0;
    Responder m_responder;
    bool m_holding = false;
    std::deque<std::unique_ptr<Held>> m_held;
    QList<PosterServiceRequest> m_requests;
};

} // namespace zv::test
