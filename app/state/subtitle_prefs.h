#pragma once

#include "core/reactive/provider.h"
#include "player/player_engine.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zv {

class PreferencesStore;

// The remembered subtitle choice per show: a film, a channel, or a whole series (all its
// episodes share one key). A choice is "__off__", "__on__" (the first track) or a language as
// the engine reported it. Only the 300 shows whose first choice is most recent are kept; the
// stored JSON object keeps that order, so the oldest is dropped first across runs too.
// UI thread only.
class SubtitlePrefs
{
public:
    static inline const QString kByShowKey = QStringLiteral("subtitle_choice_by_show_v1");
    // Written by nothing here; only its "__off__" has a meaning.
    static inline const QString kPreferredKey = QStringLiteral("preferred_subtitle_choice");
    static inline const QString kOff = QStringLiteral("__off__");
    static inline const QString kOn = QStringLiteral("__on__");
    static constexpr int kMaxShows = 300;

    explicit SubtitlePrefs(PreferencesStore &prefs);

    // Reads the stored choices once per instance; later calls do nothing. A stored text that
    // is not a JSON object is ignored whole.
    void load();
    // Remembers `value` for `key` and writes every choice back. A show chosen again keeps its
    // place in the order: changing a choice does not make the show newer.
    void setFor(const QString &key, const QString &value);
    // "__on__" while always-on is set; else the remembered choice; else "__off__" when that is
    // the stored global choice; else none.
    std::optional<QString> choiceFor(const QString &key) const;

    // The playlist id, "|", then the series id when non-empty, else the content id.
    static QString showKey(const std::optional<QString> &contentId, const std::optional<QString> &playlistId,
                           const std::optional<QString> &seriesId);

    bool alwaysOn() const { return m_alwaysOn; }
    void setAlwaysOn(bool on) { m_alwaysOn = on; }

    bool isLoaded() const { return m_loaded; }
    // The show keys, oldest first.
    const QStringList &order() const { return m_order; }

private:
    void write();

    PreferencesStore &m_prefs;
    QHash<QString, QString> m_byShow;
    QStringList m_order;
    bool m_loaded = false;
    std::optional<QString> m_preferred;
    bool m_alwaysOn = false;
};

// The process's one store of subtitle choices, over the state layer's preferences store.
extern const Provider<std::shared_ptr<SubtitlePrefs>> subtitlePrefsProvider;

// What the player does with a remembered choice once the engine reports its subtitle tracks.
struct SubtitleApply
{
    bool change = false;                  // whether to call the engine's setSubtitle at all
    std::optional<SubtitleTrackInfo> track; // the track to select; none switches subtitles off
};

// None and "__off__" switch off, "__on__" takes the first track, a language the first track
// of that language (case ignored). A language the stream lacks leaves a live stream as the
// engine chose and puts anything else on its first track. No tracks: no change.
SubtitleApply subtitleToApply(const std::optional<QString> &choice, const QList<SubtitleTrackInfo> &tracks, bool live);

// The choice that picking `track` stores: its language as given, "__on__" without one.
QString subtitleChoiceFor(const SubtitleTrackInfo &track);

// The row of the audio and subtitle sheet that takes the focus when it opens.
struct TrackSheetFocus
{
    enum Row { none, audio, subtitleOff, subtitle } row = none;
    int index = -1; // within the audio or subtitle list; -1 for the off row and none
    bool operator==(const TrackSheetFocus &) const = default;
};

// The selected audio track (else the first) when there are audio tracks; else the selected
// subtitle track, or the off row when none is selected; else none.
TrackSheetFocus trackSheetFocus(const QList<AudioTrackInfo> &audio, const QList<SubtitleTrackInfo> &subtitles);

} // namespace zv
