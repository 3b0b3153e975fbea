#pragma once

#include "core/async/life_guard.h"
#include "core/http/http_client.h"
#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class PreferencesStore;

// The words of a genre text: split at ",", "/" and "|", trimmed, lower-cased, empty pieces
// dropped, each word once in the order it first appears.
QStringList genreWords(const QString &genre);

// Genre texts by TMDB id, kept across runs under "shared_genres_v1" and completed from the
// maker's service. Ids the service could not name are not asked again in this run. Lookups
// only decorate, so nothing here reports a failure. UI thread only.
class SharedGenres
{
public:
    static inline const QString key = QStringLiteral("shared_genres_v1");
    static constexpr int kBatch = 200;
    static constexpr std::chrono::seconds kTimeout{8};

    SharedGenres(PreferencesStore &prefs, Clock &clock);
    SharedGenres(const SharedGenres &) = delete;
    SharedGenres &operator=(const SharedGenres &) = delete;

    // The stored map is read on the first call of either.
    std::optional<QString> genreOf(qint64 id);
    // Asks the service, 200 at a time, for the ids of 1 and above that have neither a name nor
    // a miss yet. Completes when done; never fails.
    QCoro::Task<void> ensure(QList<qint64> ids);

    bool isLoaded() const { return m_loaded; }

private:
    void load();
    void save();

    PreferencesStore &m_prefs;
    HttpClient m_http;
    QHash<qint64, QString> m_names;
    QSet<qint64> m_misses;
    bool m_loaded = false;
    // Last, so it ends before the client goes and fails what is in flight.
    LifeGuard m_life;
};

// "Now" and the waits of the genre lookups; tests put a FakeClock here.
extern const Provider<Clock *> sharedGenresClockProvider;
// One instance for the process, not loaded until first asked.
extern const AsyncProvider<std::shared_ptr<SharedGenres>> sharedGenresProvider;

} // namespace zv
