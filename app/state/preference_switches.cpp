/*
 * Holds the user's on/off switches, recording padding, clock format and playlist scopes, and
 * derives from the scopes the playlist ids to use. Most notifiers read their stored value when
 * built; on a change they update their state and then write the store, and an unchanged value is
 * not written. The clock format also lives in a process-wide flag, from which its notifier takes
 * its first state, so loadClockFormat must run before that notifier is built for the stored choice
 * to show. The scope providers combine the chosen scope with the active playlist and, for the
 * all-playlists scope, the playlist list.
 */
#include "state/preference_switches.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "state/active_content.h"
#include "state/state_spine.h"

#include <QLocale>

#include <algorithm>

namespace zv {

// The fallback becomes the state first and a stored value then replaces it. The fallback itself is
// not written to the store.
BoolPrefNotifier::BoolPrefNotifier(PreferencesStore &prefs, QString key, bool fallback)
    : Notifier(fallback)
    , m_prefs(prefs)
    , m_key(std::move(key))
{
    if (const std::optional<bool> stored = m_prefs.getBool(m_key))
        setState(*stored);
}

void BoolPrefNotifier::set(bool on)
{
    // Calling set(true) on a switch that stands at its fallback of true leaves the key absent.
    if (on == state())
        return;
    setState(on);
    m_prefs.setBool(m_key, on);
}

LiveAutoPreviewNotifier::LiveAutoPreviewNotifier(PreferencesStore &prefs)
    : BoolPrefNotifier(prefs, QStringLiteral("live_auto_preview"), true)
{
}

// The body awaits nothing, so the answer is the state at the moment the task runs, including any
// earlier set().
QCoro::Task<bool> LiveAutoPreviewNotifier::resolved() const
{
    co_return state();
}

namespace {

// Clamps in 64 bits before narrowing to int, so a stored 5000000000 becomes 60 instead of a
// cut-off number, and -5 becomes 0.
int clampMinutes(qint64 minutes)
{
    return int(std::clamp<qint64>(minutes, 0, RecordPaddingNotifier::maxMinutes));
}

// These keys tie the code to values already saved; under a changed key the old value would no
// longer be found.
const QString padBeforeKey = QStringLiteral("record_pad_before_min");
const QString padAfterKey = QStringLiteral("record_pad_after_min");
const QString clockKey = QStringLiteral("use_24_hour_clock");
const QString vodScopeKey = QStringLiteral("vod_scope_playlist");

// Starts true, the same value loadClockFormat uses for an absent key. It is a plain bool without
// locking, so its readers and writers belong on one thread.
bool g_use24HourClock = true;

} // namespace

// The clamped values go into the state only; an out-of-range number in the store stays there until
// a later change overwrites it.
RecordPaddingNotifier::RecordPaddingNotifier(PreferencesStore &prefs)
    : Notifier(RecordPadding{})
    , m_prefs(prefs)
{
    // Clamped here as on set: a hand-edited or older value must not pad by hours.
    setState(RecordPadding{clampMinutes(m_prefs.getInt(padAfterKey).value_or(0)), clampMinutes(m_prefs.getInt(padBeforeKey).value_or(0))});
}

void RecordPaddingNotifier::set(std::optional<int> after, std::optional<int> before)
{
    // An omitted side keeps its present value: from after 0 and before 5, set(90) gives after 60
    // and before 5. The comparison below comes after clamping, so repeating set(90) then writes
    // nothing.
    const RecordPadding next{clampMinutes(after.value_or(state().after)), clampMinutes(before.value_or(state().before))};
    if (next == state())
        return;
    setState(next);
    // Both keys are written even if one side changed, so the store matches the whole state.
    m_prefs.setInt(padBeforeKey, next.before);
    m_prefs.setInt(padAfterKey, next.after);
}

bool use24HourClock()
{
    return g_use24HourClock;
}

// Changes the flag alone; neither the store nor the state of Use24HourClockNotifier follows.
void setUse24HourClock(bool on)
{
    g_use24HourClock = on;
}

void loadClockFormat(PreferencesStore &prefs)
{
    g_use24HourClock = prefs.getBool(clockKey).value_or(true);
}

QString formatClockTime(const QTime &time)
{
    // 09:05 reads "09:05" here and "9:05 AM" below under an English locale; the default QLocale
    // supplies the AM/PM text.
    if (g_use24HourClock)
        return time.toString(QStringLiteral("HH:mm"));
    return QLocale().toString(time, QStringLiteral("h:mm AP"));
}

Use24HourClockNotifier::Use24HourClockNotifier(PreferencesStore &prefs)
    : Notifier(g_use24HourClock)
    , m_prefs(prefs)
{
}

void Use24HourClockNotifier::set(bool on)
{
    if (on == state())
        return;
    setState(on);
    g_use24HourClock = on;
    m_prefs.setBool(clockKey, on);
}

namespace {

// The lambda keeps the bare `key` pointer and reads it when the notifier is built, so callers must
// pass a string that lives as long as the provider, such as a literal. N needs a constructor
// taking store, key and fallback.
template<typename N>
NotifierProvider<N> boolSwitch(const char *name, const char *key, bool fallback)
{
    return NotifierProvider<N>([key, fallback](Ref &ref) {
               // The notifier keeps a plain reference to the store, so the store must outlive it.
               return std::make_unique<N>(*ref.watch(preferencesStoreProvider), QString::fromLatin1(key), fallback);
           })
        .named(name);
}

} // namespace

const NotifierProvider<BoolPrefNotifier> useFahrenheitProvider = boolSwitch<BoolPrefNotifier>("useFahrenheitProvider", "use_fahrenheit", false);
const NotifierProvider<BoolPrefNotifier> discoverRowHiddenProvider =
    boolSwitch<BoolPrefNotifier>("discoverRowHiddenProvider", "discover_row_hidden", false);
// The TV flag of the device tier is always false on the desktop.
const NotifierProvider<OwnKeyboardNotifier> ownKeyboardProvider = boolSwitch<OwnKeyboardNotifier>("ownKeyboardProvider", "use_own_keyboard", false);
const NotifierProvider<ShowChannelLogosNotifier> showChannelLogosProvider =
    boolSwitch<ShowChannelLogosNotifier>("showChannelLogosProvider", "show_channel_logos", true);
const NotifierProvider<HardwareDecodingNotifier> hardwareDecodingProvider =
    boolSwitch<HardwareDecodingNotifier>("hardwareDecodingProvider", "hardware_decoding", true);
// Built without boolSwitch because this constructor takes only the store and fixes its key and
// fallback itself.
const NotifierProvider<LiveAutoPreviewNotifier> liveAutoPreviewProvider = NotifierProvider<LiveAutoPreviewNotifier>([](Ref &ref) {
                                                                              return std::make_unique<LiveAutoPreviewNotifier>(
                                                                                  *ref.watch(preferencesStoreProvider));
                                                                          }).named("liveAutoPreviewProvider");
const NotifierProvider<RecordPaddingNotifier> recordPaddingProvider = NotifierProvider<RecordPaddingNotifier>([](Ref &ref) {
                                                                          return std::make_unique<RecordPaddingNotifier>(
                                                                              *ref.watch(preferencesStoreProvider));
                                                                      }).named("recordPaddingProvider");
const NotifierProvider<Use24HourClockNotifier> use24HourClockProvider = NotifierProvider<Use24HourClockNotifier>([](Ref &ref) {
                                                                            return std::make_unique<Use24HourClockNotifier>(
                                                                                *ref.watch(preferencesStoreProvider));
                                                                        }).named("use24HourClockProvider");

// Starts as none, meaning the active playlist. loadVodScope only returns the saved scope; setting
// it here is up to its caller.
const SettableProvider<std::optional<QString>> vodScopeProvider =
    SettableProvider<std::optional<QString>>(std::optional<QString>()).named("vodScopeProvider");
const SettableProvider<std::optional<QString>> searchScopeProvider =
    SettableProvider<std::optional<QString>>(std::optional<QString>()).named("searchScopeProvider");

const Provider<bool> vodScopeIsAllProvider =
    Provider<bool>([](Ref &ref) { return ref.watch(vodScopeProvider) == std::optional<QString>(allPlaylistsScope); })
        .named("vodScopeIsAllProvider");

namespace {

std::optional<QString> activeIdOf(Ref &ref)
{
    // An empty id becomes none, so the code below has a single form of "no active playlist" to
    // test.
    const QString id = activePlaylistIdOf(ref.watch(activePlaylistProvider));
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

// The active playlist first, then every other in list order.
QStringList allIds(Ref &ref, const std::optional<QString> &activeId)
{
    QStringList ids;
    if (activeId)
        ids << *activeId;
    // Kept in a local so that the list valueOrNull() points at lives through the loop. With "b"
    // active and a, b, c listed the result is b, a, c; while the list has no value it is just b.
    const auto list = ref.watch(playlistsProvider);
    if (const auto *playlists = list.valueOrNull())
        for (const Playlist &p : *playlists)
            if (!activeId || p.id != *activeId)
                ids << p.id;
    return ids;
}

} // namespace

// None has two meanings here: the scope covers all playlists, or there is no active playlist to
// fall back on. An empty scope string counts as unset and falls through to the active playlist.
const Provider<std::optional<QString>> vodPlaylistIdProvider = Provider<std::optional<QString>>([](Ref &ref) -> std::optional<QString> {
                                                                   const std::optional<QString> scope = ref.watch(vodScopeProvider);
                                                                   if (scope == std::optional<QString>(allPlaylistsScope))
                                                                       return std::nullopt;
                                                                   if (scope && !scope->isEmpty())
                                                                       return scope;
                                                                   return activeIdOf(ref);
                                                               }).named("vodPlaylistIdProvider");

const Provider<QStringList> vodScopeIdsProvider = Provider<QStringList>([](Ref &ref) {
                                                      const std::optional<QString> activeId = activeIdOf(ref);
                                                      // Asked before vodPlaylistIdProvider, whose none
                                                      // would otherwise turn the all-playlists scope into
                                                      // an empty list.
                                                      if (ref.watch(vodScopeIsAllProvider))
                                                          return allIds(ref, activeId);
                                                      const std::optional<QString> one = ref.watch(vodPlaylistIdProvider);
                                                      return one ? QStringList{*one} : QStringList{};
                                                  }).named("vodScopeIdsProvider");

// With "p1" active, no scope gives p1 and scope "p2" gives p2; with neither scope nor active
// playlist the list is empty.
const Provider<QStringList> searchScopeIdsProvider = Provider<QStringList>([](Ref &ref) {
                                                         const std::optional<QString> activeId = activeIdOf(ref);
                                                         const std::optional<QString> scope = ref.watch(searchScopeProvider);
                                                         if (scope == std::optional<QString>(allPlaylistsScope))
                                                             return allIds(ref, activeId);
                                                         if (scope)
                                                             return QStringList{*scope};
                                                         return activeId ? QStringList{*activeId} : QStringList{};
                                                     }).named("searchScopeIdsProvider");

void saveVodScope(const std::optional<QString> &scope, PreferencesStore &prefs)
{
    // No scope removes the key as well, so an earlier single-playlist choice does not return on
    // the next load.
    if (!scope || *scope == allPlaylistsScope)
        prefs.remove(vodScopeKey);
    else
        prefs.setString(vodScopeKey, *scope);
}

std::optional<QString> loadVodScope(PreferencesStore &prefs)
{
    const std::optional<QString> stored = prefs.getString(vodScopeKey);
    // An "__all__" found under the key is ignored too, so loading never widens the scope to all
    // playlists.
    if (!stored || stored->isEmpty() || *stored == allPlaylistsScope)
        return std::nullopt;
    return stored;
}

} // namespace zv
