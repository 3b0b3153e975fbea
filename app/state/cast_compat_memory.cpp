/*
 * Remembers which streams this device could not decode and whether video or audio was missing. The
 * notifier loads the map from one JSON string in the preferences when it is built; marking a
 * stream then changes a copy, publishes it and writes the whole map back. The order of the entries
 * is kept in memory and in the file, since it decides which one is dropped.
 */
#include "state/cast_compat_memory.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "state/active_content.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zv {

QString castMissName(CastMiss miss)
{
    return miss == CastMiss::audio ? QStringLiteral("audio") : QStringLiteral("video");
}

std::optional<CastMiss> castMissFromName(const QString &name)
{
    if (name == QLatin1String("video"))
        return CastMiss::video;
    if (name == QLatin1String("audio"))
        return CastMiss::audio;
    return std::nullopt;
}

std::optional<CastMiss> CastCompatMap::value(const QString &key) const
{
    const auto it = std::find_if(m_entries.cbegin(), m_entries.cend(), [&key](const Entry &e) { return e.key == key; });
    if (it == m_entries.cend())
        return std::nullopt;
    return it->miss;
}

void CastCompatMap::set(const QString &key, CastMiss miss)
{
    // Changing a known stream in place means that marking it again doesn't protect it from being
    // dropped early.
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&key](const Entry &e) { return e.key == key; });
    if (it != m_entries.end())
        it->miss = miss;
    else
        m_entries.append(Entry{key, miss});
}

CastCompatNotifier::CastCompatNotifier(PreferencesStore &prefs)
    : Notifier({})
    , m_prefs(prefs)
{
    // nlohmann's ordered object keeps the stored order, which decides what is pushed out first.
    using json = nlohmann::ordered_json;
    const std::optional<QString> stored = m_prefs.getString(key);
    if (!stored || stored->isEmpty())
        return;
    // With exceptions switched off, broken JSON comes back as a discarded value, and the map stays
    // empty.
    const json parsed = json::parse(stored->toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return;
    CastCompatMap entries;
    for (const auto &[name, value] : parsed.items()) {
        // One bad entry is skipped by itself: a value that is not a string, or a string other than
        // "video" or "audio", doesn't cost the remaining entries.
        if (!value.is_string())
            continue;
        if (const std::optional<CastMiss> miss = castMissFromName(QString::fromStdString(value.get<std::string>())))
            entries.set(QString::fromStdString(name), *miss);
    }
    setState(std::move(entries));
}

void CastCompatNotifier::mark(const QString &streamKey, CastMiss miss)
{
    // An empty key is ignored, and an unchanged mark causes neither a notification nor a write.
    if (streamKey.isEmpty() || state().value(streamKey) == miss)
        return;
    CastCompatMap next = state();
    next.set(streamKey, miss);
    // Only a new key can make the map grow, by one, so one removal is enough: 500 entries plus a
    // new stream make 501, and the first goes.
    if (next.size() > kMaxEntries)
        next.removeFirst();
    setState(next);

    try {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const CastCompatMap::Entry &entry : next.entries())
            object[entry.key.toStdString()] = castMissName(entry.miss).toStdString();
        m_prefs.setString(key, QString::fromStdString(object.dump()));
    } catch (...) {
        // The memory holds for this run.
    }
}

const NotifierProvider<CastCompatNotifier> castCompatProvider = NotifierProvider<CastCompatNotifier>([](Ref &ref) {
                                                                    return std::make_unique<CastCompatNotifier>(*ref.watch(preferencesStoreProvider));
                                                                }).named("castCompatProvider");

} // namespace zv
