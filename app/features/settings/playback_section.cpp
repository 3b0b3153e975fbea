/*
 * Backs the playback settings page and the hidden diagnostics switch. PlaybackSectionState mirrors
 * four providers into members through listeners set up on attach, and its setters write back
 * through notifiers or the settings repository. PlaybackDiagTileState reads nearly everything from
 * process-wide observables (the reveal flag, the preference, the last report) and emits changed
 * when one of them changes. The reveal flag and the tap list are function statics, so all tiles
 * share them. Before a container is attached the page's setters do nothing.
 */
#include "playback_section.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "data/repositories/settings_repository.h"
#include "player/playback_diag.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"
#include "state/subtitle_prefs.h"

#include <QPointer>
#include <QVariantMap>

namespace zv {
namespace {

// Process-wide: the reveal survives leaving the settings and goes with the process.
Observable<bool> &revealedFlag()
{
    static Observable<bool> flag(false);
    return flag;
}

QList<qint64> &tapTimes()
{
    // Monotonic milliseconds of recent taps, shared by all tiles, so a count begun on one tile
    // goes on in the next.
    static QList<qint64> taps;
    return taps;
}

// The write is not awaited; the switch already shows the new value.
QCoro::Task<void> store(QCoro::Task<void> write)
{
    // The task came in by value, so this frame owns it after the setter that started the write has
    // returned.
    try {
        co_await std::move(write);
    } catch (...) {
    }
}

} // namespace

QString paddingLabel(const RecordPadding &padding)
{
    // Both sides must be 0 for the off text: 0 before and 5 after reads "Starts 0 min early, ends
    // 5 min late".
    if (padding.before == 0 && padding.after == 0)
        return QStringLiteral("Off — recordings use the exact guide times");
    return QStringLiteral("Starts %1 min early, ends %2 min late").arg(padding.before).arg(padding.after);
}

QString paddingChoiceLabel(int minutes)
{
    if (minutes == 0)
        return QStringLiteral("Off");
    return QString::number(minutes) + QStringLiteral(" minute") + (minutes == 1 ? QString() : QStringLiteral("s"));
}

QString paddingSideLabel(int minutes, bool before)
{
    if (minutes == 0)
        return QStringLiteral("Off");
    return QString::number(minutes) + (before ? QStringLiteral(" min before") : QStringLiteral(" min after"));
}

// --- PlaybackSectionState -------------------------------------------------------------------------

const QList<int> &PlaybackSectionState::choices()
{
    // paddingChoices hands these out in this order. That property is CONSTANT, so QML does not
    // look for later changes and the list has to stay fixed while the program runs.
    static const QList<int> minutes{0, 1, 2, 5, 10, 15, 30};
    return minutes;
}

PlaybackSectionState::PlaybackSectionState(QObject *parent) : ContainerBoundController(parent) {}

PlaybackSectionState::~PlaybackSectionState() = default;

void PlaybackSectionState::onAttached(ProviderContainer &container)
{
    // Fire::Immediately delivers the current value during attach, so the member's default gives
    // way to the provider's value without waiting for a change. The other three listeners work the
    // same way.
    m_decodingSub = container.listen(
        hardwareDecodingProvider,
        [this](const bool *, const bool &next) {
            m_hardwareDecoding = next;
            Q_EMIT changed();
        },
        Fire::Immediately);
    m_settingsSub = container.listen(
        settingsProvider,
        [this](const AsyncValue<std::optional<AppSetting>> *, const AsyncValue<std::optional<AppSetting>> &next) {
            // A row not yet loaded counts as both off.
            const std::optional<AppSetting> *row = next.valueOrNull();
            // Three tests in order: a value has loaded, it holds a row, and the row has the flag
            // set.
            m_subtitles = row && *row && (*row)->subtitlesEnabled;
            m_streamStats = row && *row && (*row)->showStreamStats;
            Q_EMIT changed();
        },
        Fire::Immediately);
    m_paddingSub = container.listen(
        recordPaddingProvider,
        [this](const RecordPadding *, const RecordPadding &next) {
            m_padding = next;
            Q_EMIT changed();
        },
        Fire::Immediately);
    m_recordSub = container.listen(
        canRecordProvider,
        [this](const bool *, const bool &next) {
            m_canRecord = next;
            Q_EMIT changed();
        },
        Fire::Immediately);
}

QVariantList PlaybackSectionState::paddingChoices() const
{
    QVariantList out;
    for (int minutes : choices())
        out.append(QVariantMap{{QStringLiteral("minutes"), minutes}, {QStringLiteral("label"), paddingChoiceLabel(minutes)}});
    return out;
}

void PlaybackSectionState::setHardwareDecoding(bool on)
{
    // The member is not touched here; the new value comes back through the listener on
    // hardwareDecodingProvider.
    if (ProviderContainer *scope = container())
        scope->read(hardwareDecodingProvider.notifier()).set(on);
}

void PlaybackSectionState::setSubtitlesAlwaysOn(bool on)
{
    ProviderContainer *scope = container();
    if (!scope)
        return;
    // Players opened from now on follow the flag before the row is written.
    scope->read(subtitlePrefsProvider)->setAlwaysOn(on);
    // Set ahead of the write so that the switch moves at once. The listener on settingsProvider
    // replaces it with the stored value the next time that provider reports.
    m_subtitles = on;
    Q_EMIT changed();
    // A QCoro task starts running when it is called and carries on after its handle is dropped, so
    // the write does not depend on this local variable.
    auto writing = store(scope->read(settingsRepositoryProvider)->setSubtitlesEnabled(on));
    Q_UNUSED(writing);
}

void PlaybackSectionState::setShowStreamStats(bool on)
{
    ProviderContainer *scope = container();
    if (!scope)
        return;
    // Same order as for the subtitles: member, signal, then the write.
    m_streamStats = on;
    Q_EMIT changed();
    auto writing = store(scope->read(settingsRepositoryProvider)->setShowStreamStats(on));
    Q_UNUSED(writing);
}

void PlaybackSectionState::setPadding(bool before, int minutes)
{
    ProviderContainer *scope = container();
    if (!scope)
        return;
    auto &padding = scope->read(recordPaddingProvider.notifier());
    if (before)
        padding.set(std::nullopt, minutes);
    else
        padding.set(minutes, std::nullopt);
}

// --- PlaybackDiagTileState ------------------------------------------------------------------------

const Provider<Clock *> diagTileClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("diagTileClockProvider");

PlaybackDiagTileState::PlaybackDiagTileState(QObject *parent) : ContainerBoundController(parent)
{
    // One relay serves all three sources, because shown, on and subtitle each depend on more than
    // one of them.
    const auto relay = [this] { Q_EMIT changed(); };
    m_connections.append(connect(&revealedFlag(), &ObservableBase::changed, this, relay));
    m_connections.append(connect(&PlaybackDiag::pref(), &ObservableBase::changed, this, relay));
    m_connections.append(connect(&PlaybackDiag::lastReport(), &ObservableBase::changed, this, relay));
}

PlaybackDiagTileState::~PlaybackDiagTileState()
{
    // The observables outlive the tile. Cutting the connections here, and not leaving it to
    // ~QObject, stops the relay before this class's own members are destroyed.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
}

void PlaybackDiagTileState::onAttached(ProviderContainer &container)
{
    m_clock = container.read(diagTileClockProvider);
}

bool PlaybackDiagTileState::noteTap(const Clock &clock)
{
    const qint64 now = clock.monotonicMicros() / 1000;
    QList<qint64> &taps = tapTimes();
    taps.append(now);
    // The window slides with the newest tap, and a tap exactly 3000 ms old still counts. Ten taps
    // 300 ms apart span 2700 ms and reveal the tile; at 400 ms apart no more than 8 ever fit, so
    // it stays hidden.
    taps.removeIf([now](qint64 at) { return at < now - kTapWindowMs; });
    if (taps.size() < kTapsToReveal)
        return false;
    // Emptied so that the tap after a reveal starts a new count at one.
    taps.clear();
    revealedFlag().setValue(true);
    return true;
}

bool PlaybackDiagTileState::noteTap()
{
    // Falls back to the system clock while no container is attached.
    return noteTap(m_clock ? *m_clock : systemClock());
}

const Observable<bool> &PlaybackDiagTileState::revealed()
{
    return revealedFlag();
}

void PlaybackDiagTileState::resetForTests()
{
    tapTimes().clear();
    revealedFlag().setValue(false);
}

bool PlaybackDiagTileState::on() const
{
    return PlaybackDiag::pref().value() || PlaybackDiag::forcedByEnv();
}

bool PlaybackDiagTileState::forced() const
{
    return PlaybackDiag::forcedByEnv();
}

bool PlaybackDiagTileState::shown() const
{
    // A sent report keeps the tile up after the switch went off, so that the line naming the
    // report can be read.
    return revealedFlag().value() || on() || PlaybackDiag::lastReport().value().has_value();
}

QString PlaybackDiagTileState::title() const
{
    return QStringLiteral("Playback diagnostics — sends a report to ZelvoView");
}

QString PlaybackDiagTileState::subtitle() const
{
    // Tested before on(), which is also true while forced and would promise that the switch turns
    // itself off.
    if (forced())
        return QStringLiteral("On for this session (set by ZELVOVIEW_PLAYBACK_DIAG): a report at the end of each film or "
                              "episode.");
    if (on())
        return QStringLiteral("On. Play the film or episode that stutters, full screen. When it ends (or you close it) a "
                              "report of how smoothly it played goes to ZelvoView, and this switches itself off. No account "
                              "details or stream addresses are included.");
    const std::optional<QString> &report = PlaybackDiag::lastReport().value();
    if (!report)
        return QStringLiteral("Off");
    return QStringLiteral("Off — report ") + *report + QStringLiteral(" was sent.");
}

void PlaybackDiagTileState::setOn(bool on)
{
    // While forced, on() stays true whatever the preference says, so a change would not show.
    if (forced())
        return;
    auto setting = PlaybackDiag::setPref(on);
    Q_UNUSED(setting);
}

} // namespace zv
