#pragma once

#include "core/async/cancel_token.h"
#include "data/models/category.h"
#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "data/sources/provider_guard.h"
#include "data/sources/xtream_errors.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace zv {

// How a catalogue list is asked for.
struct ListOptions
{
    FetchPriority priority = FetchPriority::user;
    // False for a background walker: never answered with a stale copy, fetches when no fresh
    // copy exists, and a background walker's admission counts against the walker allowance.
    bool revalidate = true;
    // Answer from memory or the database only, never from the provider; empty when nothing
    // is saved.
    bool savedOnly = false;
    // Freshness of this request instead of the repository's list freshness.
    std::optional<std::chrono::seconds> ttl{};
    // The caller's "no longer wanted" check; a request it cancels before it is sent is not sent.
    CancelToken cancel{};
};

// One channel asked of the maker's pooled guide.
struct PooledChannelRequest
{
    std::optional<QString> epgId; // the channel's guide id
    QString name;
    QString streamId;
};

// The pooled programmes of one channel as the maker's service sent them: objects with "t"
// (title), "d" (description), "s" and "e" (start and end, epoch seconds).
struct PooledChannelGuide
{
    QString streamId;
    QList<QJsonObject> programmes;
};

// The maker's pooled-guide call: the device id and key as the service issued them, the channel
// requests ({"sid", "id", "name"} objects) and the hours wanted. Answers the channels in the
// order the service sent them; fails with the error of the request itself.
using PooledEpgFetch = std::function<QCoro::Task<QList<PooledChannelGuide>>(
    QString deviceId, QString deviceKey, QJsonArray channels, int hours)>;

// The catalogue of the active playlist as every screen sees it: categories, lists of live
// channels, films and series, series and film details and the channel guides. Answered by a
// panel (ContentRepository), an M3U playlist or the demo catalogue; callers never know which.
// Failures are the XtreamException family: a kind to branch on and a message to show.
class ContentSource
{
public:
    virtual ~ContentSource() = default;

    // The defaults of the operations below are the same for every source; overrides repeat them.

    virtual QCoro::Task<QList<Category>> liveCategories() = 0;
    virtual QCoro::Task<QList<Category>> vodCategories() = 0;
    virtual QCoro::Task<QList<Category>> seriesCategories() = 0;

    // No category: the whole catalogue of that kind.
    virtual QCoro::Task<QList<LiveChannel>> liveStreams(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) = 0;
    virtual QCoro::Task<QList<Movie>> vodStreams(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) = 0;
    virtual QCoro::Task<QList<Series>> series(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) = 0;

    // The detail screens and building a playable film ask with `detail`.
    virtual QCoro::Task<Series> seriesInfo(QString seriesId, FetchPriority priority = FetchPriority::user,
                                           CancelToken cancel = {}) = 0;
    virtual QCoro::Task<Movie> vodInfo(QString vodId, FetchPriority priority = FetchPriority::user, CancelToken cancel = {}) = 0;

    // What is on now and next.
    virtual QCoro::Task<QList<EpgProgramme>> shortEpg(QString streamId) = 0;
    // The channel's whole schedule. A provider request still waiting when `cancel` trips is
    // not sent.
    virtual QCoro::Task<QList<EpgProgramme>> fullEpg(QString streamId, std::optional<std::chrono::seconds> ttl = std::nullopt,
                                                     CancelToken cancel = {}) = 0;
    // The schedule with catch-up marks.
    virtual QCoro::Task<QList<EpgProgramme>> catchupEpg(QString streamId) = 0;
    // The stored pooled guide of a channel; empty on any problem.
    virtual QCoro::Task<QList<EpgProgramme>> pooledEpgFor(QString streamId) = 0;
    // Fills or extends the guides of channels from the maker's pooled guide; answers how many
    // channels gained programmes. Never fails.
    virtual QCoro::Task<int> primePooledEpg(PooledEpgFetch pooledEpg, QString deviceId, QString deviceKey,
                                            QList<PooledChannelRequest> channels, int hours = 48) = 0;

    // True while the provider's breaker is open or it asked us to slow down.
    virtual bool providerNotAnswering() const = 0;
    // The pause a background walker request would meet now.
    virtual std::optional<ProviderPausedException> backgroundPause() const = 0;
    // Time until background requests to the provider may start again.
    virtual std::chrono::microseconds backgroundResumeIn() const = 0;
};

} // namespace zv
