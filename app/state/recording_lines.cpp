/*
 * Holds the default recorder, the providers built on it, and the matching, size and text rules for
 * recordings. Until another service stands behind scheduleServiceProvider, canRecordProvider
 * answers false. The bookings, target and exactness providers watch that service, so replacing it
 * makes them ask again. Running recordings live in activeRecordingsProvider alone, and the current
 * one and the lookup by channel are derived from it. Adult marks go through the preferences:
 * markRecordingAdult stores a name prefix and invalidates the provider that reads the set back.
 */
#include "state/recording_lines.h"

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "state/active_content.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace zv {

QCoro::Task<qint64> ScheduleService::internalFreeBytes()
{
    // Negative means unknown; 0 would claim a full disk. A service that can measure the storage
    // overrides this.
    co_return -1;
}

namespace {

const QString adultRecordingPrefixesKey = QStringLiteral("adult_recording_prefixes");

// Until start-up installs the recorder's service (and in tests that install none): nothing can
// be recorded, so nothing is ever offered.
class NoRecorder final : public ScheduleService
{
public:
    // canRecordProvider passes this answer on, and both record-now starts give up on it before
    // they reach recordNow.
    bool available() const override { return false; }
    QCoro::Task<bool> schedule(ScheduleRequest) override { co_return false; }
    QCoro::Task<void> cancel(qint64) override { co_return; }
    QCoro::Task<void> stopNow(std::optional<qint64>) override { co_return; }
    QCoro::Task<std::optional<RecordNowStart>> recordNow(QString, QString, QString, QString) override { co_return std::nullopt; }
    QCoro::Task<QList<ScheduledRecording>> list() override { co_return QList<ScheduledRecording>{}; }
    QCoro::Task<std::optional<RunningRecordNow>> runningRecordNow() override { co_return std::nullopt; }
    QCoro::Task<QList<RunningRecordNow>> runningRecordNows() override { co_return QList<RunningRecordNow>{}; }
    QCoro::Task<std::optional<ScheduleTarget>> target() override { co_return std::nullopt; }
    QCoro::Task<bool> canBeExact() override { co_return true; }
};

} // namespace

const Provider<std::shared_ptr<ScheduleService>> scheduleServiceProvider =
    Provider<std::shared_ptr<ScheduleService>>([](Ref &) -> std::shared_ptr<ScheduleService> { return std::make_shared<NoRecorder>(); })
        .named("scheduleServiceProvider");

bool isBookingFor(const ScheduledRecording &booking, qint64 programmeStartSeconds, const QString &channelName,
                  const QString &playlistId, int padBeforeMinutes)
{
    // The blanks around the dash matter: for the channel "News", "News — Weather" matches and
    // "News 24 — Weather" does not.
    const bool titled = booking.title == channelName || booking.title.startsWith(channelName + QStringLiteral(" — "));
    if (!titled)
        return false;
    const QString ours = playlistId.trimmed();
    const QString theirs = booking.playlistId.trimmed();
    // A playlist unknown on either side does not rule the booking out; only two known and
    // different ids do.
    if (!ours.isEmpty() && !theirs.isEmpty() && ours != theirs)
        return false;
    const qint64 pad = std::clamp(padBeforeMinutes, 0, 60);
    const qint64 startMs = programmeStartSeconds * 1000;
    // Both bounds are excluded. For a programme at 1,000 s with 5 minutes of padding the booking
    // must start after 640,000 ms (6 minutes before) and before 1,060,000 ms.
    return booking.startMs > startMs - (pad + 1) * 60'000 && booking.startMs < startMs + 60'000;
}

QCoro::Task<void> markRecordingAdult(ProviderContainer &ref, QString title, bool adult)
{
    // False does not clear anything: a prefix once marked stays marked when a later recording of
    // the same title is not adult.
    if (!adult)
        co_return;
    PreferencesStore *prefs = ref.read(preferencesStoreProvider);
    QStringList prefixes = prefs->getStringList(adultRecordingPrefixesKey).value_or(QStringList{});
    // The reduced form is stored, not the title, because it is what the file name begins with.
    // Titles that reduce alike share one mark: "News!" and "News?" are both "News".
    const QString prefix = recordingNamePrefix(title);
    if (!prefixes.contains(prefix)) {
        prefixes.append(prefix);
        prefs->setStringList(adultRecordingPrefixesKey, prefixes);
        // The provider keeps a set built from the stored list, so without this it would go on
        // answering the set from before the write.
        ref.invalidate(adultRecordingPrefixesProvider);
    }
    co_return;
}

