#pragma once

#include <QString>

namespace zv {

// The secure-storage key under which a playlist's credentials (JSON of username, password
// and optional m3uUrl) are kept; every reader and writer of those credentials uses it.
inline QString playlistSecretKey(const QString &playlistId)
{
    return QStringLiteral("playlist_secret_") + playlistId;
}

// The key of a guide link's whole text when the stored link had credentials taken out.
inline QString guideSourceSecretKey(const QString &sourceId)
{
    return QStringLiteral("guide_secret_") + sourceId;
}

} // namespace zv
