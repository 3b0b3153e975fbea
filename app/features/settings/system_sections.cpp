/*
 * Runs the actions behind the About and Advanced settings pages: update checks, deleting the
 * user's data, clearing caches and resetting stored content. A page method starts a coroutine and
 * detaches it, so the outcome comes back as a notice signal with translated text, not as a return
 * value. Page and container can both go while a coroutine waits, so they are tested again before
 * they are used after an await. Once stored content was reset or cleared, the active playlist's
 * repository provider is invalidated, so later readers get a new one.
 */
#include "features/settings/system_sections.h"

#include "core/app_info.h"
#include "core/crash/maker_service_base.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/image/artwork_loader.h"
#include "core/image/dead_artwork.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/view_ref.h"
#include "data/database/app_database.h"
#include "data/device/device_id_gen.h"
#include "data/repositories/playlist_repository.h"
#include "data/repositories/zelvonet_repository.h"
#include "features/settings/settings_confirm.h"
#include "state/account_library.h"
#include "state/active_content.h"
#include "state/channel_logo_state.h"
#include "state/maker_service.h"
#include "state/state_spine.h"
#include "state/stream_health_memory.h"
#include "state/update_check.h"
#include "widgets/snack_bar.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

#include <mpv/client.h>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <qrencode.h>
#include <sqlite3.h>
#include <zlib.h>

Q_LOGGING_CATEGORY(lcSystemSections, "zv.settings.system")

namespace zv {

namespace {

QString systemText(const QString &key)
{
    return AppStrings::translate(LocaleController::instance().language(), key);
}

constexpr std::chrono::milliseconds kDeletedNoticeFor{4000};

// The position is the CatalogRefresh value cast to int, so 0 is refresh_auto and 3 is
// refresh_weekly. A new interval needs its key at the same position here and a wider upper bound
// in setCatalogRefresh.
const char *const kRefreshKeys[] = {"refresh_auto", "refresh_daily", "refresh_2days", "refresh_weekly"};

QVariantMap library(const QString &name, const QString &version, const QString &licence)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("version"), version}, {QStringLiteral("licence"), licence}};
}

// The update check of both pages: on this platform it always ends on the latest version.
QCoro::Task<void> runUpdateCheck(QObject *pageObject, ProviderContainer *container, LifeCheck alive,
                                 std::function<void(QString)> notice)
{
    // The page is watched twice, by its life check and by this pointer, since the check may end
    // after the page was closed.
    const QPointer<QObject> page(pageObject);
    notice(systemText(QStringLiteral("checking_updates")));
    if (!container)
        co_return;
    try {
        // Drops the result held from an earlier check, so the read below asks again instead of
        // returning the old answer.
        container->invalidate(updateCheckProvider);
        co_await container->read(updateCheckProvider.future());
    } catch (...) {
        if (alive && page)
            notice(systemText(QStringLiteral("update_check_failed")));
        co_return;
    }
    if (!alive || !page)
        co_return;
    notice(systemText(QStringLiteral("up_to_date")));
}

// Empties the stored catalogue lists; the active playlist's repository is made anew. False
// when the container went meanwhile.
QCoro::Task<bool> resetStoredContent(ProviderContainer *c)
{
    QPointer<ProviderContainer> scope(c);
    try {
        co_await c->read(appDatabaseProvider)->resetContent();
    } catch (const std::exception &e) {
        qCWarning(lcSystemSections) << "the content was not reset:" << e.what();
    }
    if (!scope)
        co_return false;
    // Comes after the reset, as a repository made earlier could still fill itself from the old
    // rows.
    scope->invalidate(contentRepoForActivePlaylistProvider);
    co_return true;
}

} // namespace

const Provider<ExternalUrlOpener> externalUrlOpenerProvider =
    Provider<ExternalUrlOpener>([](Ref &) -> ExternalUrlOpener {
        return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    }).named("externalUrlOpenerProvider");

