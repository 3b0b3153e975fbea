#include "features/onboarding/create_profile_screen.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/ref.h"
#include "core/reactive/view_ref.h"
#include "data/repositories/profile_repository.h"
#include "state/state_spine.h"
#include "widgets/profile_avatar.h"

#include <QRegularExpression>

namespace zv {
namespace {

// The seeded profile's name is a placeholder, not a choice the user made.
const QString kSeededName = QStringLiteral("Default");

bool isFourDigits(const QString &pin)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    return fourDigits.match(pin).hasMatch();
}

bool hasStoredPin(const std::optional<Profile> &profile)
{
    return profile && profile->parentalPin && !profile->parentalPin->isEmpty();
}

} // namespace

CreateProfileController::CreateProfileController(QObject *parent) : ContainerBoundController(parent) {}

CreateProfileController::~CreateProfileController() = default;

void CreateProfileController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void CreateProfileController::rebuild()
{
    if (m_profileId.isEmpty())
        return;
    const auto profiles = m_ref->watch(profilesProvider);
    if (!profiles.hasValue())
        return;
    for (const Profile &p : *profiles.valueOrNull()) {
        if (p.id != m_profileId)
            continue;
        // Later lists only refresh what Save compares against; the fields stay the user's.
        m_profile = p;
        if (!m_loaded)
            takeProfile(p);
        return;
    }
}

void CreateProfileController::takeProfile(const Profile &profile)
{
    m_loaded = true;
    m_name = profile.name == kSeededName ? QString() : profile.name.left(kMaxNameLength);
    m_kid = profile.isKid;
    m_lockWithPin = hasStoredPin(profile);
    m_pin.clear();
    m_kind = AvatarKind::Letter;
    m_iconKey = AvatarToken::iconKeys().first();
    m_colourIndex = 0;
    const auto parts = AvatarToken::parse(profile.avatar);
    if (parts.kind != AvatarToken::Kind::Unknown) {
        m_colourIndex = parts.colourIndex;
        if (parts.kind == AvatarToken::Kind::Icon && AvatarToken::iconKeys().contains(parts.middle)) {
            m_kind = AvatarKind::Icon;
            m_iconKey = parts.middle;
        }
    }
    Q_EMIT changed();
}

void CreateProfileController::setProfileId(const QString &id)
{
    if (id == m_profileId)
        return;
    m_profileId = id;
    m_profile.reset();
    m_loaded = false;
    Q_EMIT profileIdChanged();
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void CreateProfileController::setName(const QString &name)
{
    const QString capped = name.left(kMaxNameLength);
    if (capped == m_name)
        return;
    m_name = capped;
    Q_EMIT changed();
}

void CreateProfileController::setPin(const QString &pin)
{
    if (pin == m_pin)
        return;
    m_pin = pin;
    Q_EMIT changed();
}

void CreateProfileController::setKid(bool kid)
{
    if (kid == m_kid)
        return;
    m_kid = kid;
    Q_EMIT changed();
}

void CreateProfileController::setLockWithPin(bool on)
{
    if (on == m_lockWithPin)
        return;
    m_lockWithPin = on;
    Q_EMIT changed();
}

void CreateProfileController::setAvatarKind(AvatarKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT changed();
}

void CreateProfileController::setIconKey(const QString &key)
{
    if (key == m_iconKey || !AvatarToken::iconKeys().contains(key))
        return;
    m_iconKey = key;
    Q_EMIT changed();
}

void CreateProfileController::setColourIndex(int index)
{
    if (index == m_colourIndex)
        return;
    m_colourIndex = index;
    Q_EMIT changed();
}

QString CreateProfileController::token() const
{
    if (m_kind == AvatarKind::Icon)
        return AvatarToken::iconFor(m_iconKey, m_colourIndex);
    return AvatarToken::letterFor(m_name, m_colourIndex);
}

void CreateProfileController::setMessage(const QString &key, const QString &detail)
{
    QString text = key.isEmpty() ? QString() : AppStrings::translate(LocaleController::instance().language(), key);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    if (text == m_message)
        return;
    m_message = text;
    Q_EMIT changed();
}

void CreateProfileController::save()
{
    saveAsync().then([] {}, [](const std::exception &) {});
}

QCoro::Task<void> CreateProfileController::saveAsync()
{
    if (m_saving || !m_ref || !m_profile)
        co_return;
    setMessage({});
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        setMessage(QStringLiteral("please_enter_name"));
        co_return;
    }
    const bool hadPin = hasStoredPin(m_profile);
    const bool keepPin = hadPin && m_lockWithPin && m_pin.isEmpty();
    if (m_lockWithPin && !keepPin && !isFourDigits(m_pin)) {
        setMessage(QStringLiteral("pin_must_be_4_digits"));
        co_return;
    }

    const QString id = m_profileId;
    const QString avatar = token();
    const bool kid = m_kid;
    const bool lock = m_lockWithPin;
    const QString pin = m_pin;
    const std::shared_ptr<ProfileRepository> repo = m_ref->container().read(profileRepositoryProvider);
    const auto alive = m_life.check();
    m_saving = true;
    Q_EMIT changed();

    bool done = false;
    QString failure;
    try {
        auto updating = repo->update(id, name, avatar, kid, !kid);
        co_await std::move(updating);
        if (!lock && hadPin) {
            auto clearing = repo->clearPin(id);
            co_await std::move(clearing);
        } else if (lock && !keepPin) {
            auto setting = repo->setPin(id, pin);
            co_await std::move(setting);
        }
        done = true;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (!alive)
        co_return;
    if (!done)
        setMessage(QStringLiteral("could_not_save_profile"), failure);
    m_saving = false;
    Q_EMIT changed();
    if (done)
        Q_EMIT saved(id);
}

} // namespace zv
