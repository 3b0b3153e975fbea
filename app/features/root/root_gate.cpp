#include "features/root/root_gate.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "core/reactive/view_ref.h"
#include "core/secure/secure_backend.h"
#include "core/secure/secure_store.h"
#include "data/repositories/profile_repository.h"
#include "state/active_content.h"
#include "state/migration_service.h"
#include "state/profiles_switch.h"
#include "state/state_spine.h"

#include <QJsonDocument>
#include <QLoggingCategory>

namespace zv {

Q_LOGGING_CATEGORY(zvRoot, "zv.root")

namespace {

// A value the program wrote that can no longer be read back: playlist logins are JSON objects.
bool isDamaged(const QString &key, const QString &value)
{
    if (!key.startsWith(QLatin1String("playlist_secret_")) || value.isEmpty())
        return false;
    return !QJsonDocument::fromJson(value.toUtf8()).isObject();
}

QCoro::Task<bool> checkKeychain(SecureStore &secure)
{
    QMap<QString, QString> entries;
    try {
        auto reading = secure.readAll();
        entries = co_await std::move(reading);
    } catch (const SecureStoreError &error) {
        // A locked or absent keyring is not damage: deleting would lose every saved login.
        qCWarning(zvRoot).noquote() << "keychain not available:" << error.detail();
        co_return false;
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!isDamaged(it.key(), it.value()))
            continue;
        auto removing = secure.remove(it.key());
        try {
            co_await std::move(removing);
        } catch (...) {
        }
    }
    co_return true;
}

// False when no keychain answers: the old columns stay as they are and the next start moves
// them. Any other failure ends start-up on the error screen, the columns kept.
QCoro::Task<bool> migrateCredentials(AppDatabase &db, SecureStore &secure)
{
    MigrationService migration(db, secure);
    try {
        auto running = migration.runIfNeeded();
        co_await std::move(running);
    } catch (const SecureStoreError &error) {
        if (error.kind() != SecureStoreError::Kind::NotAvailable)
            throw;
        qCWarning(zvRoot).noquote() << "credential migration postponed, keychain not available:" << error.detail();
        co_return false;
    }
    co_return true;
}

// The program still starts on whichever profile was current when this fails.
QCoro::Task<void> selectMainProfile(ProfileRepository &profiles)
{
    try {
        auto switching = ensureMainProfileActive(profiles);
        co_await std::move(switching);
    } catch (...) {
        qCDebug(zvRoot).noquote() << "PROFILES off: could not select the main profile: " + describeError(std::current_exception());
    }
}

} // namespace

const AsyncProvider<StartupOutcome> startupProvider = AsyncProvider<StartupOutcome>([](Ref ref) -> QCoro::Task<StartupOutcome> {
                                                          const auto db = ref.read(appDatabaseProvider);
                                                          SecureStore *secure = ref.read(secureStorageProvider);
                                                          PreferencesStore *prefs = ref.read(preferencesStoreProvider);
                                                          StartupOutcome outcome;
                                                          auto checking = checkKeychain(*secure);
                                                          outcome.keychainUnavailable = !(co_await std::move(checking));
                                                          auto migrating = migrateCredentials(*db, *secure);
                                                          const bool migrated = co_await std::move(migrating);
                                                          if (!migrated)
                                                              outcome.keychainUnavailable = true;
                                                          ProfileRepository profiles(*db);
                                                          auto unseeding = profiles.clearAutoSeededDefaultPinsOnce(*prefs);
                                                          co_await std::move(unseeding);
                                                          auto choosing = selectMainProfile(profiles);
                                                          co_await std::move(choosing);
                                                          auto settling = db->getSettings();
                                                          co_await std::move(settling);
                                                          co_return outcome;
                                                      }).named("startupProvider");

QString startupErrorText(const std::exception_ptr &error, const QString &language)
{
    const QString text = describeError(error);
    const QString lower = text.toLower();
    for (const char *mark : {"disk i/o error", "database is locked", "sqliteexception(5)", "sqliteexception(6)", "sqliteexception(1546)"})
        if (lower.contains(QLatin1String(mark)))
            return AppStrings::translate(language, QStringLiteral("startup_error_in_use"));
    return AppStrings::translate(language, QStringLiteral("startup_error")).replace(QStringLiteral("%s"), text);
}

RootGateController::RootGateController(QObject *parent) : ContainerBoundController(parent) {}

RootGateController::~RootGateController() = default;

void RootGateController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void RootGateController::rebuild()
{
    const auto startup = m_ref->watch(startupProvider);
    Phase phase;
    QString errorText;
    // The lists are asked for only once the start-up work has opened the database, so a
    // locked file fails once, not once per list.
    const bool started = !startup.isLoading() && !startup.hasError();
    const auto playlists = started ? m_ref->watch(playlistsProvider) : AsyncValue<QList<Playlist>>();
    const auto profiles = started ? m_ref->watch(profilesProvider) : AsyncValue<QList<Profile>>();
    if (startup.hasError() && !startup.isLoading()) {
        phase = Phase::Error;
        errorText = startupErrorText(startup.error(), LocaleController::instance().language());
    } else if (!started || (playlists.isLoading() && !playlists.hasError()) || (profiles.isLoading() && !profiles.hasError())) {
        phase = Phase::Splash;
    } else if (playlists.hasError() || !playlists.hasValue() || playlists.valueOrNull()->isEmpty()) {
        // A list that cannot be read counts as empty.
        phase = m_ref->watch(demoModeProvider) ? Phase::Shell : Phase::Onboarding;
    } else {
        phase = Phase::Shell;
    }
    // A list reloading under a held flow must not pass through the splash either.
    if (m_onboardingHeld && m_phase == Phase::Onboarding && phase != Phase::Error)
        phase = Phase::Onboarding;
    const bool keychain = startup.hasValue() && startup.valueOrNull()->keychainUnavailable;
    if (phase == m_phase && errorText == m_errorText && keychain == m_keychainUnavailable)
        return;
    m_phase = phase;
    m_errorText = errorText;
    m_keychainUnavailable = keychain;
    Q_EMIT changed();
}

void RootGateController::setOnboardingHeld(bool held)
{
    if (m_onboardingHeld == held)
        return;
    m_onboardingHeld = held;
    Q_EMIT onboardingHeldChanged();
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void RootGateController::retry()
{
    if (!m_ref)
        return;
    m_ref->container().invalidate(appDatabaseProvider);
    m_ref->container().invalidate(startupProvider);
}

} // namespace zv
