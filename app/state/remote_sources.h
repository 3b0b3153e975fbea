#pragma once

#include "core/async/life_guard.h"
#include "core/http/http_client.h"
#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <chrono>
#include <optional>

namespace zv {

class Clock;
class PreferencesStore;

// One free content source as the maker's service switches it.
struct SourceState
{
    bool on = true;
    qint64 ttl = 3'600; // seconds its data may be cached
    bool operator==(const SourceState &) const = default;
};

// One discover row of the home screen as the maker's service switches it.
struct DiscoverState
{
    bool on = true;
    bool operator==(const DiscoverState &) const = default;
};

// Which free content sources and discover rows are switched on, and for how long a source's
// data may be cached. Immutable; a key it does not know counts as on.
class RemoteSources
{
public:
    static constexpr std::chrono::seconds kDefaultTtl{3'600};

    // The built-in switches: the default sources and no discover entries.
    RemoteSources();
    RemoteSources(QMap<QString, SourceState> sources, QMap<QString, DiscoverState> discover);

    static QMap<QString, SourceState> defaultSources();
    // An answer of the service, or its stored copy. Entries that are not objects or whose "on"
    // is not a bool are dropped; when no source is left the default sources apply. A missing or
    // empty "discover" leaves every row on.
    static RemoteSources fromJson(const QJsonObject &object);

    bool on(const QString &source) const;
    bool discoverOn(const QString &row) const;
    std::chrono::seconds ttl(const QString &source, std::chrono::seconds fallback = kDefaultTtl) const;

    const QMap<QString, SourceState> &sources() const { return m_sources; }
    const QMap<QString, DiscoverState> &discover() const { return m_discover; }

    bool operator==(const RemoteSources &) const = default;

private:
    QMap<QString, SourceState> m_sources;
    QMap<QString, DiscoverState> m_discover;
};

// The switchboard: the stored copy of the last answer (else the built-in switches) at once,
// then the service's answer, asked at most every 30 minutes of a run. No failure is ever
// reported; a failed refresh keeps what is there. UI thread only.
class RemoteSourcesNotifier : public Notifier<RemoteSources>
{
public:
    static inline const QString key = QStringLiteral("remote_sources_v1");
    static constexpr std::chrono::seconds kRefreshEvery{1'800};
    static constexpr std::chrono::seconds kTimeout{8};

    RemoteSourcesNotifier(PreferencesStore &prefs, Clock &clock);

    // Asks the service unless a refresh is under way or the last success of this run is less
    // than 30 minutes old. Completes when done; never fails.
    QCoro::Task<void> refresh();
    bool refreshing() const { return m_inFlight; }

private:
    void loadStored();

    PreferencesStore &m_prefs;
    Clock &m_clock;
    HttpClient m_http;
    bool m_inFlight = false;
    std::optional<std::int64_t> m_lastSuccessMicros; // monotonic
    // Last, so it ends before the client goes and fails what is in flight.
    LifeGuard m_alive;
};

// "Now" and the waits of the switchboard; tests put a FakeClock here.
extern const Provider<Clock *> remoteSourcesClockProvider;
extern const NotifierProvider<RemoteSourcesNotifier> remoteSourcesProvider;

} // namespace zv
