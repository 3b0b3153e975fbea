/*
 * Keeps the colour and icon choices of playlists in the preferences store and works out what to
 * show for them. Each choice is one integer under a prefix plus the playlist id; the setters write
 * it and the override maps collect it again by prefix. Local changes and synced changes end in two
 * different hooks, which keeps a synced style from looking like a local edit. A playlist without a
 * chosen colour gets one derived from its provider host and its rank among that host's playlists,
 * while an icon has no such default. The providers join the stored maps with the playlist list.
 */
#include "state/playlist_style.h"

#include "core/reactive/ref.h"
#include "state/active_content.h"
#include "state/state_spine.h"

#include <QUrl>

#include <algorithm>
#include <iterator>

namespace zv {

namespace {

// A stored icon choice is a position in this table, so the order is part of the saved data: moving
// or inserting a name changes the icon of playlists that already have one. Index 0 is "looks_one".
constexpr const char *kIconNames[] = {
    "looks_one", "looks_two", "looks_3", "looks_4", "looks_5", "looks_6", "filter_7", "filter_8", "filter_9",
    "military_tech", "emoji_events", "workspace_premium", "star", "local_movies", "movie", "theaters",
    "live_tv", "tv", "ondemand_video", "video_collection", "smart_display", "subscriptions", "slideshow",
    "videocam", "camera_roll", "fastfood", "local_bar", "local_cafe", "emoji_food_beverage", "sports_soccer",
    "sports_basketball", "sports_football", "sports_tennis", "sports_cricket", "sports_motorsports",
    "newspaper", "child_care", "music_note", "mic", "radio", "menu_book", "science", "emoji_emotions", "pets",
    "public", "home", "flight", "favorite", "bolt", "rocket_launch", "local_fire_department", "shield", "key",
    "diamond", "paid", "four_k", "hd", "high_quality", "surround_sound", "closed_caption", "sports_baseball",
    "sports_golf", "sports_hockey", "sports_mma", "sports_rugby", "sports_volleyball", "sports_esports",
    "fitness_center", "surfing", "downhill_skiing", "directions_bike", "theater_comedy", "festival",
    "celebration", "nightlife", "casino", "auto_stories", "local_library", "history_edu", "headphones",
    "queue_music", "library_music", "podcasts", "album", "toys", "smart_toy", "family_restroom", "cake",
    "icecream", "restaurant", "local_pizza", "liquor", "sports_bar", "language", "map", "travel_explore",
    "place", "explore", "anchor", "park", "forest", "waves", "ac_unit", "wb_sunny", "nightlight",
    "satellite_alt", "router", "cast", "devices", "cloud", "wifi", "lock", "bookmark", "label", "flag",
    "verified", "auto_awesome", "whatshot", "category",
    // Further icons of the same set, so that the table is 127 long.
    "sports_handball", "snowboarding", "hiking", "kayaking", "emoji_nature", "local_florist", "music_video",
    "movie_filter",
};
static_assert(std::size(kIconNames) == 127);

QStringList iconTable()
{
    QStringList names;
    names.reserve(qsizetype(std::size(kIconNames)));
    for (const char *name : kIconNames)
        names.append(QString::fromLatin1(name));
    return names;
}

// Never destroyed: the sync engine that installed it may let it go during the process' exit,
// after function statics are gone.
std::function<void()> &styleChangedHook()
{
    static auto *hook = new std::function<void()>();
    return *hook;
}

std::function<void()> &remoteStyleAppliedHook()
{
    static std::function<void()> hook;
    return hook;
}

// A copy, so that a hook may replace itself while it runs.
void run(const std::function<void()> &slot)
{
    // Calling the slot directly would destroy the running function if it installed another. The
    // test that follows is needed because calling an empty std::function throws.
    const std::function<void()> hook = slot;
    if (hook)
        hook();
}

// 31-bit FNV-1a over UTF-16 code units: the same on every device and from run to run.
quint32 styleHash(const QString &text)
{
    // The result picks default colours, so another seed, multiplier or mask would recolour
    // playlists that have no stored choice. Unsigned arithmetic wraps, which the hash depends on.
    quint32 hash = 0x811C9DC5u;
    for (const QChar c : text)
        hash = ((hash ^ c.unicode()) * 16'777'619u) & 0x7FFFFFFFu;
    return hash;
}

int paletteIndex(qint64 value)
{
    const qint64 size = qint64(playlistPalette.size());
    // The remainder takes the sign of the value in C++, so the size is added before the second
    // remainder. With 12 colours, 14 gives 2 and -1 gives 11.
    return int(((value % size) + size) % size);
}

PlaylistStyleOverrides overridesWithPrefix(PreferencesStore &prefs, const QString &prefix)
{
    PlaylistStyleOverrides overrides;
    try {
        const QStringList keys = prefs.keys(prefix);
        for (const QString &key : keys) {
            const std::optional<qint64> value = prefs.getInt(key);
            // Stripping the prefix leaves the playlist id: "playlist_colour_abc" holding 4 becomes
            // "abc" with 4.
            if (value && *value >= 0)
                overrides.insert(key.mid(prefix.size()), *value);
        }
    } catch (...) {
        // Drops what was read before the failure, so callers get either the full set or none.
        overrides.clear();
    }
    return overrides;
}

} // namespace

const QStringList playlistIconChoices = iconTable();

QString playlistColourKey(const QString &playlistId) { return playlistColourKeyPrefix + playlistId.trimmed(); }

QString playlistIconKey(const QString &playlistId) { return playlistIconKeyPrefix + playlistId.trimmed(); }

void setPlaylistStyleChangedHook(std::function<void()> hook) { styleChangedHook() = std::move(hook); }

void setRemotePlaylistStyleAppliedHook(std::function<void()> hook) { remoteStyleAppliedHook() = std::move(hook); }

QCoro::Task<void> setPlaylistColour(QString playlistId, std::optional<int> index, PreferencesStore &prefs)
{
    const QString id = playlistId.trimmed();
    if (id.isEmpty())
        co_return;
    try {
        if (index)
            prefs.setInt(playlistColourKey(id), *index);
        else
            prefs.remove(playlistColourKey(id));
    } catch (...) {
    }
    // Reached after a failed write too, since the handler above falls through to it.
    run(styleChangedHook());
}

QCoro::Task<void> setPlaylistIcon(QString playlistId, std::optional<int> index, PreferencesStore &prefs)
{
    const QString id = playlistId.trimmed();
    if (id.isEmpty())
        co_return;
    try {
        if (index && *index >= 0)
            prefs.setInt(playlistIconKey(id), *index);
        else
            prefs.remove(playlistIconKey(id));
    } catch (...) {
    }
    run(styleChangedHook());
}

// Both setters get no index, which is their request to remove. The icon is removed only after the
// colour's task has finished, so the two hook runs follow each other.
QCoro::Task<void> forgetPlaylistColour(QString playlistId, PreferencesStore &prefs)
{
    auto colour = setPlaylistColour(playlistId, std::nullopt, prefs);
    co_await std::move(colour);
    auto icon = setPlaylistIcon(playlistId, std::nullopt, prefs);
    co_await std::move(icon);
}

QCoro::Task<void> applyRemotePlaylistStyle(QString playlistId, std::optional<int> colourIndex, std::optional<int> iconIndex,
                                           PreferencesStore &prefs)
{
    const QString id = playlistId.trimmed();
    if (id.isEmpty())
        co_return;
    try {
        // The incoming style replaces the local one and is not merged with it: a colour of 4
        // without an icon stores 4 and removes an icon chosen here. Both writes share one try
        // block, so if the colour fails the icon is left as it was.
        if (colourIndex && *colourIndex >= 0)
            prefs.setInt(playlistColourKey(id), *colourIndex);
        else
            prefs.remove(playlistColourKey(id));
        if (iconIndex && *iconIndex >= 0)
            prefs.setInt(playlistIconKey(id), *iconIndex);
        else
            prefs.remove(playlistIconKey(id));
    } catch (...) {
    }
    run(remoteStyleAppliedHook());
}

QCoro::Task<PlaylistStyleOverrides> allPlaylistColours(PreferencesStore &prefs)
{
    PlaylistStyleOverrides overrides = overridesWithPrefix(prefs, playlistColourKeyPrefix);
    co_return overrides;
}

QCoro::Task<PlaylistStyleOverrides> allPlaylistIcons(PreferencesStore &prefs)
{
    PlaylistStyleOverrides overrides = overridesWithPrefix(prefs, playlistIconKeyPrefix);
    co_return overrides;
}

QString playlistProviderHost(const Playlist &playlist)
{
    const QString server = playlist.serverUrl.value_or(QString()).trimmed();
    // The server address wins, and one made only of blanks counts as missing.
    const QString text = server.isEmpty() ? playlist.m3uUrl.value_or(QString()).trimmed() : server;
    if (text.isEmpty())
        return {};
    // Without a scheme QUrl would not see a host, so one is put in front for parsing only.
    // "Host:8080/x" then yields "host". Lower-casing makes playlists match whatever the case their
    // address was typed in.
    const QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text);
    const QString host = url.host();
    if (host.isEmpty())
        return text.toLower();
    return host.toLower();
}

