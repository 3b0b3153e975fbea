/*
 * Maps the name of a settings destination to a page URL with its properties, or to a flow that
 * runs with the caller's container. Small builders make most entries, and settingsRoute() looks
 * names up in a table that is built once and then only read. Callers receive a copy of the entry,
 * so changing its properties leaves the table as it was.
 */
#include "features/settings/settings_routes.h"

#include "core/reactive/holder_engine.h"
#include "features/live/live_routes.h"
#include "features/settings/account_device.h"
#include "features/settings/clear_history_flow.h"
#include "features/sync/sync_routes.h"

#include <QHash>

namespace zv {
namespace {

// Initialised at program start, while the table that copies it is built on the first lookup. A
// lookup from another file's static initialiser could run before this line and store an empty URL
// for good.
const QUrl kSettingsNotAvailable = settingsPageUrl(QStringLiteral("SettingsNotAvailablePage"));

SettingsRoute settingsPage(const char *component)
{
    return {settingsPageUrl(QString::fromLatin1(component)), {}, {}};
}

// The stand-in page, titled as the row that opens it.
SettingsRoute notBuiltYet(const char *titleKey)
{
    // Hands over the key, not the translated text: the table is built once, so a text translated
    // here would stay in the language of that moment.
    return {kSettingsNotAvailable, {}, {{QStringLiteral("titleKey"), QString::fromLatin1(titleKey)}}};
}

// The management page of one kind's media groups, pushed over the settings.
SettingsRoute mediaGroups(const char *kind)
{
    // The lambda keeps the bare pointer for as long as the table lives, so `kind` must be a string
    // literal or last equally long. A flow returns nothing to wait on, so the task is detached and
    // the caller goes on at once.
    return {QUrl(), [kind](QObject *context, ProviderContainer &) {
                detail::detachTask(openManageMediaGroups(context, QString::fromLatin1(kind)), "media groups");
            }, {}};
}

// One line per destination; a page that is not built yet shows the "not available yet" page.
const QHash<QString, SettingsRoute> &settingsTable()
{
    // Built on the first call and shared by later ones. A name listed twice would raise no error:
    // QHash keeps the later entry. An entry sets either a page or a flow, and SettingsKit lets the
    // flow win if both are there.
    static const QHash<QString, SettingsRoute> routes = {
        // groups
        {QStringLiteral("account_group"), settingsPage("SettingsAccountGroup")},
        {QStringLiteral("content_group"), settingsPage("SettingsContentGroup")},
        {QStringLiteral("appearance_group"), settingsPage("SettingsAppearanceGroup")},
        {QStringLiteral("system_group"), settingsPage("SettingsSystemGroup")},
        // account
        {QStringLiteral("device_name"), {QUrl(), &promptDeviceName, {}}},
        {QStringLiteral("link_device"), settingsPage("LinkDeviceScreen")},
        {QStringLiteral("parental"), settingsPage("ParentalSection")},
        {QStringLiteral("friends"), notBuiltYet("friends")},
        {QStringLiteral("linked_devices"), {linkedDevicesScreenUrl(), {}, {}}},
        // content
        {QStringLiteral("playlists"), settingsPage("PlaylistsSection")},
        {QStringLiteral("add_playlist"), settingsPage("AddPlaylistScreen")},
        {QStringLiteral("epg_sources"), settingsPage("EpgSourcesScreen")},
        {QStringLiteral("catalogue"), settingsPage("CatalogueScreen")},
        {QStringLiteral("live_categories"), settingsPage("LiveCategoriesSection")},
        {QStringLiteral("movie_categories"), settingsPage("MovieCategoriesSection")},
        {QStringLiteral("series_categories"), settingsPage("SeriesCategoriesSection")},
        {QStringLiteral("live_groups"), mediaGroups("channel")},
        {QStringLiteral("movie_groups"), mediaGroups("movie")},
        {QStringLiteral("series_groups"), mediaGroups("series")},
        {QStringLiteral("clear_history"), {QUrl(), &openClearHistory, {}}},
        // appearance
        {QStringLiteral("theme"), settingsPage("ThemeSection")},
        {QStringLiteral("home_layout"), settingsPage("HomeLayoutSection")},
        {QStringLiteral("discover"), settingsPage("DiscoverSection")},
        {QStringLiteral("display"), settingsPage("DisplaySection")},
        {QStringLiteral("language"), settingsPage("LanguageScreen")},
        // playback, network, system
        {QStringLiteral("playback"), settingsPage("PlaybackSection")},
        {QStringLiteral("connection"), settingsPage("ConnectionSection")},
        {QStringLiteral("about"), settingsPage("AboutSection")},
        {QStringLiteral("advanced"), settingsPage("AdvancedSection")},
        {QStringLiteral("disclaimer"), settingsPage("DisclaimerScreen")},
        {QStringLiteral("licences"), settingsPage("LicencesPage")},
        // Loaded under the About page's version row.
        {QStringLiteral("playback_diag_tile"), settingsPage("PlaybackDiagTile")},
    };
    return routes;
}

} // namespace

QUrl settingsPageUrl(const QString &component)
{
    // "ThemeSection" gives a URL ending in "/ThemeSection.qml". Whether such a file exists is not
    // checked here, so a misspelt name shows up only when the page is loaded.
    return QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/%1.qml").arg(component));
}

std::optional<SettingsRoute> settingsRoute(const QString &name)
{
    // Both calls return the same static table, which is what makes the two iterators comparable.
    const auto it = settingsTable().constFind(name);
    if (it == settingsTable().constEnd())
        return std::nullopt;
    return *it;
}

} // namespace zv
