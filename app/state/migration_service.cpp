/*
 * Walks the playlists one at a time, copying credentials from the table into the secure store and
 * then emptying the columns. The secure write is awaited before the clearing, and the marker comes
 * last, so a run that stops midway can be repeated without losing a login.
 */
#include "state/migration_service.h"

#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/playlist_repository.h"

namespace zv {
namespace {

bool holds(const OptText &column)
{
    return column && !column->isEmpty();
}

} // namespace

QCoro::Task<int> MigrationService::runIfNeeded()
{
    auto marking = m_secure.read(kDoneKey);
    const auto marker = co_await std::move(marking);
    if (marker && *marker == QLatin1String("1"))
        co_return 0;

    auto listing = m_db.allPlaylists();
    const QList<Playlist> playlists = co_await std::move(listing);
    int moved = 0;
    for (const Playlist &p : playlists) {
        // A panel's login left in the columns is moved as well as an M3U address: the
        // columns must not keep a password in the clear.
        if (!holds(p.m3uUrl) && !holds(p.username) && !holds(p.password))
            continue;
        const QString key = playlistSecretKey(p.id);
        auto reading = m_secure.read(key);
        const auto existing = co_await std::move(reading);
        // A non-empty secure entry wins over the columns. After a run that stopped between the
        // write and the clearing, the repeat keeps that entry and just clears the row.
        if (!existing || existing->isEmpty()) {
            XtreamCreds creds;
            creds.username = p.username.value_or(QString());
            creds.password = p.password.value_or(QString());
            if (holds(p.m3uUrl))
                creds.m3uUrl = p.m3uUrl;
            auto writing = m_secure.write(key, creds.toJson());
            co_await std::move(writing);
        }
        PlaylistsCompanion cleared;
        cleared.username = OptText();
        cleared.password = OptText();
        cleared.m3uUrl = OptText();
        auto clearing = m_db.patchPlaylist(p.id, cleared);
        co_await std::move(clearing);
        // Counts cleared rows, including those whose secure entry already existed.
        ++moved;
    }

    auto finishing = m_secure.write(kDoneKey, QStringLiteral("1"));
    co_await std::move(finishing);
    co_return moved;
}

} // namespace zv
