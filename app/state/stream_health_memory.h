#pragma once

#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"

#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace zv {

class Clock;
class PreferencesStore;

// How often and how recently one stream failed to play.
struct StreamHealth
{
    static constexpr int kMaxFailures = 6;

    int failures = 1;         // consecutive failures, 1..6
    qint64 lastFailureMs = 0; // epoch milliseconds
    QString kind;             // "unsupported", "timeout", "froze" or "dead"

    // {"f", "t", "k"}
    QJsonObject toJson() const;
    // Numbers are truncated; "f" missing is 1, "t" missing 0, "k" missing "dead".
    static StreamHealth fromJson(const QJsonObject &object);

    bool operator==(const StreamHealth &) const = default;
};

// kind + "|" + playlist id (empty when none) + "|" + stream id; the kind is "channel",
// "movie" or "episode".
QString streamHealthKey(const QString &streamId, const std::optional<QString> &playlistId, const QString &kind);

// The kind of a player failure reason: "unsupported_format" and "unsupported_codec" are
// "unsupported", "first_frame_timeout" is "timeout", "stream_froze" is "froze", the rest "dead".
QString streamFailureKind(const QString &reason);

// How long a stream stays out of automatic rails after its last failure.
std::chrono::seconds cooldownFor(int failures, const QString &kind);

using StreamHealthMap = QMap<QString, StreamHealth>;

// The failures of streams, kept under "stream_health_v1" across runs; entries older than
// 45 days are dropped when loaded, and at most 1000 stay after a failure is recorded.
// Writes are best effort: a failed one leaves the stored copy behind the memory.
class StreamHealthNotifier : public Notifier<StreamHealthMap>
{
public:
    static inline const QString key = QStringLiteral("stream_health_v1");
    static constexpr qint64 kMaxAgeMs = 3'888'000'000;
    static constexpr int kMaxEntries = 1000;

    StreamHealthNotifier(PreferencesStore &prefs, Clock &clock);

    void recordFailure(const QString &key, const QString &kind);
    void recordSuccess(const QString &key);
    void clear();

private:
    void load();
    void store(const StreamHealthMap &entries);

    PreferencesStore &m_prefs;
    Clock &m_clock;
};

extern const NotifierProvider<StreamHealthNotifier> streamHealthProvider;
// The keys in their cool-down now; recomputes itself when the earliest cool-down ends.
extern const Provider<QSet<QString>> suppressedStreamIdsProvider;

} // namespace zv
