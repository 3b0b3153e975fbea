/*
 * Tests whether the host of a stream URL answers from this network: it looks the name up, sends
 * small ranged requests to it and turns the answer or the error into a verdict. probeDelivery
 * refuses unsuitable URLs, runs the resolver under a time-out and hands the result to
 * followRequests, which walks redirects itself with an HTTP client of its own. Each run ends in a
 * DeliveryOutcome holding the verdict and what to do with the stored failure text. Only
 * probeDelivery writes that text, and after each wait it first checks that the probe still exists.
 */
#include "data/sources/delivery_probe.h"

#include "core/async/clock.h"
#include "core/async/kept_at_exit.h"
#include "core/async/timeout.h"
#include "core/http/http_client.h"

#include <QHostInfo>

#include <coroutine>

namespace zv {

namespace {

using namespace std::chrono;

// One lookup in flight: the callback only records and queues the resume, so the coroutine
// never runs (and never deletes this object) inside the lookup's own callback.
class LookupCall final : public QObject
{
public:
    // Awaiting a lookup that has already finished does not suspend. The resume queued by finish
    // then finds no waiter and does nothing.
    struct Wait
    {
        LookupCall &call;
        bool await_ready() const { return call.m_finished; }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            call.m_waiter = waiter;
            keptAtExit(waiter.address());
        }
        HostLookup await_resume() const { return call.m_result; }
    };
    Wait wait() { return Wait{*this}; }

    void finish(const QHostInfo &info)
    {
        m_finished = true;
        // A lookup that succeeds without giving any address counts as not found.
        m_result.found = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
        QMetaObject::invokeMethod(this, [this] {
            // The handle is taken out before it is resumed, so a waiter is resumed at most once.
            if (auto waiter = std::exchange(m_waiter, {}))
                waiter.resume();
        }, Qt::QueuedConnection);
    }
    bool finished() const { return m_finished; }

private:
    bool m_finished = false;
    HostLookup m_result;
    std::coroutine_handle<> m_waiter;
};

// systemHostLookup ends inside a call queued on its LookupCall, so a plain delete would destroy
// the object while that call is still running on it.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// What a probe does to the stored failure text: leave the earlier one, drop it, or replace it with
// the new reason.
enum class FailureText { keep, clear, record };

struct DeliveryOutcome
{
    DeliveryVerdict verdict = DeliveryVerdict::unknown;
    FailureText text = FailureText::keep;
    QString reason;
};

// The platform's own words for a failure: what follows the phrase and the URL, if anything.
QString systemMessage(const HttpError &error)
{
    const QString message = error.message();
    // The last "): " is the one that counts: "Failed (GET x): reset" gives "reset". A message
    // without it is returned whole.
    const qsizetype at = message.lastIndexOf(QStringLiteral("): "));
    return at >= 0 ? message.mid(at + 3) : message;
}

bool isSocketFailure(const HttpError &error)
{
    switch (error.kind()) {
    case HttpErrorKind::ConnectionRefused:
    case HttpErrorKind::RemoteClosed:
        return true;
    case HttpErrorKind::Other:
        // The kind Other is too broad to mean a blocked network, so just these three codes count;
        // the rest end as unknown.
        return error.networkError() == QNetworkReply::TemporaryNetworkFailureError
            || error.networkError() == QNetworkReply::NetworkSessionFailedError
            || error.networkError() == QNetworkReply::UnknownNetworkError;
    default:
        return false;
    }
}

DeliveryOutcome outcomeOf(const HttpError &error)
{
    // Time-outs are tested first, whatever kind the error has. A failed name lookup is recorded
    // but stays unknown, because it does not show that the host refuses connections.
    if (error.isTimeout())
        return {DeliveryVerdict::blocked, FailureText::record, QStringLiteral("timed out")};
    if (error.kind() == HttpErrorKind::HostNotFound)
        return {DeliveryVerdict::unknown, FailureText::record, QStringLiteral("dns")};
    if (error.kind() == HttpErrorKind::Tls)
        return {DeliveryVerdict::blocked, FailureText::record, QStringLiteral("tls")};
    if (isSocketFailure(error))
        return {DeliveryVerdict::blocked, FailureText::record, systemMessage(error)};
    // The default outcome is unknown with the text kept, so an unclassified error leaves the
    // reason of an earlier probe in place.
    return {};
}

QCoro::Task<DeliveryOutcome> followRequests(QUrl start, HostLookup lookup, Clock &clock, QList<QSslCertificate> extraCa)
{
    HttpClientOptions options;
    options.connectTimeout = DeliveryProbe::connectWait;
    options.decompress = false;
    // The client must hand redirects back: the loop below counts the hops and decides for each
    // whether the looked-up address applies.
    options.maxRedirects = 0;
    options.extraCaCertificates = std::move(extraCa);
    HttpClient client(options, clock);

    const QString pinnedHost = start.host();
    QUrl current = start;
    DeliveryOutcome outcome;
    try {
        // Answers of 302, 302 and 200 give reachable. A third 302 uses up the loop and leaves the
        // default, unknown.
        for (int request = 1; request <= DeliveryProbe::maxRequests; ++request) {
            HttpRequest hop;
            hop.url = current;
            hop.headers = {{"range", "bytes=0-1023"}};
            // Only hops to the starting host use the address; a redirect elsewhere is resolved by
            // its own name. The change is made on the hop and not on current, so relative
            // redirects still resolve against the name. For media.example:8080 the Host header
            // keeps the port.
            if (lookup.connectTo && current.host().compare(pinnedHost, Qt::CaseInsensitive) == 0) {
                hop.url.setHost(lookup.connectTo->toString());
                QString hostHeader = current.host();
                if (current.port() != -1)
                    hostHeader += QLatin1Char(':') + QString::number(current.port());
                hop.headers.set("Host", hostHeader.toUtf8());
            }
            hop.maxRedirects = 0;
            hop.headTimeout = DeliveryProbe::headWait;
            // The body tells nothing more; none of it is read.
            hop.stopAfterHead = true;

            auto sending = client.send(std::move(hop));
            const HttpResponse response = co_await std::move(sending);
            // An error status such as 404 or 500 also proves that the host was reached.
            if (response.status < 300 || response.status > 399) {
                outcome = {DeliveryVerdict::reachable, FailureText::clear, {}};
                break;
            }
            // Qt's HTTP stack keeps only the last of repeated Location fields, so a repeated one
            // cannot be refused here; the one Qt keeps is followed.
            const QList<QByteArray> locations = response.headers.values("location");
            // A redirect without a usable target, such as a 304 with no Location, ends as unknown.
            if (locations.size() != 1)
                break;
            const QUrl location = QUrl::fromEncoded(locations.first().trimmed(), QUrl::StrictMode);
            if (location.isEmpty() || !location.isValid())
                break;
            current = current.resolved(location);
        }
    } catch (const HttpError &error) {
        // An error on a later hop decides the verdict too, even though the first host has
        // answered.
        outcome = outcomeOf(error);
    } catch (...) {
        outcome = {};
    }
    client.close();
    co_return outcome;
}

} // namespace

