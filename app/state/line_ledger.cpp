/*
 * Works out which recordings occupy a provider line and whether one more stream fits. lineUsesOf
 * merges hand-started and scheduled recordings with the player's and preview's published uses;
 * counts then picks those that matter for the question, and limitFor supplies the number allowed.
 * askLine waits for public-playlist tests that are still pending, while the Sync functions go by
 * what is known at that moment. In both, a counted recording of the same channel that has a relay
 * makes the line available whatever the count.
 */
#include "state/line_ledger.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <limits>

namespace zv {

namespace {

// A public line has no connection limit; this stands for "as many as anyone asks".
constexpr int kPublicLimit = 999;

// Only the active playlist's account has been asked for its limit; any other line is taken to
// allow one stream, as is an account that reports nothing usable.
int limitFor(ProviderContainer &state, const QString &askedId)
{
    // An empty id stands for an unnamed question and goes on to the active playlist's account.
    if (!askedId.isEmpty() && askedId != activePlaylistIdOf(state.read(activePlaylistProvider)))
        return 1;
    const auto account = state.read(activePlaylistAccountProvider);
    const auto *value = account.valueOrNull();
    // An error gives 1 even if a value is present, and a loaded value may itself be empty, hence
    // the second dereference.
    if (account.hasError() || !value || !*value)
        return 1;
    const std::optional<qint64> max = (*value)->maxConnections();
    if (!max || *max < 1)
        return 1;
    // Clamped before narrowing, so a reported 5000000000 becomes the largest int instead of
    // wrapping.
    return static_cast<int>(std::min<qint64>(*max, std::numeric_limits<int>::max()));
}

// Pending and failed tests both read as not public here, since nothing is awaited.
bool knownPublic(ProviderContainer &state, const QString &playlistId)
{
    const auto value = state.read(playlistIsPublicProvider(playlistId));
    return !value.hasError() && value.valueOrNull() && *value.valueOrNull();
}

// The known answer, else the pending one; a test that fails counts as not public.
QCoro::Task<bool> publicWhenKnown(ProviderContainer &state, QString playlistId)
{
    const auto cached = state.read(playlistIsPublicProvider(playlistId));
    if (!cached.hasError() && cached.valueOrNull())
        co_return *cached.valueOrNull();
    bool isPublic = false;
    try {
        auto waiting = state.read(playlistIsPublicProvider(playlistId).future());
        isPublic = co_await std::move(waiting);
    } catch (...) {
        isPublic = false;
    }
    co_return isPublic;
}

void requireAlive(const QPointer<ProviderContainer> &state)
{
    // Needed after each co_await that precedes a read of state: the container is held by reference
    // and may be gone on resumption. QPointer turns null when it is destroyed, so that test has to
    // come before isDisposed().
    if (!state || state->isDisposed())
        throw HolderDisposedError("state went away while asking about the line");
}

// Only recordings take up a connection in this count; playback and preview do not. A recording
// without a playlist id counts for every question that gets this far. For a question about a, a
// recording on b is left out; for an unnamed one it counts unless b is public.
bool counts(const LineUse &use, const QString &askedId, const std::function<bool(const QString &)> &isPublic)
{
    if (use.user != LineUser::recording)
        return false;
    if (use.playlistId.isEmpty())
        return true;
    return !isPublic(use.playlistId) && (askedId.isEmpty() || use.playlistId == askedId);
}

bool hasRelay(const LineUse &use)
{
    return use.relayUrl && !use.relayUrl->isEmpty();
}

bool isSameChannel(const LineUse &use, const QString &channelKey, const QString &name)
{
    const QString askedKey = channelKey.trimmed();
    const QString useKey = use.channelKey.value_or(QString()).trimmed();
    // Two keys settle the matter: 5 against 7 is a different channel even under equal names. The
    // name is compared when either key is blank.
    if (!askedKey.isEmpty() && !useKey.isEmpty())
        return askedKey == useKey;
    const QString askedName = name.trimmed();
    if (!askedName.isEmpty())
        return use.label && askedName == *use.label;
    return false;
}

} // namespace

QString lineUserName(LineUser user)
{
    switch (user) {
    case LineUser::recording:
        return QStringLiteral("recording");
    case LineUser::playback:
        return QStringLiteral("playback");
    case LineUser::preview:
        return QStringLiteral("preview");
    }
    return {};
}

std::optional<LineUse> LineAnswer::firstRecording() const
{
    for (const LineUse &use : uses)
        if (use.user == LineUser::recording)
            return use;
    return std::nullopt;
}

QString LineAnswer::names() const
{
    QStringList labels;
    for (const LineUse &use : uses)
        if (use.label && !use.label->isEmpty())
            labels << *use.label;
    // value(0) gives an empty string for no labels. Three labels A, B, C become "A, B & C".
    if (labels.size() < 2)
        return labels.value(0);
    const QString last = labels.takeLast();
    return labels.join(QStringLiteral(", ")) + QStringLiteral(" & ") + last;
}

const Provider<Clock *> lineClockProvider = Provider<Clock *>([](Ref &) { return &systemClock(); }).named("lineClockProvider");

const SettableProvider<std::optional<LineUse>> playerLineUseProvider =
    SettableProvider<std::optional<LineUse>>(std::optional<LineUse>()).named("playerLineUseProvider");

const SettableProvider<std::optional<LineUse>> previewLineUseProvider =
    SettableProvider<std::optional<LineUse>>(std::optional<LineUse>()).named("previewLineUseProvider");

QList<ScheduledRecording> runningScheduledAllIn(const QList<ScheduledRecording> &scheduled, qint64 nowMs)
{
    QList<ScheduledRecording> running;
    for (const ScheduledRecording &recording : scheduled)
        if (recording.isRunningNow(nowMs))
            running << recording;
    return running;
}

QList<LineUse> lineUsesOf(const std::optional<LineUse> &player, const std::optional<LineUse> &preview,
                          const QList<ActiveRecording> &recordNow, const QList<ScheduledRecording> &scheduled, qint64 nowMs)
{
    QList<LineUse> uses;
    for (const ActiveRecording &recording : recordNow)
        uses << LineUse{recording.playlistId.value_or(QString()), LineUser::recording, recording.title, recording.id,
                        recording.relayUrl, recording.channelId};
    // A scheduled recording that the user also started by hand holds one connection, not two.
    for (const ScheduledRecording &recording : runningScheduledAllIn(scheduled, nowMs)) {
        // Matched by id; the entry kept is the hand-started one, which can carry a relay url and
        // channel id that the scheduled one lacks.
        const bool alsoRecordNow = std::any_of(recordNow.begin(), recordNow.end(),
                                               [&](const ActiveRecording &running) { return running.id == recording.id; });
        if (!alsoRecordNow)
            uses << LineUse{recording.playlistId, LineUser::recording, recording.title, recording.id, std::nullopt, std::nullopt};
    }
    if (player)
        uses << *player;
    if (preview)
        uses << *preview;
    return uses;
}

QList<LineUse> currentLineUses(ProviderContainer &state)
{
    const auto schedule = state.read(scheduledRecordingsProvider);
    // While the schedule has no value, it contributes no recordings.
    const QList<ScheduledRecording> scheduled = schedule.valueOrNull() ? *schedule.valueOrNull() : QList<ScheduledRecording>();
    return lineUsesOf(state.read(playerLineUseProvider), state.read(previewLineUseProvider), state.read(activeRecordingsProvider),
                      scheduled, state.read(lineClockProvider)->nowMs());
}

QCoro::Task<LineAnswer> askLine(ProviderContainer &state, QString channelKey, QString name, QString playlistId)
{
    const QPointer<ProviderContainer> alive(&state);
    const QString asked = playlistId.trimmed();
    if (!asked.isEmpty()) {
        auto testing = publicWhenKnown(state, asked);
        const bool isPublic = co_await std::move(testing);
        requireAlive(alive);
        if (isPublic) {
            LineAnswer unlimited;
            unlimited.limit = kPublicLimit;
            unlimited.free = true;
            co_return unlimited;
        }
    }

    // Taken once: a recording that starts during the waits below is not in this answer.
    const QList<LineUse> uses = currentLineUses(state);
    // Uses on other playlists never count for a named one, so only an unnamed question needs
    // their public tests.
    QHash<QString, bool> publicIds;
    if (asked.isEmpty()) {
        for (const LineUse &use : uses) {
            if (use.user != LineUser::recording || use.playlistId.isEmpty() || publicIds.contains(use.playlistId))
                continue;
            auto testing = publicWhenKnown(state, use.playlistId);
            const bool isPublic = co_await std::move(testing);
            requireAlive(alive);
            publicIds.insert(use.playlistId, isPublic);
        }
    }

    LineAnswer answer;
    // An id missing from the hash gives false. That fits a named question, where the hash stays
    // empty and the asked playlist was just found not to be public.
    const auto isPublic = [&](const QString &id) { return publicIds.value(id); };
    for (const LineUse &use : uses) {
        if (!counts(use, asked, isPublic))
            continue;
        answer.uses << use;
        if (hasRelay(use) && isSameChannel(use, channelKey, name))
            answer.relayUrl = use.relayUrl;
    }
    answer.limit = limitFor(state, asked);
    // With a limit of 1 and one counted recording, 1 < 1 is false, so a relay decides; with a
    // limit of 2 the line is free either way.
    answer.free = answer.relayUrl.has_value() || answer.uses.size() < answer.limit;
    co_return answer;
}

// An untested playlist counts as not public, so its recordings are included until the test has an
// answer.
QList<LineUse> recordingsOnLineSync(ProviderContainer &state, const QString &playlistId)
{
    const QString asked = playlistId.trimmed();
    if (!asked.isEmpty() && knownPublic(state, asked))
        return {};
    QList<LineUse> counted;
    const auto isPublic = [&](const QString &id) { return knownPublic(state, id); };
    for (const LineUse &use : currentLineUses(state))
        if (counts(use, asked, isPublic))
            counted << use;
    return counted;
}

int lineLimitSync(ProviderContainer &state, const QString &playlistId)
{
    const QString asked = playlistId.trimmed();
    if (!asked.isEmpty() && knownPublic(state, asked))
        return kPublicLimit;
    return limitFor(state, asked);
}

bool lineBusySync(ProviderContainer &state, const QString &channelKey, const QString &name, const QString &playlistId)
{
    const QList<LineUse> recordings = recordingsOnLineSync(state, playlistId);
    for (const LineUse &use : recordings)
        if (hasRelay(use) && isSameChannel(use, channelKey, name))
            return false;
    // For a known public playlist the list is empty and the limit is kPublicLimit, so 0 >= 999
    // gives not busy.
    return recordings.size() >= lineLimitSync(state, playlistId);
}

} // namespace zv
