#pragma once

#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

class PreferencesStore;

// A switch kept under one preference key; loads the stored value when created.
class BoolPrefNotifier : public Notifier<bool>
{
public:
    BoolPrefNotifier(PreferencesStore &prefs, QString key, bool fallback);
    // Stores the value only when it changes the state.
    void set(bool on);
    void toggle() { set(!state()); }
    const QString &key() const { return m_key; }

private:
    PreferencesStore &m_prefs;
    QString m_key;
};

using OwnKeyboardNotifier = BoolPrefNotifier;
using ShowChannelLogosNotifier = BoolPrefNotifier;
using HardwareDecodingNotifier = BoolPrefNotifier;

class LiveAutoPreviewNotifier : public BoolPrefNotifier
{
public:
    explicit LiveAutoPreviewNotifier(PreferencesStore &prefs);
    // The switch once the stored value has been read (the read is synchronous here).
    QCoro::Task<bool> resolved() const;
};

struct RecordPadding
{
    int after = 0;
    int before = 0;
    bool operator==(const RecordPadding &) const = default;
};

// Minutes added around a recording scheduled from the guide, 0 to 60 each.
class RecordPaddingNotifier : public Notifier<RecordPadding>
{
public:
    static constexpr int maxMinutes = 60;
    explicit RecordPaddingNotifier(PreferencesStore &prefs);
    void set(std::optional<int> after = std::nullopt, std::optional<int> before = std::nullopt);

private:
    PreferencesStore &m_prefs;
};

// The clock format of every time text, process-wide.
bool use24HourClock();
void setUse24HourClock(bool on);
// "use_24_hour_clock", absent meaning true, becomes the process-wide flag.
void loadClockFormat(PreferencesStore &prefs);
// "HH:mm" or "h:mm AP" by the process-wide flag.
QString formatClockTime(const QTime &time);

class Use24HourClockNotifier : public Notifier<bool>
{
public:
    explicit Use24HourClockNotifier(PreferencesStore &prefs);
    void set(bool on);
    void toggle() { set(!state()); }

private:
    PreferencesStore &m_prefs;
};

extern const NotifierProvider<BoolPrefNotifier> useFahrenheitProvider;
extern const NotifierProvider<BoolPrefNotifier> discoverRowHiddenProvider;
extern const NotifierProvider<OwnKeyboardNotifier> ownKeyboardProvider;
extern const NotifierProvider<ShowChannelLogosNotifier> showChannelLogosProvider;
extern const NotifierProvider<LiveAutoPreviewNotifier> liveAutoPreviewProvider;
extern const NotifierProvider<HardwareDecodingNotifier> hardwareDecodingProvider;
extern const NotifierProvider<RecordPaddingNotifier> recordPaddingProvider;
extern const NotifierProvider<Use24HourClockNotifier> use24HourClockProvider;

// "__all__" covers every playlist; none the active one; anything else one playlist id.
inline const QString allPlaylistsScope = QStringLiteral("__all__");
extern const SettableProvider<std::optional<QString>> vodScopeProvider;
extern const SettableProvider<std::optional<QString>> searchScopeProvider;
extern const Provider<bool> vodScopeIsAllProvider;
extern const Provider<std::optional<QString>> vodPlaylistIdProvider;
extern const Provider<QStringList> vodScopeIdsProvider;
extern const Provider<QStringList> searchScopeIdsProvider;

// The all-playlists scope is not remembered: it removes the key.
void saveVodScope(const std::optional<QString> &scope, PreferencesStore &prefs);
std::optional<QString> loadVodScope(PreferencesStore &prefs);

} // namespace zv