// Each local step catches its own error and sets partly instead of leaving. With three playlists
// of which the second throws, the first and third are still deleted, the content reset still runs
// and the result is DeletedPartly.
QCoro::Task<DataDeletion> deleteMyData(ProviderContainer &container)
{
    QPointer<ProviderContainer> c(&container);
    bool confirmed = false;
    const std::shared_ptr<ZelvonetRepository> service = container.read(zelvonetRepositoryProvider);
    try {
        auto deleting = service->deleteAllData();
        confirmed = co_await std::move(deleting);
    } catch (const std::exception &e) {
        qCWarning(lcSystemSections) << "the service did not delete the data:" << e.what();
    }
    if (!confirmed || !c)
        co_return DataDeletion::Failed;

    bool partly = false;
    // Both are taken now, while the container is known to be there; the steps below wait several
    // times and use only these pointers until c is tested again.
    const std::shared_ptr<AppDatabase> db = c->read(appDatabaseProvider);
    const std::shared_ptr<PlaylistRepository> playlists = c->read(playlistRepositoryProvider);
    try {
        const QList<Playlist> rows = co_await db->allPlaylists();
        for (const Playlist &row : rows) {
            try {
                co_await playlists->deletePlaylist(row.id);
            } catch (const std::exception &e) {
                partly = true;
                qCWarning(lcSystemSections) << "a playlist stayed on this computer:" << e.what();
            }
        }
    } catch (const std::exception &e) {
        // Without the list no playlist is deleted, yet the content reset below still runs.
        partly = true;
        qCWarning(lcSystemSections) << "the playlists could not be listed:" << e.what();
    }
    try {
        co_await db->resetContent();
    } catch (const std::exception &e) {
        partly = true;
        qCWarning(lcSystemSections) << "the cached content stayed:" << e.what();
    }
    if (c) {
        c->invalidate(contentRepoForActivePlaylistProvider);
        c->invalidate(linkInfoProvider);
        c->invalidate(subscriptionSyncProvider);
    }
    co_return partly ? DataDeletion::DeletedPartly : DataDeletion::Deleted;
}

// Reads the resource once, on the first call, and keeps the parsed object for later ones. A file
// that cannot be opened or parsed, or a library it does not list, gives an empty string.
QString builtVersionOf(const QString &library)
{
    static const QJsonObject versions = [] {
        QFile file(QStringLiteral(":/licences/linked_versions.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }();
    return versions.value(library).toString();
}

// Where a library is asked for its version at run time, the page shows what is really loaded.
// QCoro, QtKeychain and the libmpv release come from the bundled version list instead, and the
// JSON library, being header-only, from its compile-time macros.
QVariantList linkedLibraries()
{
    // The client API number packs the major version in the upper 16 bits and the minor in the
    // lower 16: 131075 is 0x20003, shown as 2.3.
    const unsigned long mpvApi = mpv_client_api_version();
    return {
        library(QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("LGPL-3.0-only")),
        library(QStringLiteral("QCoro"), builtVersionOf(QStringLiteral("QCoro")), QStringLiteral("MIT")),
        library(QStringLiteral("QtKeychain"), builtVersionOf(QStringLiteral("QtKeychain")), QStringLiteral("BSD-3-Clause")),
        library(QStringLiteral("libmpv"),
                QStringLiteral("%1 (client API %2.%3)").arg(builtVersionOf(QStringLiteral("libmpv"))).arg(mpvApi >> 16).arg(mpvApi & 0xffff),
                QStringLiteral("LGPL-2.1-or-later / GPL-2.0-or-later, as built")),
        library(QStringLiteral("SQLite"), QString::fromLatin1(sqlite3_libversion()), QStringLiteral("Public domain")),
        library(QStringLiteral("OpenSSL"), QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION_STRING)), QStringLiteral("Apache-2.0")),
        library(QStringLiteral("zlib"), QString::fromLatin1(zlibVersion()), QStringLiteral("Zlib")),
        library(QStringLiteral("libqrencode"), QString::fromLatin1(QRcode_APIVersionString()), QStringLiteral("LGPL-2.1-or-later")),
        library(QStringLiteral("JSON for Modern C++"),
                QStringLiteral("%1.%2.%3").arg(NLOHMANN_JSON_VERSION_MAJOR).arg(NLOHMANN_JSON_VERSION_MINOR).arg(NLOHMANN_JSON_VERSION_PATCH),
                QStringLiteral("MIT")),
        library(QStringLiteral("Material Icons"), QString(), QStringLiteral("Apache-2.0")),
        library(QStringLiteral("Noto fonts"), QString(), QStringLiteral("OFL-1.1")),
    };
}

AboutSectionState::AboutSectionState(QObject *parent)
    : ContainerBoundController(parent)
{
    // Shown until the binding in onAttached has an answer; its first run compares against this
    // text and sends no signal while the id is still loading.
    m_deviceIdText = systemText(QStringLiteral("loading"));
}

AboutSectionState::~AboutSectionState() = default;

QString AboutSectionState::version()
{
    return AppInfo::version();
}

void AboutSectionState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        const AsyncValue<QString> id = m_ref->watch(rawDeviceIdProvider);
        QString text;
        // A value wins over an error, so the unavailable text appears only when there is an error
        // and no id to show.
        if (const QString *value = id.valueOrNull())
            text = DeviceIdGen::format(*value);
        else if (id.hasError())
            text = systemText(QStringLiteral("unavailable"));
        else
            text = systemText(QStringLiteral("loading"));
        if (text != m_deviceIdText) {
            m_deviceIdText = text;
            Q_EMIT deviceIdChanged();
        }
    });
}

