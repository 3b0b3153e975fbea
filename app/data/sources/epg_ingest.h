#pragma once

#include "core/async/life_guard.h"
#include "data/database/db_rows.h"

#include <QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace zv {

class AppDatabase;
class Clock;

struct EpgIngestLimits
{
    int batchSize = 2000;
    // On the wire and again after inflating.
    qint64 byteCap = 157'286'400;
    int programmeCap = 400'000;
    // Zero: no limit, as for the stall below.
    std::chrono::milliseconds headTimeout = std::chrono::seconds(60);
    // Longest gap between two body chunks (and before the first) while the reader waits for
    // them; the time it spends storing what came is not a gap.
    std::chrono::milliseconds stallTimeout = std::chrono::seconds(45);
    // Batches the worker may have sent ahead of the writer before it waits. Keeps memory flat
    // when parsing outruns the database on a large guide.
    int batchesInFlight = 4;
};

// The URL a source's guide is fetched from. The stored `url` of a source may lack the
// credentials of a panel; whoever keeps them builds the full URL here. It is used for the
// request only, never written back or logged.
using EpgFetchUrl = std::function<QCoro::Task<QString>(EpgSource source)>;

struct EpgIngestOptions
{
    // Wall time for the window and the outcome rows. Null: the database's clock.
    Clock *clock = nullptr;
    // Null: the stored url as it is.
    EpgFetchUrl fetchUrl;
    EpgIngestLimits limits;
    // Trusted for https on top of the system's certificates (tests add their own CA).
    QList<QSslCertificate> extraCaCertificates;
};

// Imports the XMLTV guides of a playlist (its epg_sources rows) into epg_entries.
//
// One run at a time, plus one waiting request (a later one replaces it). Each due source is
// downloaded and read on a worker thread of its own, which never touches the database; its
// programmes inside the window (a day back to eight days ahead) come back in batches that are
// written here, one transaction each. The outcome goes onto the source row; after a run that
// imported anything, programmes that ended more than a day ago are pruned.
//
// Threads: UI thread only (refresh, running, pendingPlaylistId). The database outlives this.
class EpgIngest
{
public:
    enum class Force { no, yes };

    static constexpr qint64 windowBackSeconds = 86'400;
    static constexpr qint64 windowAheadSeconds = 691'200;
    static constexpr qint64 refetchAfterSeconds = 21'600;

    explicit EpgIngest(AppDatabase &db, EpgIngestOptions options = {});
    ~EpgIngest();
    EpgIngest(const EpgIngest &) = delete;
    EpgIngest &operator=(const EpgIngest &) = delete;

    // Imports the playlist's enabled sources that are due (all enabled ones with Force::yes)
    // and answers the number of programmes imported; 0 when a run was already going and this
    // request was queued behind it. Single sources fail onto their rows; reading the source
    // list or the final prune fail here.
    QCoro::Task<int> refresh(QString playlistId, Force force = Force::no);

    bool running() const { return m_running; }
    std::optional<QString> pendingPlaylistId() const { return m_pendingPlaylistId; }

    // "Too big for a TV (<n>MB). Use a single-country guide, not an all-countries one."
    static QString tooBigText(qint64 bytes);
    // A failure's description without its kind prefix, at most 120 characters.
    static QString shortFailureText(const QString &description);

private:
    AppDatabase &m_db;
    EpgIngestOptions m_options;
    Clock *m_clock;
    bool m_running = false;
    std::optional<QString> m_pendingPlaylistId;
    LifeGuard m_life;
};

} // namespace zv
