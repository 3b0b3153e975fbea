#pragma once

#include <QCoroTask>
#include <QString>

namespace zv {

class AppDatabase;
class SecureStore;

// Moves credentials that older installations kept in the playlists table (username, password,
// m3u_url) into the secure store, once per installation. A row's columns are cleared only after
// its secure entry has been written, so a keychain that refuses leaves the row as it was; the
// done marker is written only after every row, so an interrupted run is simply run again.
class MigrationService
{
public:
    static inline const QString kDoneKey = QStringLiteral("zelvoview_m1_migration_done");

    MigrationService(AppDatabase &db, SecureStore &secure) : m_db(db), m_secure(secure) {}

    // The number of playlists moved; 0 when the marker says it is done. Secure-store and
    // database errors end the run and are passed on.
    QCoro::Task<int> runIfNeeded();

private:
    AppDatabase &m_db;
    SecureStore &m_secure;
};

} // namespace zv
