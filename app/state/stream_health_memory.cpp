/*
 * Keeps a lasting record of playback failures per stream and derives from it the set of keys still
 * cooling down. Recording a failure or a success replaces the notifier's state first, then writes
 * the whole map to preferences as one JSON object. The suppressed set watches that state, so a
 * change rebuilds it, and it also arranges its own rebuild for when the earliest cool-down runs
 * out. Both halves take the time from the same clock provider, and both pull a stamp ahead of it
 * back to now.
 */
#include "state/stream_health_memory.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "state/active_content.h"
#include "state/memory_services.h"

#include <QJsonDocument>

#include <algorithm>
#include <memory>

namespace zv {

namespace {

const QString unsupportedKind = QStringLiteral("unsupported");

// JSON numbers arrive as doubles and the cast drops the fraction, so 2.9 reads as 2; a string or
// an absent value gives the fallback.
qint64 truncatedOr(const QJsonValue &value, qint64 fallback)
{
    return value.isDouble() ? qint64(value.toDouble()) : fallback;
}

// Longer sleeps are split: a QTimer cannot wait beyond about 24 days, and a cool-down of
// 30 days must still end on time.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(24);

// The Ref and the flag are held by value because the task outlives the provider run that started
// it; the shared flag is how that run's disposal reaches a task still asleep.
QCoro::Task<void> recomputeLater(Ref ref, Clock *clock, std::chrono::milliseconds delay, std::shared_ptr<bool> cancelled)
{
    auto sleeping = clock->sleep(delay);
    co_await std::move(sleeping);
    // A newer run arms its own wake-up, so one left over from a disposed run ends here without
    // forcing another rebuild.
    if (*cancelled || !ref.isCurrent())
        co_return;
    ref.invalidateSelf();
}

} // namespace

QJsonObject StreamHealth::toJson() const
{
    // The stamp is written as a double, which is exact for whole numbers up to 2^53, far above any
    // present epoch time in milliseconds.
    return QJsonObject{{QStringLiteral("f"), failures}, {QStringLiteral("t"), double(lastFailureMs)}, {QStringLiteral("k"), kind}};
}

StreamHealth StreamHealth::fromJson(const QJsonObject &object)
{
    StreamHealth health;
    health.failures = int(truncatedOr(object.value(QStringLiteral("f")), 1));
    health.lastFailureMs = truncatedOr(object.value(QStringLiteral("t")), 0);
    const QJsonValue kind = object.value(QStringLiteral("k"));
    health.kind = kind.isString() ? kind.toString() : QStringLiteral("dead");
    return health;
}

QString streamHealthKey(const QString &streamId, const std::optional<QString> &playlistId, const QString &kind)
{
    return kind + QLatin1Char('|') + playlistId.value_or(QString()) + QLatin1Char('|') + streamId;
}

QString streamFailureKind(const QString &reason)
{
    if (reason == QLatin1String("unsupported_format") || reason == QLatin1String("unsupported_codec"))
        return unsupportedKind;
    if (reason == QLatin1String("first_frame_timeout"))
        return QStringLiteral("timeout");
    if (reason == QLatin1String("stream_froze"))
        return QStringLiteral("froze");
    return QStringLiteral("dead");
}

std::chrono::seconds cooldownFor(int failures, const QString &kind)
{
    // The kind is tested before the count, so a single unsupported failure already means 30 days
    // (2,592,000 s). The other kinds step from 6 hours to 1 day, then to 3 days from the third
    // failure on.
    if (kind == unsupportedKind)
        return std::chrono::seconds(2'592'000);
    if (failures <= 1)
        return std::chrono::seconds(21'600);
    if (failures == 2)
        return std::chrono::seconds(86'400);
    return std::chrono::seconds(259'200);
}

StreamHealthNotifier::StreamHealthNotifier(PreferencesStore &prefs, Clock &clock)
    : Notifier({})
    , m_prefs(prefs)
    , m_clock(clock)
{
    load();
}

void StreamHealthNotifier::load()
{
    const std::optional<QString> stored = m_prefs.getString(key);
    if (!stored || stored->isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    // Text that does not parse gives a null document, which is no object either, so the map starts
    // empty.
    if (!doc.isObject())
        return;
    const qint64 now = m_clock.nowMs();
    StreamHealthMap entries;
    const QJsonObject object = doc.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isObject())
            continue;
        StreamHealth health = StreamHealth::fromJson(it.value().toObject());
        // A stamp from a clock that ran ahead would otherwise keep the stream out for as long
        // as the clock was wrong, and never age out.
        health.lastFailureMs = std::min(health.lastFailureMs, now);
        // An entry exactly 45 days old is already dropped. Nothing is written back here, so it
        // stays in the preferences until the next store.
        if (now - health.lastFailureMs < kMaxAgeMs)
            entries.insert(it.key(), health);
    }
    setState(std::move(entries));
}

void StreamHealthNotifier::recordFailure(const QString &streamKey, const QString &kind)
{
    if (streamKey.isEmpty())
        return;
    StreamHealthMap next = state();
    const auto existing = next.constFind(streamKey);
    // recordSuccess removes the entry, so the count starts again at 1 after a success. It stops at
    // the cap: a stored 5 becomes 6, and a 6 stays 6.
    const int failures = existing == next.constEnd() ? 1 : std::min(existing->failures + 1, StreamHealth::kMaxFailures);
    next.insert(streamKey, StreamHealth{failures, m_clock.nowMs(), kind});
    if (next.size() > kMaxEntries) {
        // Loading applies no cap, so more than one entry may have to go: of 1003, the three with
        // the oldest stamps are removed. The sort is stable, so among equal stamps the lower key
        // goes first.
        QList<QPair<qint64, QString>> byTime;
        byTime.reserve(next.size());
        for (auto it = next.constBegin(); it != next.constEnd(); ++it)
            byTime.append({it->lastFailureMs, it.key()});
        std::stable_sort(byTime.begin(), byTime.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (qsizetype i = 0; i < byTime.size() - kMaxEntries; ++i)
            next.remove(byTime.at(i).second);
    }
    setState(next);
    store(next);
}

void StreamHealthNotifier::recordSuccess(const QString &streamKey)
{
    // A success for a stream with no recorded failure stops here, so ordinary playback causes
    // neither a state change nor a write.
    if (streamKey.isEmpty() || !state().contains(streamKey))
        return;
    StreamHealthMap next = state();
    next.remove(streamKey);
    setState(next);
    store(next);
}

void StreamHealthNotifier::clear()
{
    if (state().isEmpty())
        return;
    setState({});
    // Stores an empty object, which load reads back as no entries.
    store({});
}

void StreamHealthNotifier::store(const StreamHealthMap &entries)
{
    QJsonObject object;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        object.insert(it.key(), it->toJson());
    m_prefs.setString(key, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

const NotifierProvider<StreamHealthNotifier> streamHealthProvider = NotifierProvider<StreamHealthNotifier>([](Ref &ref) {
                                                                        return std::make_unique<StreamHealthNotifier>(
                                                                            *ref.watch(preferencesStoreProvider), *ref.watch(memoryClockProvider));
                                                                    }).named("streamHealthProvider");

const Provider<QSet<QString>> suppressedStreamIdsProvider =
    Provider<QSet<QString>>([](Ref &ref) {
        const StreamHealthMap entries = ref.watch(streamHealthProvider);
        QSet<QString> suppressed;
        if (entries.isEmpty())
            return suppressed;
        Clock *clock = ref.watch(memoryClockProvider);
        const qint64 now = clock->nowMs();
        std::optional<qint64> earliestEnd;
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            // A stamp ahead of the clock counts as a failure now.
            const qint64 at = std::min(it->lastFailureMs, now);
            // A second "dead" failure stamped 1,000 ends at 1,000 + 86,400,000 = 86,401,000 ms.
            const qint64 end = at + std::chrono::milliseconds(cooldownFor(it->failures, it->kind)).count();
            // An end equal to now no longer suppresses, so a wake-up on that very millisecond
            // frees the key instead of arming another wait of zero.
            if (end > now) {
                suppressed.insert(it.key());
                earliestEnd = std::min(earliestEnd.value_or(end), end);
            }
        }
        // One task for the earliest end is enough: the rebuild it causes works out the next one.
        if (earliestEnd) {
            auto cancelled = std::make_shared<bool>(false);
            ref.onDispose([cancelled] { *cancelled = true; });
            // With 30 days left the task wakes after 24 hours, the rebuild finds the key still
            // suppressed and arms the next wait, until less than a day remains.
            const auto delay = std::min(std::chrono::milliseconds(*earliestEnd - now), kLongestWait);
            detail::detachTask(recomputeLater(ref, clock, delay, cancelled), "stream health cool-down");
        }
        return suppressed;
    })
        .autoDispose()
        .named("suppressedStreamIdsProvider");

} // namespace zv
