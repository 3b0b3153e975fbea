#pragma once

#include "state/recording_lines.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace zv {

class PreferencesStore;
class ProviderContainer;

// The standby verdict and its stored form. A check is started elsewhere (nothing in this
// program starts one): it writes its start under `pendingStartKey` and records a file whose
// name holds `checkRecordingMarker`; the first start-up 90 s after that start resolves it.
// UI thread only.
class StandbyCapabilityNotifier final : public StandbyCapabilityHolder
{
public:
    static inline const QString verdictKey = QStringLiteral("standby_verdict");
    static inline const QString failedAttemptsKey = QStringLiteral("standby_failed_attempts");
    static inline const QString announcePendingKey = QStringLiteral("standby_announce_pending");
    static inline const QString pendingStartKey = QStringLiteral("standby_pending_started_at");

    // Loads the stored values at once (the store reads from memory).
    explicit StandbyCapabilityNotifier(PreferencesStore &prefs);

    // The notifier the container's holder made; throws std::bad_cast when an override made
    // another kind.
    static StandbyCapabilityNotifier &of(ProviderContainer &ref);

    // "records" or "sleeps" exactly, else unknown; a missing or mistyped count is 0, a
    // missing or mistyped flag false. Replaces the state in one step.
    void _load();
    // The state changes first, then the verdict, the failed checks since the last pass (0 on
    // a pass, one more on a fail) and the announce flag are stored.
    void record(bool records);

    // The start of a pending check; none when nothing is stored or it is not after the epoch.
    static std::optional<QDateTime> pendingStart(PreferencesStore &prefs);
    static void clearPending(PreferencesStore &prefs);

private:
    PreferencesStore &m_prefs;
};

// The check recording's files: only these are ever taken or deleted by a resolution, never a
// recording of the user's that happens to have been written in the window.
inline const QString checkRecordingMarker = QStringLiteral("ZelvoView standby test");
// A check recording of fewer bytes did not go on recording.
inline constexpr qint64 kStandbyCheckMinBytes = 2'097'152;

// Resolves the check that started at `start` (none: now, on the recording clock): the first
// check file last written from 2 min before to 11 min after it decides, records when it holds
// at least 2 MiB; every check file is then deleted, the verdict recorded and the pending
// start cleared. Throws, with nothing deleted or recorded, when the recordings cannot all be
// listed, so the check stays pending.
QCoro::Task<bool> _resolveStandbyTest(ProviderContainer &ref, std::optional<QDateTime> start);

} // namespace zv