QString standbyVerdictText(StandbyVerdict verdict)
{
    switch (verdict) {
    case StandbyVerdict::records:
        return QStringLiteral("StandbyVerdict.records");
    case StandbyVerdict::sleeps:
        return QStringLiteral("StandbyVerdict.sleeps");
    // Named instead of covered by a default label, so a compiler can warn when a verdict is added
    // and not handled. Whatever leaves the switch gets the unknown text.
    case StandbyVerdict::unknown:
        break;
    }
    return QStringLiteral("StandbyVerdict.unknown");
}

QString desktopRecordingNeedsApp()
{
    return QStringLiteral("Recordings only run while this computer is awake and ZelvoView is open");
}

QString recordingSpanText(qint64 seconds)
{
    // Negative lengths count as 0 and leftover seconds are dropped: 3,599 s gives "59m", 3,600 s
    // "1h" and 5,430 s "1h 30m".
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + u'h';
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + u'm';
}

qint64 usableForRecording(qint64 freeBytes, bool removable)
{
    if (removable)
        return freeBytes;
    // The upper bound is raised to 0 for a negative freeBytes, since std::clamp needs its low
    // bound not above its high one. 1,000,000,000 free bytes leave 370,854,400; 629,145,600 or
    // fewer leave 0.
    return std::clamp<qint64>(freeBytes - kRecordingReserveBytes, 0, std::max<qint64>(freeBytes, 0));
}

// The reserve is already taken off by usableBytes. 1,125,000 bytes make one second, so
// 1,125,000,000 usable bytes give 1,000 s.
qint64 ScheduleTarget::approxCapacitySeconds() const
{
    // 9 Mbit/s; halves away from zero, as std::llround does.
    return std::llround(static_cast<double>(usableBytes()) / 1.125e6);
}

QCoro::Task<std::optional<QString>> recordingSpaceWarning(ProviderContainer &ref, RecordingTranslate translate,
                                                          std::optional<qint64> neededSeconds)
{
    try {
        const std::shared_ptr<ScheduleService> service = ref.read(scheduleServiceProvider);
        auto asking = service->target();
        const std::optional<ScheduleTarget> target = co_await std::move(asking);
        if (!target)
            co_return translate(QStringLiteral("recording_no_volume"));
        const qint64 capacity = target->approxCapacitySeconds();
        if (!neededSeconds) {
            // 30 minutes at the assumed rate are 2,025,000,000 usable bytes. Exactly that much
            // still counts as enough.
            if (capacity >= 30 * 60)
                co_return std::nullopt;
            co_return translate(QStringLiteral("recording_space_short")).replace(QStringLiteral("%a"), recordingSpanText(capacity));
        }
        if (capacity >= *neededSeconds)
            co_return std::nullopt;
        QString text = translate(QStringLiteral("recording_space_needs"));
        text.replace(text.indexOf(QStringLiteral("%n")), 2, recordingSpanText(*neededSeconds));
        const qsizetype at = text.indexOf(QStringLiteral("%a"));
        if (at >= 0)
            text.replace(at, 2, recordingSpanText(capacity));
        co_return text;
    } catch (...) {
        // A failure in the service or in the wording ends as no warning, so a check that could not
        // be made does not show up as a lack of room.
        co_return std::nullopt;
    }
}

QCoro::Task<bool> recordingStorageLow(ProviderContainer &ref)
{
    try {
        const std::shared_ptr<ScheduleService> service = ref.read(scheduleServiceProvider);
        auto asking = service->target();
        const std::optional<ScheduleTarget> target = co_await std::move(asking);
        // Compares the raw free bytes, without taking off the reserve. A fixed disk with
        // 550,000,000 bytes free is not low here, though its usable bytes are 0.
        co_return !target || target->freeBytes < 524'288'000;
    } catch (...) {
        co_return false;
    }
}

bool ScheduledRecording::isRunningNow(qint64 nowMs) const
{
    // With the end excluded, two bookings that follow each other directly are not both running at
    // the moment they share.
    return nowMs >= startMs && nowMs < startMs + durationMs;
}

QString ScheduledRecording::stamp() const
{
    return QDateTime::fromMSecsSinceEpoch(startMs).toLocalTime().toString(QStringLiteral("dd-MM-yy · HH:mm"));
}

QString ScheduledRecording::durationLabel() const
{
    return recordingSpanText(durationMs / 1000);
}