void AboutSectionState::checkForUpdates()
{
    detail::detachTask(checkForUpdatesTask(), "update check");
}

QCoro::Task<void> AboutSectionState::checkForUpdatesTask()
{
    const QPointer<AboutSectionState> self(this);
    auto checking = runUpdateCheck(this, container(), m_life.check(), [self](QString text) {
        if (self)
            Q_EMIT self->notice(text);
    });
    co_await std::move(checking);
}

// A missing container, an opener that returns false and one that throws, as an empty std::function
// does, all end in the same notice. An invalid address is dropped without one.
void AboutSectionState::openUrl(const QUrl &url)
{
    if (!url.isValid())
        return;
    ProviderContainer *c = container();
    bool opened = false;
    try {
        opened = c && c->read(externalUrlOpenerProvider)(url);
    } catch (...) {
        opened = false;
    }
    if (!opened)
        Q_EMIT notice(systemText(QStringLiteral("couldnt_open_browser")));
}

void AboutSectionState::openPrivacyPolicy()
{
    openUrl(makerServiceUrl(QStringLiteral("/privacy.html")));
}

void AboutSectionState::openTerms()
{
    openUrl(makerServiceUrl(QStringLiteral("/terms.html")));
}

void AboutSectionState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void AboutSectionState::deleteMyData()
{
    detail::detachTask(deleteMyDataTask(), "delete my data");
}

// Asks first, then marks the page busy while the data goes. A failure leaves the page open with a
// notice on it; a full or partial deletion returns to the first page and shows its notice there.
QCoro::Task<void> AboutSectionState::deleteMyDataTask()
{
    const LifeCheck alive = m_life.check();
    QPointer<AboutSectionState> self(this);
    const bool confirmed = co_await confirmSettings(this, systemText(QStringLiteral("delete_my_data_message")),
                                                    systemText(QStringLiteral("delete_my_data_confirm")));
    if (!confirmed || !alive || !self)
        co_return;
    ProviderContainer *c = container();
    // Tested after the dialog, not before: another deletion may have started while this one waited
    // for its answer.
    if (!c || m_busy)
        co_return;
    setBusy(true);
    const DataDeletion outcome = co_await zv::deleteMyData(*c);
    if (!alive || !self)
        co_return;
    setBusy(false);
    if (outcome == DataDeletion::Failed) {
        Q_EMIT notice(systemText(QStringLiteral("delete_data_failed")));
        co_return;
    }
    // The page goes with the pop, so the notice is the window's, taken before.
    const QString done = systemText(outcome == DataDeletion::Deleted ? QStringLiteral("data_deleted") : QStringLiteral("data_deleted_partly"));
    ProviderContainer *scope = container();
    const PlayerSnack show = scope && !scope->isDisposed() ? scope->read(playerSnackProvider) : PlayerSnack();
    Navigator *nav = Navigator::rootNavigator();
    if (nav)
        nav->popToFirst();
    // The pop may have destroyed this page, so from here on only locals are used.
    if (show)
        show(nav, done, kDeletedNoticeFor);
}

