/*
 * Decides whether the provider-down banner is due and makes its text. Attachment binds a rule to a
 * ViewRef; the rule works out a playlist name, and that one string, empty for no banner, is the
 * whole state behind the properties. A change in anything the rule watched runs it again, and
 * views are told only if the name differs.
 */
#include "features/catalog/catalog_small_controls.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/ref.h"
#include "core/reactive/view_ref.h"
#include "data/repositories/provider_health.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"

namespace zv {

const Provider<int> providerHealthRevisionProvider =
    Provider<int>([](Ref &ref) { return ref.watch(ProviderHealth::revision()); }).named("providerHealthRevisionProvider");

ProviderDownBannerState::ProviderDownBannerState(QObject *parent) : ContainerBoundController(parent)
{
    // The stored name does not change with the language, so rebuild() would stay silent; the
    // signal makes views read text() again, which translates on each call.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &ProviderDownBannerState::bannerChanged);
}

ProviderDownBannerState::~ProviderDownBannerState() = default;

void ProviderDownBannerState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

QString ProviderDownBannerState::text() const
{
    if (m_playlistName.isEmpty())
        return {};
    const QString banner = AppStrings::translate(LocaleController::instance().language(), QStringLiteral("provider_down_banner"));
    return fillPlaceholder(banner, QStringLiteral("{playlist}"), m_playlistName, Occurrences::First);
}

void ProviderDownBannerState::refresh()
{
    // A new binding runs the rule at once, with its watches collected afresh.
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

QString ProviderDownBannerState::downPlaylistName() const
{
    if (m_ref->watch(vodScopeIsAllProvider))
        return {};
    const std::optional<QString> id = m_ref->watch(vodPlaylistIdProvider);
    if (!id || id->isEmpty())
        return {};
    // The value is not needed, only the watch: the isDown() call takes no ref, so the revision is
    // what brings the rule back here when a mark changes.
    m_ref->watch(providerHealthRevisionProvider);
    if (!ProviderHealth::isDown(*id))
        return {};
    const AsyncValue<QList<Playlist>> playlists = m_ref->watch(playlistsProvider);
    QString name;
    // Until the playlists have a value, or when no row has the id, the name stays empty and no
    // banner shows.
    if (const QList<Playlist> *rows = playlists.valueOrNull()) {
        for (const Playlist &row : *rows) {
            if (row.id == *id)
                name = row.name;
        }
    }
    return name;
}

void ProviderDownBannerState::rebuild()
{
    const QString name = downPlaylistName();
    if (name == m_playlistName)
        return;
    m_playlistName = name;
    Q_EMIT bannerChanged();
}

} // namespace zv