bool ActiveRecording::matches(const QString &otherChannelId, const QString &otherTitle,
                              const std::optional<QString> &otherPlaylistId) const
{
    const bool bothKnown = playlistId && !playlistId->isEmpty() && otherPlaylistId && !otherPlaylistId->isEmpty();
    if (bothKnown && *playlistId != *otherPlaylistId)
        return false;
    // Once this recording has a channel id the title no longer counts, so two channels of the same
    // name but different ids stay apart.
    if (!channelId.isEmpty())
        return channelId == otherChannelId;
    return title == otherTitle;
}

std::optional<ActiveRecording> readRecordingForChannel(ProviderContainer &ref, const QString &channelId,
                                                       const QString &title, const std::optional<QString> &playlistId)
{
    // The first match in start order wins. recordingForChannelProvider walks the list in the same
    // way, and both must keep to one rule or a single read and a followed value would differ.
    for (const ActiveRecording &recording : ref.read(activeRecordingsProvider))
        if (recording.matches(channelId, title, playlistId))
            return recording;
    return std::nullopt;
}

size_t qHash(const RecordingChannelKey &key, size_t seed) noexcept
{
    // has_value is hashed as well because == tells a missing playlist from an empty one. Without
    // it the two would still be unequal, but would collide.
    return qHashMulti(seed, key.channelId, key.title, key.playlistId.value_or(QString()), key.playlistId.has_value());
}

const Family<RecordingChannelKey, Provider<std::optional<ActiveRecording>>> recordingForChannelProvider =
    Family<RecordingChannelKey, Provider<std::optional<ActiveRecording>>>(
        [](Ref &ref, const RecordingChannelKey &key) -> std::optional<ActiveRecording> {
            // Watched, not read, so the lookup runs again whenever the running list changes.
            for (const ActiveRecording &recording : ref.watch(activeRecordingsProvider))
                if (recording.matches(key.channelId, key.title, key.playlistId))
                    return recording;
            return std::nullopt;
        })
        .autoDispose()
        .named("recordingForChannelProvider");

const Provider<bool> canRecordProvider =
    Provider<bool>([](Ref &ref) { return ref.watch(scheduleServiceProvider)->available(); }).named("canRecordProvider");

const Provider<QSet<QString>> adultRecordingPrefixesProvider =
    Provider<QSet<QString>>([](Ref &ref) {
        const QStringList stored =
            ref.watch(preferencesStoreProvider)->getStringList(adultRecordingPrefixesKey).value_or(QStringList{});
        return QSet<QString>(stored.begin(), stored.end());
    }).named("adultRecordingPrefixesProvider");

namespace {

// Longest prefix in UTF-8 bytes: with the stamp, a part suffix and ".ts" the name stays well
// under the 255 bytes a file name may hold, else every open fails with "File name too long".
constexpr qsizetype kNamePrefixMaxBytes = 120;

// `text` cut to at most `maxBytes` of UTF-8, at the end of a whole character (grapheme).
QString cutToUtf8Bytes(const QString &text, qsizetype maxBytes)
{
    // At the limit of 120 bytes, titles of up to 40 UTF-16 units return here without the search
    // below.
    if (text.size() * 3 <= maxBytes) // no UTF-16 unit takes more than three bytes of UTF-8
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    // toNextBoundary answers -1 after the last boundary, which ends the loop with the whole text
    // kept.
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        // Each character is measured on its own and kept whole or not at all. With 119 bytes kept,
        // a two-byte letter would make 121, so the cut falls before it.
        bytes += QStringView(text).mid(kept, end - kept).toUtf8().size();
        if (bytes > maxBytes)
            break;
        kept = end;
    }
    return text.left(kept);
}

} // namespace

QString recordingNamePrefix(const QString &title)
{
    // Compiled once, on first use. The Unicode option makes \w cover letters of other scripts;
    // without it a title in Cyrillic would lose all its letters.
    static const QRegularExpression dropped(QStringLiteral("[^\\w\\s.-]"), QRegularExpression::UseUnicodePropertiesOption);
    // A dropped character leaves no blank behind: "AC/DC" becomes "ACDC". In "News | 24" the two
    // blanks left around the bar are collapsed, giving "News 24".
    QString prefix = QString(title).remove(dropped).simplified();
    // A leading dot would make a hidden file (". .Live" too, once the blank is trimmed).
    qsizetype lead = 0;
    while (lead < prefix.size() && (prefix.at(lead) == u'.' || prefix.at(lead) == u' '))
        ++lead;
    // Trimmed after the cut because the cut may fall right behind a blank, which would then end
    // the name.
    prefix = cutToUtf8Bytes(prefix.mid(lead), kNamePrefixMaxBytes).trimmed();
    return prefix.isEmpty() ? QStringLiteral("Recording") : prefix;
}