const char *deliveryVerdictName(DeliveryVerdict verdict)
{
    switch (verdict) {
    case DeliveryVerdict::reachable: return "reachable";
    case DeliveryVerdict::blocked: return "blocked";
    case DeliveryVerdict::unknown: return "unknown";
    }
    return "unknown";
}

QCoro::Task<HostLookup> systemHostLookup(QString host)
{
    const std::unique_ptr<LookupCall, DeleteLater> call(new LookupCall);
    LookupCall *c = call.get();
    const int id = QHostInfo::lookupHost(host, c, [c](const QHostInfo &info) { c->finish(info); });
    // Without a result and with a negative id, the host is reported as not found instead of being
    // awaited.
    if (!c->finished() && id < 0)
        co_return HostLookup{};
    const HostLookup result = co_await c->wait();
    co_return result;
}

DeliveryProbe::DeliveryProbe(DeliveryProbeOptions options)
    : m_options(std::move(options))
    , m_clock(m_options.clock ? m_options.clock : &systemClock())
{
    if (!m_options.resolver)
        m_options.resolver = systemHostLookup;
}

DeliveryProbe::~DeliveryProbe() = default;

DeliveryProbe &DeliveryProbe::shared()
{
    static DeliveryProbe probe;
    return probe;
}

QCoro::Task<DeliveryVerdict> DeliveryProbe::probeDelivery(QString url)
{
    // Exactly as written: other schemes, and capitals, are not probed.
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        co_return DeliveryVerdict::unknown;
    const QUrl parsed(url, QUrl::StrictMode);
    const QString host = parsed.host();
    // These refusals return before any request and leave the stored failure text alone. QUrl
    // lower-cases the host, so "LOCALHOST" is caught as well.
    if (!parsed.isValid() || host.isEmpty() || host == QLatin1String("localhost") || host.startsWith(QLatin1String("127."))
        || host == QLatin1String("::1"))
        co_return DeliveryVerdict::unknown;

    // Taken before the first wait, while the probe is sure to exist; no member may be touched
    // after a wait until it has been tested.
    const LifeCheck alive = m_life.check();
    const QString prefix = QStringLiteral("delivery ") + host + QStringLiteral(": ");

    HostLookup lookup;
    try {
        auto looking = withTimeout(m_options.resolver(host), lookupWait, *m_clock);
        lookup = co_await std::move(looking);
    } catch (...) {
        // A time-out and a resolver that throws are both treated as a name that was not found, and
        // so recorded as "dns".
        lookup = {};
    }
    if (!alive)
        co_return DeliveryVerdict::unknown;
    if (!lookup.found) {
        m_lastDeliveryFailure = prefix + QStringLiteral("dns");
        co_return DeliveryVerdict::unknown;
    }

    auto requesting = followRequests(parsed, lookup, *m_clock, m_options.extraCaCertificates);
    const DeliveryOutcome outcome = co_await std::move(requesting);
    // The outcome lives in this coroutine, so the verdict can still be returned when the probe is
    // gone; just the text is skipped.
    if (!alive)
        co_return outcome.verdict;
    if (outcome.text == FailureText::clear)
        m_lastDeliveryFailure.reset();
    else if (outcome.text == FailureText::record)
        m_lastDeliveryFailure = prefix + outcome.reason;
    co_return outcome.verdict;
}

} // namespace zv
