/*
 * Decides which content sources and discover rows are switched on and how long each source's data
 * stays fresh. RemoteSources is the lookup table, built from defaults or from a JSON object.
 * RemoteSourcesNotifier starts with the defaults, replaces them with the stored JSON if that
 * parses, then starts a fetch from the maker service. A good answer replaces the whole state and
 * is stored for the next start; a failed one leaves the current state in place.
 */
#include "state/remote_sources.h"

#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "state/active_content.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <memory>

namespace zv {

namespace {

const QString kOnMember = QStringLiteral("on");

// The object under `name`, or none when it is missing or not an object.
std::optional<QJsonObject> sourcesMemberObject(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

// Valid JSON whose top level is an array is refused as well, since the callers look up members by
// name.
std::optional<QJsonObject> decodeSourcesObject(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

// No discover rows are set here, so discoverOn answers true for every row until JSON says
// otherwise.
RemoteSources::RemoteSources() : m_sources(defaultSources()) {}

RemoteSources::RemoteSources(QMap<QString, SourceState> sources, QMap<QString, DiscoverState> discover)
    : m_sources(std::move(sources))
    , m_discover(std::move(discover))
{
}

// Each entry holds the switch and the lifetime in seconds, so 21'600 is 6 hours. A source that
// should start switched off has to be listed, because on() treats an unlisted one as on.
QMap<QString, SourceState> RemoteSources::defaultSources()
{
    return {
        {QStringLiteral("epic"), {true, 3'600}},       {QStringLiteral("gibs"), {true, 21'600}},
        {QStringLiteral("sats"), {true, 21'600}},      {QStringLiteral("goes"), {true, 480}},
        {QStringLiteral("nasa_live"), {true, 3'600}},  {QStringLiteral("apod"), {true, 21'600}},
        {QStringLiteral("usgs"), {false, 300}},        {QStringLiteral("gdacs"), {false, 900}},
        {QStringLiteral("noaa_sw"), {false, 900}},     {QStringLiteral("metno"), {false, 1'800}},
        {QStringLiteral("tvmaze"), {true, 86'400}},    {QStringLiteral("archive"), {false, 86'400}},
        {QStringLiteral("cams"), {true, 1'800}},       {QStringLiteral("cams_ny"), {false, 300}},
        {QStringLiteral("cams_ldn"), {false, 180}},    {QStringLiteral("cams_hk"), {false, 300}},
    };
}

// Builds both maps from scratch and skips malformed entries one by one. Nothing is merged with the
// defaults: if "usgs" is the only valid source, the map holds just that, and "gdacs", off by
// default, then reads as on because it is unlisted.
RemoteSources RemoteSources::fromJson(const QJsonObject &object)
{
    QMap<QString, SourceState> sources;
    if (const auto listed = sourcesMemberObject(object, QStringLiteral("sources"))) {
        for (auto it = listed->constBegin(); it != listed->constEnd(); ++it) {
            if (!it.value().isObject())
                continue;
            const QJsonObject entry = it.value().toObject();
            const QJsonValue on = entry.value(kOnMember);
            // The switch must be a real boolean; an entry with "on": 1 is skipped entirely, its
            // ttl included.
            if (!on.isBool())
                continue;
            const QJsonValue ttl = entry.value(QStringLiteral("ttl"));
            // A fractional ttl is cut to whole seconds, 90.5 to 90. A missing ttl or one given as
            // text takes kDefaultTtl.
            sources.insert(it.key(), SourceState{on.toBool(), ttl.isDouble() ? qint64(ttl.toDouble()) : kDefaultTtl.count()});
        }
    }
    // Covers a missing or empty "sources" object and one in which no entry was usable.
    if (sources.isEmpty())
        sources = defaultSources();

    QMap<QString, DiscoverState> discover;
    if (const auto rows = sourcesMemberObject(object, QStringLiteral("discover"))) {
        for (auto it = rows->constBegin(); it != rows->constEnd(); ++it) {
            if (!it.value().isObject())
                continue;
            const QJsonValue on = it.value().toObject().value(kOnMember);
            if (on.isBool())
                discover.insert(it.key(), DiscoverState{on.toBool()});
        }
    }
    return RemoteSources(std::move(sources), std::move(discover));
}

bool RemoteSources::on(const QString &source) const
{
    const auto found = m_sources.constFind(source);
    return found == m_sources.constEnd() || found->on;
}

bool RemoteSources::discoverOn(const QString &row) const
{
    const auto found = m_discover.constFind(row);
    return found == m_discover.constEnd() || found->on;
}

// The fallback applies only to unlisted sources; a listed one gives its own ttl even while it is
// switched off.
std::chrono::seconds RemoteSources::ttl(const QString &source, std::chrono::seconds fallback) const
{
    const auto found = m_sources.constFind(source);
    return found == m_sources.constEnd() ? fallback : std::chrono::seconds(found->ttl);
}

RemoteSourcesNotifier::RemoteSourcesNotifier(PreferencesStore &prefs, Clock &clock)
    : Notifier(RemoteSources())
    , m_prefs(prefs)
    , m_clock(clock)
    , m_http(HttpClientOptions{}, clock)
{
    // The stored switches go in before the fetch starts, so an older stored copy cannot overwrite
    // a fresh answer.
    loadStored();
    start(refresh(), "remote sources refresh");
}

void RemoteSourcesNotifier::loadStored()
{
    const std::optional<QString> stored = m_prefs.getString(key);
    if (!stored || stored->isEmpty())
        return;
    if (const auto object = decodeSourcesObject(stored->toUtf8()))
        setState(RemoteSources::fromJson(*object));
}

// Fetches the switches unless a fetch is under way or the last success is more recent than
// kRefreshEvery. Failures do not set the success time, so the next call may try again at once.
QCoro::Task<void> RemoteSourcesNotifier::refresh()
{
    if (m_inFlight)
        co_return;
    const std::int64_t limit = std::chrono::microseconds(kRefreshEvery).count();
    if (m_lastSuccessMicros && m_clock.monotonicMicros() - *m_lastSuccessMicros < limit)
        co_return;
    m_inFlight = true;
    // Taken before the suspension so the coroutine can tell afterwards whether the notifier still
    // exists; no member may be touched until that has been checked.
    const auto alive = m_alive.check();

    HttpRequest request;
    request.url = makerServiceUrl(QStringLiteral("/api/sources.php"));
    request.headers.set("User-Agent", "ZelvoViewPro/1.0");
    request.timeout = kTimeout;
    std::optional<HttpResponse> response;
    try {
        auto sending = m_http.send(std::move(request));
        response = co_await std::move(sending);
    } catch (...) {
        // Offline or too slow: the switches stay as they are.
    }
    if (!alive)
        co_return;
    // Cleared before the answer is judged, so a failed or unusable response does not block later
    // calls.
    m_inFlight = false;
    if (!response || response->status != 200)
        co_return;
    const auto object = decodeSourcesObject(response->body);
    if (!object)
        co_return;
    // An object without usable sources still counts as a success: the defaults take effect, and
    // the body is stored like any other.
    setState(RemoteSources::fromJson(*object));
    m_lastSuccessMicros = m_clock.monotonicMicros();
    // The body is stored as received, after it has parsed, so loadStored rebuilds the same state
    // through the same fromJson path.
    m_prefs.setString(key, QString::fromUtf8(response->body));
}

const Provider<Clock *> remoteSourcesClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("remoteSourcesClockProvider");

const NotifierProvider<RemoteSourcesNotifier> remoteSourcesProvider =
    NotifierProvider<RemoteSourcesNotifier>([](Ref &ref) {
        // Both watched values are dereferenced here, so neither provider may yield null.
        return std::make_unique<RemoteSourcesNotifier>(*ref.watch(preferencesStoreProvider), *ref.watch(remoteSourcesClockProvider));
    }).named("remoteSourcesProvider");

} // namespace zv
