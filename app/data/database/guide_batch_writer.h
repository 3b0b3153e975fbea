#pragma once

#include "data/database/db_rows.h"

#include <QList>

namespace zv {

class SqlConnection;

// Writes one batch of guide programmes in one transaction, on the database worker: each row
// is inserted, or, when its channel and start are stored already, that row takes the row's
// present values. Of two rows with one key the later in the list wins. A row lacking a
// required column refuses the whole batch before anything is written.
void upsertGuideBatch(SqlConnection &conn, const QList<EpgEntriesCompanion> &rows);

} // namespace zv