QCoro::Task<QVariantMap> pcRecordingPoster(QString)
{
    co_return QVariantMap{};
}

const SettableProvider<QList<ActiveRecording>> activeRecordingsProvider =
    SettableProvider<QList<ActiveRecording>>(QList<ActiveRecording>{}).named("activeRecordingsProvider");
const Provider<std::optional<ActiveRecording>> activeRecordingProvider =
    Provider<std::optional<ActiveRecording>>([](Ref &ref) -> std::optional<ActiveRecording> {
        const QList<ActiveRecording> running = ref.watch(activeRecordingsProvider);
        if (running.isEmpty())
            return std::nullopt;
        // New recordings are appended, so the last entry is the newest. When it is taken off, the
        // one before it becomes the current one.
        return running.last();
    }).named("activeRecordingProvider");

const AsyncProvider<QList<ScheduledRecording>> scheduledRecordingsProvider =
    AsyncProvider<QList<ScheduledRecording>>([](Ref ref) -> QCoro::Task<QList<ScheduledRecording>> {
        const std::shared_ptr<ScheduleService> service = ref.watch(scheduleServiceProvider);
        auto reading = service->list();
        QList<ScheduledRecording> bookings = co_await std::move(reading);
        // Sorted here too, so readers do not depend on the service's own order. The stable sort
        // keeps bookings with equal starts as the service listed them.
        std::stable_sort(bookings.begin(), bookings.end(),
                         [](const ScheduledRecording &a, const ScheduledRecording &b) { return a.startMs < b.startMs; });
        co_return bookings;
    }).named("scheduledRecordingsProvider");

const AsyncProvider<std::optional<ScheduleTarget>> scheduleTargetProvider =
    AsyncProvider<std::optional<ScheduleTarget>>([](Ref ref) -> QCoro::Task<std::optional<ScheduleTarget>> {
        const std::shared_ptr<ScheduleService> service = ref.watch(scheduleServiceProvider);
        auto asking = service->target();
        co_return co_await std::move(asking);
    }).named("scheduleTargetProvider");

const AsyncProvider<bool> canScheduleExactProvider =
    AsyncProvider<bool>([](Ref ref) -> QCoro::Task<bool> {
        const std::shared_ptr<ScheduleService> service = ref.watch(scheduleServiceProvider);
        auto asking = service->canBeExact();
        co_return co_await std::move(asking);
    }).named("canScheduleExactProvider");

// Null is a normal value here: startRoute then gives no address and the recording goes on without
// a relayUrl, so readers must test for it.
const Provider<std::shared_ptr<RecordingRelay>> timeshiftRelayProvider =
    Provider<std::shared_ptr<RecordingRelay>>([](Ref &) { return std::shared_ptr<RecordingRelay>(); }).named("timeshiftRelayProvider");

// The pointer is not owned. A clock put here must outlive every record-now start, which keeps a
// reference to it across its awaits.
const Provider<Clock *> recordingClockProvider =
    Provider<Clock *>([](Ref &) -> Clock * { return &systemClock(); }).named("recordingClockProvider");

const SettableProvider<int> recordingFilesChangedProvider = SettableProvider<int>(0).named("recordingFilesChangedProvider");

namespace {

// A key added here also needs a "_pc" text in the wording, because recordingStorageKey then asks
// for that one instead of the plain key.
const QStringList &recordingStorageKeys()
{
    static const QStringList keys{
        QStringLiteral("recording_room_body"),       QStringLiteral("recording_space_none"),
        QStringLiteral("recording_no_space"),        QStringLiteral("recording_no_volume"),
        QStringLiteral("recording_space_short"),     QStringLiteral("recording_space_needs"),
        QStringLiteral("recording_low_space_body"),  QStringLiteral("recording_low_space_body_full"),
    };
    return keys;
}

} // namespace

QString recordingStorageKey(const QString &key)
{
    // "recording_space_short" becomes "recording_space_short_pc", while "record_confirm_body"
    // stays. The changed keys are not in the list themselves, so applying this twice adds the
    // ending once.
    return recordingStorageKeys().contains(key) ? key + QStringLiteral("_pc") : key;
}

RecordingTranslate pcRecordingWording(RecordingTranslate translate)
{
    // The function is moved into the closure, so the result does not depend on the caller's
    // object. An empty one fails when a key is asked for, not here.
    return [translate = std::move(translate)](const QString &key) { return translate(recordingStorageKey(key)); };
}

} // namespace zv
