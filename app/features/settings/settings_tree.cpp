/*
 * Gathers the profile, active playlist, friend requests and preferences into plain members, and
 * turns them into translated subtitles when asked. Attaching creates the ViewRef, whose callback
 * is rebuild(); that refills all the watched members and then emits `changed` once. The toggles
 * leave the members alone and go through the container's notifiers, so a new value arrives by way
 * of rebuild().
 */
#include "features/settings/settings_tree.h"

#include "core/app_info.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/view_ref.h"
#include "core/shell/my_device_name.h"
#include "core/theme/theme_choice_notifier.h"
#include "state/friends_state.h"
#include "state/preference_switches.h"
#include "state/sharing_placeholder.h"
#include "state/state_spine.h"

namespace zv {

namespace {

QString settingsTreeText(const QString &key)
{
    return AppStrings::translate(LocaleController::instance().language(), key);
}

QString settingsTreeDeviceText(const QString &key)
{
    return AppStrings::translateDevice(LocaleController::instance().language(), key);
}

} // namespace

// Without a profile the key is empty, which parentalSubtitle() passes on as empty text with no
// lookup.
QString settingsParentalSubtitleKey(const std::optional<Profile> &profile)
{
    if (!profile)
        return {};
    return profile->isKid ? QStringLiteral("parental_kid_blocked") : QStringLiteral("parental_adult_pin_protected");
}

SettingsTreeState::SettingsTreeState(QObject *parent)
    : ContainerBoundController(parent)
{
    // The language and the device name are not watched in rebuild(), so they are connected by
    // hand. The texts are looked up at each call, so `changed` alone is enough to refresh them and
    // no member needs refilling.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &SettingsTreeState::changed);
    connect(&MyDeviceName::listenable(), &ObservableBase::changed, this, &SettingsTreeState::changed);
}

// Defined here, where ViewRef is a complete type, as destroying the object behind m_ref requires.
SettingsTreeState::~SettingsTreeState() = default;

void SettingsTreeState::onAttached(ProviderContainer &container)
{
    // m_ref is assigned before bind() because rebuild() reads through it and needs it in place
    // whenever the callback runs.
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void SettingsTreeState::rebuild()
{
    const AsyncValue<std::optional<Profile>> profile = m_ref->watch(currentProfileProvider);
    // A value can be absent in two ways: the pointer is null while the provider has none to give,
    // and the optional behind it is empty when there is no profile. Both end as nullopt, so a
    // profile from an earlier run never lingers.
    const std::optional<Profile> *profileValue = profile.valueOrNull();
    m_profile = profileValue ? *profileValue : std::nullopt;

    const AsyncValue<std::optional<Playlist>> playlist = m_ref->watch(activePlaylistProvider);
    const std::optional<Playlist> *playlistValue = playlist.valueOrNull();
    // The pointer is tested first, then the optional it points to; only then is the name read.
    m_playlistName = playlistValue && *playlistValue ? std::optional<QString>((*playlistValue)->name) : std::nullopt;

    const AsyncValue<FriendList> friends = m_ref->watch(friendsListProvider);
    // Counts incoming requests only, and falls back to 0 while the list has no value.
    m_friendRequests = friends.valueOrNull() ? static_cast<int>(friends.valueOrNull()->incoming.size()) : 0;

    m_themeName = m_ref->watch(themeChoiceProvider).name;
    m_ownKeyboard = m_ref->watch(ownKeyboardProvider);
    m_clock24 = m_ref->watch(use24HourClockProvider);
    m_fahrenheit = m_ref->watch(useFahrenheitProvider);
    // Comes last so that a reader woken by it sees all members from the same run. It is sent even
    // when nothing differs.
    Q_EMIT changed();
}

QString SettingsTreeState::accountSubtitle() const
{
    return m_profile ? m_profile->name : settingsTreeText(QStringLiteral("settings_account_sub"));
}

QString SettingsTreeState::contentSubtitle() const
{
    return m_playlistName ? *m_playlistName : settingsTreeText(QStringLiteral("settings_content_sub"));
}

QString SettingsTreeState::playlistsSubtitle() const
{
    // Shares the name with contentSubtitle() but has its own fallback. A playlist that is still
    // loading reads as none active, since rebuild() leaves the name empty then.
    return m_playlistName ? *m_playlistName : settingsTreeText(QStringLiteral("none_active"));
}

QString SettingsTreeState::versionText() const
{
    return settingsTreeText(QStringLiteral("version")) + u' ' + AppInfo::version();
}

QString SettingsTreeState::deviceNameTitle() const
{
    return settingsTreeDeviceText(QStringLiteral("name_this_device"));
}

QString SettingsTreeState::deviceNameSubtitle() const
{
    // Read afresh at each call, not kept by rebuild(); the constructor's connection tells the view
    // when to ask again.
    const QString name = MyDeviceName::value();
    return name.isEmpty() ? settingsTreeText(QStringLiteral("name_this_device_unset")) : name;
}

QString SettingsTreeState::parentalSubtitle() const
{
    const QString key = settingsParentalSubtitleKey(m_profile);
    return key.isEmpty() ? QString() : settingsTreeText(key);
}

QString SettingsTreeState::keyboardSubtitle() const
{
    return settingsTreeText(m_ownKeyboard ? QStringLiteral("keyboard_built_in") : QStringLiteral("keyboard_device"));
}

QString SettingsTreeState::clockSubtitle() const
{
    return settingsTreeText(m_clock24 ? QStringLiteral("clock_24h") : QStringLiteral("clock_12h"));
}

QString SettingsTreeState::temperatureSubtitle() const
{
    return settingsTreeText(m_fahrenheit ? QStringLiteral("fahrenheit") : QStringLiteral("celsius"));
}

void SettingsTreeState::toggleKeyboard()
{
    // Without a container there is nothing to switch and the call does nothing. This is a single
    // read() of the notifier; the subscription is made by the watch in rebuild().
    if (ProviderContainer *c = container())
        c->read(ownKeyboardProvider.notifier()).toggle();
}

void SettingsTreeState::toggleClock()
{
    if (ProviderContainer *c = container())
        c->read(use24HourClockProvider.notifier()).toggle();
}

void SettingsTreeState::toggleTemperature()
{
    if (ProviderContainer *c = container())
        c->read(useFahrenheitProvider.notifier()).toggle();
}

} // namespace zv
