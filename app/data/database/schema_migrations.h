#pragma once

#include "data/database/db_rows.h"

#include <QList>
#include <QString>

namespace zv {

class SqlConnection;

// Creating, upgrading and seeding the schema. All of it runs on the database worker, on the
// open connection, outside any transaction unless a step says otherwise.
namespace schema {

// Everything that follows the connection setup at an open: create or upgrade by the stored
// user_version, the before-open step, then user_version = 14. Throws on a failed step and
// then leaves user_version as it was.
void openSequence(SqlConnection &conn, qint64 nowMs);

void createAll(SqlConnection &conn);
// The whole upgrade from `from` to the current version.
void upgrade(SqlConnection &conn, int from, qint64 nowMs);
// The numbered steps that lead from version `from` to version `to` (each "below N" step
// with from < N <= to), without the rebuild of version 1 and without the order adoption.
void applyUpgradeSteps(SqlConnection &conn, int from, int to);
void beforeOpen(SqlConnection &conn, qint64 nowMs);
void seedDefaults(SqlConnection &conn, qint64 nowMs);
void addColumnIfMissing(SqlConnection &conn, const QString &table, const QString &column, const QString &definition);
// Makes added_at agree with each favourites list's and group's stored order.
void adoptLegacyOrder(SqlConnection &conn);

// The two position writers, shared with the favourites and media-group operations. Each runs
// in one transaction and skips rows that already hold their values.
void writeFavouritePositions(SqlConnection &conn, const QList<Favourite> &rows, bool restamp);
void writeGroupMemberPositions(SqlConnection &conn, const QList<MediaGroupMember> &members, bool restamp);

int userVersion(SqlConnection &conn);

} // namespace schema
} // namespace zv