int playlistColourIndex(const QString &playlistId, const PlaylistStyleOverrides &colourOverrides,
                        const QList<Playlist> &playlists)
{
    const auto chosen = colourOverrides.constFind(playlistId);
    // A stored index past the palette wraps round instead of being rejected.
    if (chosen != colourOverrides.constEnd())
        return paletteIndex(*chosen);

    const auto self = std::find_if(playlists.cbegin(), playlists.cend(),
                                   [&](const Playlist &p) { return p.id == playlistId; });
    if (self == playlists.cend())
        return 0;

    const QString host = playlistProviderHost(*self);
    // Without a host there is no group to rank in, so the playlist's own id is hashed.
    if (host.isEmpty())
        return paletteIndex(styleHash(playlistId));

    // Playlists of one provider step through the palette in the order of their ids, so up to
    // twelve of them get twelve different colours.
    QStringList sameHost;
    // Playlists with a chosen colour are counted as well, so choosing one does not shift the
    // others. Adding or deleting a playlist of this host can move the ranks of those whose ids
    // sort after it.
    for (const Playlist &p : playlists) {
        if (playlistProviderHost(p) == host)
            sameHost.append(p.id);
    }
    std::sort(sameHost.begin(), sameHost.end());
    const qsizetype rank = std::max<qsizetype>(sameHost.indexOf(playlistId), 0);
    // Steps of 5 visit all 12 colours before repeating, because 5 and 12 share no factor. From a
    // host value of 3 the ranks give 3, 8, 1, 6 and so on; the thirteenth playlist is back at 3.
    return paletteIndex(qint64(styleHash(host) % playlistPalette.size()) + 5 * rank);
}

