#pragma once

#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/playlist_repository.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace zv::bench {

// Adds the stand-in panel as the active Xtream playlist `id`, its login in the secure store.
inline void addPanelPlaylist(AppDatabase &db, SecureStore &secure, const test::XtreamPanel &panel,
                             const QString &id = QStringLiteral("p"))
{
    PlaylistsCompanion row;
    row.id = id;
    row.name = id;
    row.type = QStringLiteral("xtream");
    row.serverUrl = OptText(panel.baseUrl());
    row.isActive = true;
    row.createdAt = 0;
    row.position = 0;
    test::runTask(db.upsertPlaylist(row));
    const auto account = panel.account();
    test::runTask(secure.write(playlistSecretKey(id), XtreamCreds{account.username, account.password, {}, {}}.toJson()));
}

// The panel's client and content repository for its playlist `id`; both null, said on stderr,
// when no client can be made for it.
struct PanelContent
{
    std::shared_ptr<XtreamApi> api;
    std::shared_ptr<ContentRepository> repo;
};

inline PanelContent panelContent(PlaylistRepository &playlists, const std::shared_ptr<AppDatabase> &db,
                                 const QString &id = QStringLiteral("p"))
{
    const std::optional<Playlist> playlist = test::runTask(db->playlistById(id));
    const std::shared_ptr<XtreamApi> api = playlist ? test::runTask(playlists.buildXtreamApi(*playlist)) : nullptr;
    if (!api) {
        std::fprintf(stderr, "no panel client\n");
        return {};
    }
    return {api, std::make_shared<ContentRepository>(api, *db, id)};
}

// The longest gap beyond its period between the ticks of a timer on the UI thread.
class UiStallMeter
{
public:
    explicit UiStallMeter(int periodMs) : m_periodMs(periodMs)
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_maxNs = std::max(m_maxNs, m_sinceTick.nsecsElapsed() - qint64(m_periodMs) * 1'000'000);
            m_sinceTick.restart();
        });
    }
    void start()
    {
        m_sinceTick.start();
        m_ticker.start(m_periodMs);
    }
    void stop() { m_ticker.stop(); }
    double maxMs() const { return double(std::max<qint64>(m_maxNs, 0)) / 1e6; }

private:
    int m_periodMs;
    qint64 m_maxNs = 0;
    QElapsedTimer m_sinceTick;
    QTimer m_ticker;
};

} // namespace zv::bench
