#pragma once

#include "data/database/app_database.h"

namespace zv {

class PreferencesStore;

// Profiles for the profile screens and the PIN sheet. Holds no cache.
class ProfileRepository
{
public:
    // What an existing profile without a stored PIN accepts: the build's ZV_DEFAULT_PIN.
    static QString defaultPin();

    explicit ProfileRepository(AppDatabase &db) : m_db(db) {}

    QCoro::Task<QList<Profile>> list() { return m_db.allProfiles(); }
    QueryStream<QList<Profile>> watch() { return m_db.watchProfiles(); }
    // None when the settings row names no profile or one that does not exist.
    QCoro::Task<std::optional<Profile>> current();
    QCoro::Task<void> setCurrent(std::optional<QString> profileId);
    QCoro::Task<void> update(QString profileId, QString name, QString avatar, bool isKid, bool adultContentVisible);
    QCoro::Task<void> setPin(QString profileId, QString pin);
    QCoro::Task<void> clearPin(QString profileId);
    // The hash check runs on a worker thread. An unknown profile verifies nothing.
    QCoro::Task<bool> verifyPin(QString profileId, QString pin);
    // Removes stored PINs that equal the default PIN.
    QCoro::Task<void> clearAutoSeededDefaultPins();
    // The start-up form: runs the clean-up unless "default_pin_unseed_done" is true, then
    // sets it; a failed clean-up leaves the preference unset so the next start tries again.
    QCoro::Task<void> clearAutoSeededDefaultPinsOnce(PreferencesStore &prefs);

private:
    AppDatabase &m_db;
};

} // namespace zv