std::optional<QString> playlistIcon(const QString &playlistId, const PlaylistStyleOverrides &iconOverrides)
{
    const auto chosen = iconOverrides.constFind(playlistId);
    // Unlike a colour, an index outside the table is not wrapped: 127 gives no icon. The range
    // test also guards the at() call below.
    if (chosen == iconOverrides.constEnd() || *chosen < 0 || *chosen >= playlistIconChoices.size())
        return std::nullopt;
    return playlistIconChoices.at(qsizetype(*chosen));
}

const AsyncProvider<PlaylistStyleOverrides> playlistColourOverridesProvider =
    AsyncProvider<PlaylistStyleOverrides>([](Ref ref) { return allPlaylistColours(*ref.watch(preferencesStoreProvider)); })
        .named("playlistColourOverridesProvider");

const AsyncProvider<PlaylistStyleOverrides> playlistIconOverridesProvider =
    AsyncProvider<PlaylistStyleOverrides>([](Ref ref) { return allPlaylistIcons(*ref.watch(preferencesStoreProvider)); })
        .named("playlistIconOverridesProvider");

// Until the playlist list has loaded, a playlist without a chosen colour is not found and shows
// index 0. Both sources are watched, so the index is worked out again when either arrives.
const Family<QString, Provider<int>> playlistColourIndexProvider =
    Family<QString, Provider<int>>([](Ref &ref, const QString &playlistId) {
        const PlaylistStyleOverrides overrides = ref.watch(playlistColourOverridesProvider).valueOr({});
        const QList<Playlist> playlists = ref.watch(playlistsProvider).valueOr({});
        return playlistColourIndex(playlistId, overrides, playlists);
    }).named("playlistColourIndexProvider");

// While the choices load the map is empty, so the answer is no icon at first.
const Family<QString, Provider<std::optional<QString>>> playlistIconProvider =
    Family<QString, Provider<std::optional<QString>>>([](Ref &ref, const QString &playlistId) {
        return playlistIcon(playlistId, ref.watch(playlistIconOverridesProvider).valueOr({}));
    }).named("playlistIconProvider");

} // namespace zv
