/*
 * Answers recording lookups from one list, the value of activeRecordingsProvider, which starts
 * empty. A one-time read and a watched family both walk it in order and return the first entry
 * that ActiveRecording::matches accepts, so the two agree on what counts as the same channel.
 * stopRecordNow writes a shortened list back to that provider. The remaining providers and the
 * poster call return fixed answers: false or an empty collection.
 */
#include "state/recording_lines_placeholder.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"

#include <QRegularExpression>

namespace zv {

bool ScheduledRecording::isRunningNow(qint64 nowMs) const
{
    // With a start of 1000 and a duration of 500, 1000 and 1499 are running and 1500 is not. A
    // duration of 0 is never running.
    return nowMs >= startMs && nowMs < startMs + durationMs;
}

bool ActiveRecording::matches(const QString &otherChannelId, const QString &otherTitle,
                              const std::optional<QString> &otherPlaylistId) const
{
    // An empty playlist id counts as unknown, just like an absent one, so either one on either
    // side skips the comparison.
    const bool bothKnown = playlistId && !playlistId->isEmpty() && otherPlaylistId && !otherPlaylistId->isEmpty();
    if (bothKnown && *playlistId != *otherPlaylistId)
        return false;
    // Once this recording has a channel id the title is ignored: a renamed channel still matches,
    // and a caller passing an empty id does not.
    if (!channelId.isEmpty())
        return channelId == otherChannelId;
    return title == otherTitle;
}

std::optional<ActiveRecording> readRecordingForChannel(ProviderContainer &ref, const QString &channelId,
                                                       const QString &title, const std::optional<QString> &playlistId)
{
    for (const ActiveRecording &recording : ref.read(activeRecordingsProvider))
        if (recording.matches(channelId, title, playlistId))
            return recording;
    return std::nullopt;
}

size_t qHash(const RecordingChannelKey &key, size_t seed) noexcept
{
    // Equality tells an absent playlist from an empty one, but value_or turns both into an empty
    // string; hashing has_value as well keeps the two keys apart.
    return qHashMulti(seed, key.channelId, key.title, key.playlistId.value_or(QString()), key.playlistId.has_value());
}

const Family<RecordingChannelKey, Provider<std::optional<ActiveRecording>>> recordingForChannelProvider =
    Family<RecordingChannelKey, Provider<std::optional<ActiveRecording>>>(
        [](Ref &ref, const RecordingChannelKey &key) -> std::optional<ActiveRecording> {
            for (const ActiveRecording &recording : ref.watch(activeRecordingsProvider))
                if (recording.matches(key.channelId, key.title, key.playlistId))
                    return recording;
            return std::nullopt;
        })
        .autoDispose()
        .named("recordingForChannelProvider");

const Provider<bool> canRecordProvider = Provider<bool>([](Ref &) { return false; }).named("canRecordProvider");

const Provider<QSet<QString>> adultRecordingPrefixesProvider =
    Provider<QSet<QString>>([](Ref &) { return QSet<QString>{}; }).named("adultRecordingPrefixesProvider");

QString recordingNamePrefix(const QString &title)
{
    static const QRegularExpression dropped(QStringLiteral("[^\\w\\s.-]"), QRegularExpression::UseUnicodePropertiesOption);
    // Removal comes before simplified() because it can leave double spaces: "A & B" becomes "A
    // B", then "A B". "News: 24/7" becomes "News 247".
    const QString prefix = QString(title).remove(dropped).simplified();
    return prefix.isEmpty() ? QStringLiteral("Recording") : prefix;
}

QCoro::Task<void> stopRecordNow(ProviderContainer &ref, std::optional<ActiveRecording> recording)
{
    QList<ActiveRecording> running = ref.read(activeRecordingsProvider);
    if (running.isEmpty())
        co_return;
    // An id that is not in the list removes nothing. removeLast needs a non-empty list, which the
    // early return above ensures.
    if (recording)
        running.removeIf([&](const ActiveRecording &r) { return r.id == recording->id; });
    else
        running.removeLast();
    ref.set(activeRecordingsProvider, running);
    co_return;
}

QCoro::Task<QVariantMap> pcRecordingPoster(QString)
{
    co_return QVariantMap{};
}

const SettableProvider<QList<ActiveRecording>> activeRecordingsProvider =
    SettableProvider<QList<ActiveRecording>>(QList<ActiveRecording>{}).named("activeRecordingsProvider");

const AsyncProvider<QList<ScheduledRecording>> scheduledRecordingsProvider =
    AsyncProvider<QList<ScheduledRecording>>([](Ref) -> QCoro::Task<QList<ScheduledRecording>> {
        QList<ScheduledRecording> none;
        co_return none;
    }).named("scheduledRecordingsProvider");

} // namespace zv
