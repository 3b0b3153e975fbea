/*
 * Reads and changes viewer profiles through the database and checks their parental PINs. Each
 * operation is a coroutine that awaits its database call, so a result or failure arrives when the
 * task is awaited. A PIN is hashed before it is stored, and a profile without one is checked
 * against the build's default PIN.
 */
#include "data/repositories/profile_repository.h"

#include "core/prefs/preferences_store.h"
#include "data/repositories/pin_hash.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace zv {

QString ProfileRepository::defaultPin()
{
    // The macro must expand to a string literal, because QStringLiteral builds the string at
    // compile time.
    return QStringLiteral(ZV_DEFAULT_PIN);
}

QCoro::Task<std::optional<Profile>> ProfileRepository::current()
{
    auto step = m_db.getSettings();
    const AppSetting settings = co_await std::move(step);
    if (!settings.currentProfileId)
        co_return std::nullopt;
    auto step2 = m_db.profileById(*settings.currentProfileId);
    co_return co_await std::move(step2);
}

QCoro::Task<void> ProfileRepository::setCurrent(std::optional<QString> profileId)
{
    auto step3 = m_db.updateSettings({.currentProfileId = profileId});
    co_await std::move(step3);
}

QCoro::Task<void> ProfileRepository::update(QString profileId, QString name, QString avatar, bool isKid,
                                            bool adultContentVisible)
{
    auto step4 = m_db.patchProfile(profileId,
                               {.name = name, .avatar = avatar, .isKid = isKid, .adultContentVisible = adultContentVisible});
    co_await std::move(step4);
}

QCoro::Task<void> ProfileRepository::setPin(QString profileId, QString pin)
{
    auto step5 = m_db.patchProfile(profileId, {.parentalPin = OptText(PinHash::hash(pin))});
    co_await std::move(step5);
}

QCoro::Task<void> ProfileRepository::clearPin(QString profileId)
{
    auto step6 = m_db.patchProfile(profileId, {.parentalPin = OptText()});
    co_await std::move(step6);
}

QCoro::Task<bool> ProfileRepository::verifyPin(QString profileId, QString pin)
{
    auto step7 = m_db.profileById(profileId);
    const auto profile = co_await std::move(step7);
    if (!profile)
        co_return false;
    // Null and empty both count as no PIN: with "" stored, this branch is skipped and only the
    // default PIN returns true.
    if (profile->parentalPin && !profile->parentalPin->isEmpty()) {
        const QVariantMap args{{QStringLiteral("stored"), *profile->parentalPin}, {QStringLiteral("pin"), pin}};
        // Hashing runs on a thread pool thread with its own copy of the arguments, so the calling
        // thread is not blocked meanwhile.
        auto step8 = QtConcurrent::run(&PinHash::verifyEntry, args);
        co_return co_await std::move(step8);
    }
    co_return pin == defaultPin();
}

QCoro::Task<void> ProfileRepository::clearAutoSeededDefaultPins()
{
    auto step9 = m_db.allProfiles();
    const auto profiles = co_await std::move(step9);
    for (const auto &p : profiles) {
        // Profiles with a different PIN keep it; a cleared one still accepts the default through
        // the fallback in verifyPin.
        if (PinHash::verify(p.parentalPin, defaultPin())) {
            auto step10 = m_db.patchProfile(p.id, {.parentalPin = OptText()});
            co_await std::move(step10);
        }
    }
}

QCoro::Task<void> ProfileRepository::clearAutoSeededDefaultPinsOnce(PreferencesStore &prefs)
{
    const QString key = QStringLiteral("default_pin_unseed_done");
    if (prefs.getBool(key).value_or(false))
        co_return;
    auto step11 = clearAutoSeededDefaultPins();
    co_await std::move(step11);
    // Set only after the whole pass: an exception above skips this line, so the next call tries
    // again.
    prefs.setBool(key, true);
}

} // namespace zv
