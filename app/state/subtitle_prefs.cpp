/*
 * Remembers a subtitle choice per show and turns it into a track once a stream's tracks are known.
 * Choices sit in a hash for lookup beside a list of the same keys that fixes their age, and the
 * two must change together. Loading fills both from preferences, and setting a choice writes the
 * whole set back. Looking a choice up does not load, so load must have run before stored choices
 * are found. The free functions work on their arguments alone.
 */
#include "state/subtitle_prefs.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "state/active_content.h"

#include <QLoggingCategory>

#include <nlohmann/json.hpp>

namespace zv {

namespace {

// The player session's category, where these lines have always been logged.
Q_LOGGING_CATEGORY(lcSubtitlePrefs, "zv.player.session")

using subtitle_json = nlohmann::ordered_json;

// A value that is not a string is kept as its JSON text, so a stored 3 becomes "3" and does not
// spoil the other entries.
QString asChoiceText(const subtitle_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

} // namespace

SubtitlePrefs::SubtitlePrefs(PreferencesStore &prefs) : m_prefs(prefs) {}

void SubtitlePrefs::load()
{
    if (m_loaded)
        return;
    m_preferred = m_prefs.getString(kPreferredKey);
    const std::optional<QString> stored = m_prefs.getString(kByShowKey);
    if (stored) {
        try {
            // With exceptions turned off, malformed text comes back as a discarded value, which
            // the next test filters out.
            const subtitle_json parsed = subtitle_json::parse(stored->toStdString(), nullptr, false);
            if (!parsed.is_discarded() && parsed.is_object()) {
                // Both containers are built aside and moved in together, so a throw halfway leaves
                // the members untouched.
                QHash<QString, QString> byShow;
                QStringList order;
                for (const auto &[name, value] : parsed.items()) {
                    const QString key = QString::fromStdString(name);
                    order.append(key);
                    byShow.insert(key, asChoiceText(value));
                }
                m_byShow = std::move(byShow);
                m_order = std::move(order);
            }
        } catch (const std::exception &error) {
            qCInfo(lcSubtitlePrefs) << "stored subtitle choices not read:" << error.what();
        }
    }
    // Set even when the stored text was unusable, so it is not read again and the next setFor
    // overwrites it.
    m_loaded = true;
}

void SubtitlePrefs::setFor(const QString &key, const QString &value)
{
    // Loading first keeps the stored choices of other shows in the file this writes.
    load();
    // Appending a known key would list it twice, and evicting the first copy would then drop a
    // choice the list still names.
    if (!m_byShow.contains(key))
        m_order.append(key);
    m_byShow.insert(key, value);
    // A 301st show pushes the front key out of both containers. It is a loop because load does not
    // cap what it reads.
    while (m_order.size() > kMaxShows)
        m_byShow.remove(m_order.takeFirst());
    write();
}

void SubtitlePrefs::write()
{
    try {
        subtitle_json object = subtitle_json::object();
        // ordered_json keeps insertion order, which carries the age order into the next run; a
        // key-sorted object would make eviction alphabetical.
        for (const QString &key : std::as_const(m_order))
            object[key.toStdString()] = m_byShow.value(key).toStdString();
        m_prefs.setString(kByShowKey, QString::fromStdString(object.dump()));
    } catch (const std::exception &error) {
        // The choices in memory still serve this run.
        qCInfo(lcSubtitlePrefs) << "subtitle choices not written:" << error.what();
    }
}

std::optional<QString> SubtitlePrefs::choiceFor(const QString &key) const
{
    // Always-on wins even over an "__off__" remembered for this very show.
    if (m_alwaysOn)
        return kOn;
    const auto it = m_byShow.constFind(key);
    if (it != m_byShow.constEnd())
        return *it;
    if (m_preferred == kOff)
        return kOff;
    return std::nullopt;
}

QString SubtitlePrefs::showKey(const std::optional<QString> &contentId, const std::optional<QString> &playlistId,
                               const std::optional<QString> &seriesId)
{
    // An empty series id counts as absent: playlist "p1", content "e7" and series "s2" give
    // "p1|s2", and without the series "p1|e7".
    const QString show = seriesId && !seriesId->isEmpty() ? *seriesId : contentId.value_or(QString());
    return playlistId.value_or(QString()) + u'|' + show;
}

const Provider<std::shared_ptr<SubtitlePrefs>> subtitlePrefsProvider =
    Provider<std::shared_ptr<SubtitlePrefs>>([](Ref &ref) {
        return std::make_shared<SubtitlePrefs>(*ref.watch(preferencesStoreProvider));
    }).named("subtitlePrefsProvider");

SubtitleApply subtitleToApply(const std::optional<QString> &choice, const QList<SubtitleTrackInfo> &tracks, bool live)
{
    if (tracks.isEmpty())
        return {};
    if (!choice || *choice == SubtitlePrefs::kOff)
        return {.change = true, .track = std::nullopt};
    if (*choice == SubtitlePrefs::kOn)
        return {.change = true, .track = tracks.first()};
    const QString wanted = choice->toLower();
    for (const SubtitleTrackInfo &track : tracks)
        if (track.language.value_or(QString()).toLower() == wanted)
            return {.change = true, .track = track};
    if (live)
        return {};
    return {.change = true, .track = tracks.first()};
}

QString subtitleChoiceFor(const SubtitleTrackInfo &track)
{
    // Without a language there is nothing to match a track by later, so "__on__" is stored, which
    // subtitleToApply resolves to the first track.
    if (track.language && !track.language->isEmpty())
        return *track.language;
    return SubtitlePrefs::kOn;
}

TrackSheetFocus trackSheetFocus(const QList<AudioTrackInfo> &audio, const QList<SubtitleTrackInfo> &subtitles)
{
    if (!audio.isEmpty()) {
        for (int i = 0; i < audio.size(); ++i)
            if (audio.at(i).selected)
                return {TrackSheetFocus::audio, i};
        return {TrackSheetFocus::audio, 0};
    }
    if (!subtitles.isEmpty()) {
        for (int i = 0; i < subtitles.size(); ++i)
            if (subtitles.at(i).selected)
                return {TrackSheetFocus::subtitle, i};
        return {TrackSheetFocus::subtitleOff, -1};
    }
    return {};
}

} // namespace zv
