#pragma once

#include "core/prefs/preferences_store.h"
#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/database/db_rows.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace zv {

// The colour of a playlist, by index (0xAARRGGBB, all opaque): red, blue, green, yellow,
// purple, orange, pink, cyan, light green, brown, grey, white.
inline constexpr std::array<quint32, 12> playlistPalette{
    0xFFE53935, 0xFF1E88E5, 0xFF43A047, 0xFFFDD835, 0xFF8E24AA, 0xFFFB8C00,
    0xFFEC407A, 0xFF00ACC1, 0xFF7CB342, 0xFF8D6E63, 0xFF9E9E9E, 0xFFFAFAFA,
};

// The icons a playlist may wear: 127 Material icon names, by index.
extern const QStringList playlistIconChoices;

// Playlist id → the chosen colour or icon index, as stored (never negative).
using PlaylistStyleOverrides = QMap<QString, qint64>;

inline const QString playlistColourKeyPrefix = QStringLiteral("playlist_colour_");
inline const QString playlistIconKeyPrefix = QStringLiteral("playlist_icon_");

// The preference keys of a playlist's choices; the id is trimmed first.
QString playlistColourKey(const QString &playlistId);
QString playlistIconKey(const QString &playlistId);

// Runs after every local colour or icon change (the sync engine schedules a pass from it).
// A later hook replaces the earlier one; an empty function removes it. UI thread only.
void setPlaylistStyleChangedHook(std::function<void()> hook);
// Runs after a synced style was applied; the local-change hook is not run then, so applying a
// synced style never starts another sync pass by itself.
void setRemotePlaylistStyleAppliedHook(std::function<void()> hook);

// The routines below are asynchronous for their callers' sake: the store answers at once, and
// writing its file is left to the store. A blank id (after trimming) changes nothing and runs
// no hook; failures of the store are swallowed.

// None removes the choice; any other value is stored as given (readers ignore a negative one).
QCoro::Task<void> setPlaylistColour(QString playlistId, std::optional<int> index,
                                    PreferencesStore &prefs = PreferencesStore::instance());
// None or a negative value removes the choice.
QCoro::Task<void> setPlaylistIcon(QString playlistId, std::optional<int> index,
                                  PreferencesStore &prefs = PreferencesStore::instance());
// Removes both choices of a deleted playlist; the change hook runs once for each.
QCoro::Task<void> forgetPlaylistColour(QString playlistId, PreferencesStore &prefs = PreferencesStore::instance());
// Writes a style from another device: values of at least 0 are stored, anything else removes
// the choice. Runs only the remote hook.
QCoro::Task<void> applyRemotePlaylistStyle(QString playlistId, std::optional<int> colourIndex, std::optional<int> iconIndex,
                                           PreferencesStore &prefs = PreferencesStore::instance());

// Every stored choice of at least 0; an empty map on any failure.
QCoro::Task<PlaylistStyleOverrides> allPlaylistColours(PreferencesStore &prefs = PreferencesStore::instance());
QCoro::Task<PlaylistStyleOverrides> allPlaylistIcons(PreferencesStore &prefs = PreferencesStore::instance());

// The host a playlist is served from, lower-cased, without scheme, port or path: from its
// server address, else its M3U URL; the whole trimmed text lower-cased when no host can be
// read from it; empty when the playlist has neither. Pure.
QString playlistProviderHost(const Playlist &playlist);

// The palette index of a playlist: its chosen colour when there is one, else one derived from
// its provider host, stepped by 5 per rank among the playlists of that host (by id) so that
// up to 12 playlists of one provider differ. 0 for a playlist that is not in the list. Pure.
int playlistColourIndex(const QString &playlistId, const PlaylistStyleOverrides &colourOverrides,
                        const QList<Playlist> &playlists);

// The chosen icon of a playlist; none when there is no choice or it is outside the table
// (the mark then shows a dot in the playlist's colour). Pure.
std::optional<QString> playlistIcon(const QString &playlistId, const PlaylistStyleOverrides &iconOverrides);

// The stored choices of every playlist, read once from the preferences store and kept; the
// edit dialog, the remote-style hook and the sync engine invalidate them after a change.
extern const AsyncProvider<PlaylistStyleOverrides> playlistColourOverridesProvider;
extern const AsyncProvider<PlaylistStyleOverrides> playlistIconOverridesProvider;
// The palette index of a playlist by id (0 to 11); follows the overrides and the playlist list
// (empty while either loads).
extern const Family<QString, Provider<int>> playlistColourIndexProvider;
// The icon name of a playlist by id, or none.
extern const Family<QString, Provider<std::optional<QString>>> playlistIconProvider;

} // namespace zv
