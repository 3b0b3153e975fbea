#pragma once

#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

class PreferencesStore;

// What this device could not decode of a stream, so casting it warns first.
enum class CastMiss { video, audio };

// "video" or "audio".
QString castMissName(CastMiss miss);
std::optional<CastMiss> castMissFromName(const QString &name);

// Stream key (the playable's content id) to what was missing, in the order first recorded.
class CastCompatMap
{
public:
    struct Entry
    {
        QString key;
        CastMiss miss = CastMiss::video;
        bool operator==(const Entry &) const = default;
    };

    std::optional<CastMiss> value(const QString &key) const;
    const QList<Entry> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // A present key keeps its place.
    void set(const QString &key, CastMiss miss);
    void removeFirst() { m_entries.removeFirst(); }

    bool operator==(const CastCompatMap &) const = default;

private:
    QList<Entry> m_entries;
};

// Kept under "cast_compat_v1" across runs, at most 500 streams; writes are best effort.
class CastCompatNotifier : public Notifier<CastCompatMap>
{
public:
    static inline const QString key = QStringLiteral("cast_compat_v1");
    static constexpr int kMaxEntries = 500;

    explicit CastCompatNotifier(PreferencesStore &prefs);

    // The 501st stream pushes out the one recorded earliest.
    void mark(const QString &streamKey, CastMiss miss);

private:
    PreferencesStore &m_prefs;
};

extern const NotifierProvider<CastCompatNotifier> castCompatProvider;

} // namespace zv
