#include "startup/start_up.h"

#include "core/app_info.h"
#include "core/async/clock.h"
#include "core/crash/crash_log.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/reactive/ref.h"
#include "core/secure/app_secure_storage.h"
#include "core/shell/beta_flag.h"
#include "core/shell/device_tier.h"
#include "core/shell/my_device_name.h"
#include "core/shell/recording_presence.h"
#include "core/theme/theme_choice_notifier.h"
#include "data/device/device_repository.h"
#include "features/live/live_data_setup.h"
#include "features/live/playlist_edit_dialog.h"
#include "features/onboarding/onboarding_routes.h"
#include "features/parental/parental_wiring.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/schedule_service.h"
#include "features/recordings/timeshift_relay.h"
#include "features/sync/cross_device_history.h"
#include "features/sync/sync_engine.h"
#include "player/playback_diag.h"
#include "startup/shell_services.h"
#include "state/app_container.h"
#include "state/catalog/catalogue_state.h"
#include "state/maker_service.h"
#include "state/memory_services.h"
#include "state/active_content.h"
#include "state/catalog/catalogue_statistics.h"
#include "state/channel_logo_state.h"
#include "state/line_arbiter.h"
#include "state/live/live_list_holders.h"
#include "state/preference_switches.h"
#include "widgets/playlist_screens.h"

#include <QLoggingCategory>
#include <QQmlEngine>

#include <memory>

namespace zv {

Q_LOGGING_CATEGORY(zvStartUp, "zv.startup")

namespace {

QString g_appVersion = QStringLiteral("1.0.0");
int g_appBuild = 0;
std::unique_ptr<DeviceRepository> g_crashDevices;

QCoro::Task<void> flushCrashes()
{
    // The device id lives in the keychain, and the first keychain use on a desktop without a
    // login keyring makes the keyring ask the user, before anything of ours is on screen. Only
    // a report to send is worth that; otherwise the first feature that needs the id asks.
    if (CrashLog::pending().reports == 0)
        co_return;
    try {
        g_crashDevices = std::make_unique<DeviceRepository>(appSecureStorage());
        auto reading = g_crashDevices->getOrCreateRawId();
        const QString deviceId = co_await std::move(reading);
        auto flushing = CrashLog::flush(g_appVersion, deviceId);
        co_await std::move(flushing);
    } catch (...) {
        // Reports stay in the journal for the next start.
    }
}

} // namespace

QString appVersion()
{
    return g_appVersion;
}

int appBuild()
{
    return g_appBuild;
}

int parseBuildNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

namespace {

// What later features put into the shared hooks, and the holders their views watch by name.
void installFeatureServices()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    installLiveContentActionHooks();
    installParentalContentActionHooks();
    installCatalogueContentActionHooks();
    registerLiveListQmlHolders();
    registerLiveDataQmlHolders();
    registerCatalogueStatsQmlHolders();
    registerParentalQmlHolders();
    registerCatalogueQmlHolders();
}

// The recorder lives outside the state container, so a soft restart keeps its captures; the
// shell's quit confirmation and the quit step find it as the current recording presence.
void startRecorder()
{
    PcRecorder &recorder = PcRecorder::instance();
    RecordingPresence::setCurrent(&recorder);
    // Not awaited: bookings are restored while the first frame comes up.
    auto restoring = recorder.init();
    Q_UNUSED(restoring);
}

} // namespace

namespace {

std::vector<Override> &hostOverrides()
{
    static std::vector<Override> overrides;
    return overrides;
}

} // namespace

void addStartUpOverride(Override override)
{
    hostOverrides().push_back(std::move(override));
}

QCoro::Task<void> startApp(QQmlEngine &engine)
{
    PreferencesStore &prefs = PreferencesStore::instance();
    CrashLog::init();
    auto tiering = DeviceTier::init();
    co_await std::move(tiering);
    BetaFlag::load(prefs);
    MyDeviceName::load(prefs);
    const std::optional<QString> vodScope = loadVodScope(prefs);
    loadThemeChoice(prefs);
    loadClockFormat(prefs);
    auto diagnosing = PlaybackDiag::load(prefs);
    co_await std::move(diagnosing);

    if (!AppInfo::version().isEmpty())
        g_appVersion = AppInfo::version();
    g_appBuild = parseBuildNumber(AppInfo::buildNumber());

    // Started, not awaited: the first frame does not wait for the keychain.
    auto flushing = flushCrashes();
    Q_UNUSED(flushing);
    auto loadingLogos = loadChannelLogoCache();

    ShellServices::install();
    installFeatureServices();
    startRecorder();

    std::vector<Override> overrides;
    overrides.push_back(addPlaylistPageProvider.overrideWithValue(AddPlaylistPage([](QObject *context) { return pushAddPlaylistPage(context); })));
    overrides.push_back(playlistEditDialogProvider.overrideWithValue(PlaylistEditDialog(&playlistEditDialog)));
    if (vodScope)
        overrides.push_back(vodScopeProvider.overrideWithValue(vodScope));
    overrides.push_back(scheduleServiceProvider.overrideWithValue(
        std::shared_ptr<ScheduleService>(std::make_shared<PcScheduleService>(PcRecorder::instance(), systemClock()))));
    overrides.push_back(timeshiftRelayProvider.overrideWith([](Ref &ref) -> std::shared_ptr<RecordingRelay> {
        auto relay = std::make_shared<TimeshiftRelay>(systemClock());
        ref.onDispose([relay] { relay->stop(); });
        return relay;
    }));
    // One engine per container: a soft restart's new container starts its own, and the old
    // one goes with its container, timers, hooks and database with it.
    overrides.push_back(crossDeviceSyncProvider.overrideWith([](Ref &ref) -> std::shared_ptr<CrossDeviceSync> {
        return std::make_shared<SyncEngine>(SyncEngineParts{.prefs = ref.read(preferencesStoreProvider),
                                                            .pending = ref.read(pendingDeletionsProvider),
                                                            .clock = ref.read(makerServiceClockProvider)});
    }));
    // The history's throttle, deferred push and pull time are the container's too.
    overrides.push_back(crossDeviceHistoryPusherProvider.overrideWith(&containerHistorySync));
    for (const Override &added : hostOverrides())
        overrides.push_back(added);
    ProviderContainer &container = makeAppContainer(std::move(overrides));
    initLineArbiter(container);
    QmlContainerLink::attach(engine, &container);
    qCDebug(zvStartUp) << "started" << g_appVersion << g_appBuild;
}

} // namespace zv
