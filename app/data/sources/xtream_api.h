#pragma once

#include "data/models/category.h"
#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "data/models/xtream_account.h"
#include "data/sources/provider_guard.h"
#include "data/sources/xtream_answer_decoder.h"
#include "data/sources/xtream_errors.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace zv {

class Clock;

// Whether authenticate insists on an account status of "active".
enum class RequireActive { no, yes };

struct XtreamApiOptions
{
    // Waits between attempts. Null: the governor's clock (ProviderGuard::clock()).
    Clock *clock = nullptr;
    // Connection and attempt time-outs. Null: the system clock.
    Clock *timeoutClock = nullptr;
    // Trusted for https on top of the system's certificates (tests add their own CA).
    QList<QSslCertificate> extraCaCertificates;
};

// The client of one Xtream-Codes line: one base URL with one user name and password.
//
// Every attempt is admitted and paced by the host's governor (HostGuard) and passes the
// program-wide gate of two Xtream requests in flight; transient failures are retried with
// growing waits. Failures reach callers as XtreamException (or ProviderPausedException /
// RequestCancelledException); their messages are fixed texts that never carry credentials.
//
// Threads: UI thread only. Large answers are decoded on worker threads and only the finished
// models come back. Requests in flight keep the client's internals alive, so the client may be
// destroyed (which disposes it) while they run; they then fail as after dispose().
class XtreamApi
{
public:
    static constexpr std::chrono::seconds connectTimeout{10};
    static constexpr int maxConnectionsPerHost = 2;
    static constexpr std::chrono::seconds requestTimeout{20};
    static constexpr std::chrono::seconds listTimeout{60};
    static constexpr int maxRetries = 3;
    // Bodies longer than this many characters are decoded on a worker thread.
    static constexpr qsizetype inlineJsonLimit = 1'000'000;
    // Largest answer read: several times the biggest catalogue list a panel sends. A larger
    // one (or a larger Content-Length) fails at once as a parse failure, without retries.
    static constexpr qint64 maxAnswerBytes = 512LL * 1024 * 1024;
    // At most this many Xtream requests are between their gate slot and their end, program-wide.
    static constexpr int gateSlots = 2;

    XtreamApi(const QString &baseUrl, QString username, QString password, XtreamApiOptions options = {});
    ~XtreamApi();
    XtreamApi(const XtreamApi &) = delete;
    XtreamApi &operator=(const XtreamApi &) = delete;

    // Normalised by StreamUrlBuilder::normaliseBase.
    const QString &baseUrl() const;
    const QString &username() const;
    const QString &password() const;
    // The governor of this client's host.
    std::shared_ptr<HostGuard> guard() const;

    QCoro::Task<XtreamAccount> authenticate(RequireActive requireActive = RequireActive::yes, RequestContext context = {});

    QCoro::Task<QList<Category>> getLiveCategories(RequestContext context = {});
    QCoro::Task<QList<Category>> getVodCategories(RequestContext context = {});
    QCoro::Task<QList<Category>> getSeriesCategories(RequestContext context = {});

    // All items when no category is given. 60 s per attempt; decoded on a worker thread.
    QCoro::Task<QList<LiveChannel>> getLiveStreams(std::optional<QString> categoryId = std::nullopt, RequestContext context = {});
    QCoro::Task<QList<Movie>> getVodStreams(std::optional<QString> categoryId = std::nullopt, RequestContext context = {});
    QCoro::Task<QList<Series>> getSeries(std::optional<QString> categoryId = std::nullopt, RequestContext context = {});
    // The same requests, with the answer checked on a worker thread and handed back unread, for
    // a caller that reads its items one at a time (XtreamAnswerDecoder::read…). They fail as the
    // three above do.
    QCoro::Task<XtreamAnswerDecoder::CheckedList> getLiveStreamsChecked(std::optional<QString> categoryId, RequestContext context);
    QCoro::Task<XtreamAnswerDecoder::CheckedList> getVodStreamsChecked(std::optional<QString> categoryId, RequestContext context);
    QCoro::Task<XtreamAnswerDecoder::CheckedList> getSeriesChecked(std::optional<QString> categoryId, RequestContext context);

    // An answer that is not a JSON object fails with kind `parse`.
    QCoro::Task<Series> getSeriesInfo(QString seriesId, RequestContext context = {});
    QCoro::Task<Movie> getVodInfo(QString vodId, RequestContext context = {});

    // The next programmes of a channel (limit 6); an answer that is not an object is empty.
    QCoro::Task<QList<EpgProgramme>> getShortEpg(QString streamId, RequestContext context = {});
    // The channel's whole guide table, read like the short guide.
    QCoro::Task<QList<EpgProgramme>> getSimpleDataTable(QString streamId, RequestContext context = {});

    // Whether background work for this line would be refused right now, as the error it would
    // fail with.
    std::optional<ProviderPausedException> backgroundPause(BudgetCheck budget = BudgetCheck::include, bool walker = false) const;
    // How long until background work for this line may start again (zero: now).
    std::chrono::microseconds backgroundResumeIn() const;

    // Closes the client for good: requests in flight fail without retry, waiting ones fail when
    // they resume, later ones fail at once.
    void dispose();
    bool isClosed() const;

    // Whether a transport failure means the provider did not answer (refused, reset, no
    // connection within the connect time-out). Time-outs, failed name lookups, local network
    // and TLS failures and a closed client do not count. Takes the HTTP client's errors, for
    // example the cause of an XtreamException; anything else is false.
    static bool isNoAnswer(const std::exception_ptr &error);
    static bool isNoAnswer(const std::exception &error);

    // A Retry-After value: whole seconds, or an HTTP date measured from the wall clock of
    // `clock` (may be negative). None when absent, blank or unreadable.
    static std::optional<std::chrono::microseconds> retryAfter(QByteArrayView value);
    static std::optional<std::chrono::microseconds> retryAfter(QByteArrayView value, const Clock &clock);

    // The program-wide gate, for tests and diagnostics.
    static int requestsInFlight();
    static int requestsWaitingAtGate();

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace zv