AdvancedSectionState::AdvancedSectionState(QObject *parent)
    : ContainerBoundController(parent)
{
    // The page's properties share refreshChanged and their texts are built when read, so this one
    // signal brings them all into the new language.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &AdvancedSectionState::refreshChanged);
}

AdvancedSectionState::~AdvancedSectionState() = default;

void AdvancedSectionState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        m_refresh = static_cast<int>(m_ref->watch(catalogRefreshProvider));
        Q_EMIT refreshChanged();
    });
}

QString AdvancedSectionState::versionText() const
{
    return systemText(QStringLiteral("version")) + u' ' + AppInfo::version();
}

QStringList AdvancedSectionState::refreshLabels() const
{
    QStringList labels;
    for (const char *key : kRefreshKeys)
        labels.append(systemText(QString::fromLatin1(key)));
    return labels;
}

QString AdvancedSectionState::refreshSubtitle() const
{
    const QStringList labels = refreshLabels();
    // An index outside the labels falls back to position 1: 3 shows the refresh_weekly text, while
    // 7 would show the refresh_daily one.
    return systemText(QStringLiteral("content_refresh_subtitle")) + QStringLiteral(" · ")
        + labels.value(m_refresh, labels.value(1));
}

void AdvancedSectionState::checkForUpdates()
{
    QPointer<AdvancedSectionState> self(this);
    detail::detachTask(runUpdateCheck(this, container(), m_life.check(), [self](QString text) {
                           if (self)
                               Q_EMIT self->notice(text);
                       }),
                       "update check");
}

void AdvancedSectionState::setCatalogRefresh(int index)
{
    ProviderContainer *c = container();
    // Checked before the cast, as a number outside 0 to 3 would have no matching label in
    // kRefreshKeys.
    if (!c || index < 0 || index > 3)
        return;
    c->read(catalogRefreshProvider.notifier()).set(static_cast<CatalogRefresh>(index));
}

void AdvancedSectionState::clearCache()
{
    detail::detachTask(clearCacheTask(), "clear cache");
}

// Tries each step on its own, so a database or artwork error does not keep the later caches from
// being cleared. The stored lists go first and the repository is dropped after them, or a new one
// could be made from lists about to go.
QCoro::Task<void> AdvancedSectionState::clearCacheTask()
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *c = container();
    if (!c)
        co_return;
    QPointer<ProviderContainer> scope(c);
    try {
        co_await c->read(appDatabaseProvider)->clearCache();
    } catch (const std::exception &e) {
        qCWarning(lcSystemSections) << "the cached lists stayed:" << e.what();
    }
    try {
        ArtworkLoader::instance().clearCaches();
    } catch (...) {
    }
    clearChannelLogoCache();
    clearDeadArtworkCache();
    if (scope)
        scope->invalidate(contentRepoForActivePlaylistProvider);
    if (alive)
        Q_EMIT notice(systemText(QStringLiteral("cache_cleared")));
}

void AdvancedSectionState::forceResync()
{
    detail::detachTask(forceResyncTask(), "force resync");
}

QCoro::Task<void> AdvancedSectionState::forceResyncTask()
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *c = container();
    if (!c)
        co_return;
    // False means the container is gone and c must not be touched; after true it can still be used
    // below.
    if (!co_await resetStoredContent(c))
        co_return;
    c->read(streamHealthProvider.notifier()).clear();
    if (alive)
        Q_EMIT notice(systemText(QStringLiteral("resyncing")));
}

void AdvancedSectionState::resetApp()
{
    detail::detachTask(resetAppTask(), "reset app");
}

QCoro::Task<void> AdvancedSectionState::resetAppTask()
{
    const LifeCheck alive = m_life.check();
    const bool confirmed = co_await confirmSettings(this, systemText(QStringLiteral("reset_app_message")),
                                                    systemText(QStringLiteral("reset_app_confirm")));
    if (!confirmed || !alive)
        co_return;
    // Fetched after the dialog, since a container taken earlier might be gone by the time the user
    // answers.
    ProviderContainer *c = container();
    if (!c)
        co_return;
    // The result can be ignored here, unlike in forceResyncTask, because the container is not used
    // again.
    co_await resetStoredContent(c);
    if (alive)
        Q_EMIT notice(systemText(QStringLiteral("app_reset")));
}

} // namespace zv
