#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace zv {

class AppDatabase;

// How far a playlist's index has come, in this order.
enum class CatalogueIndexState { absent, building, stale, ready };

// Built within 12 h in the current format, with at least one row. Database errors propagate.
QCoro::Task<bool> searchIndexReady(std::shared_ptr<AppDatabase> database, QString playlistId);
// The last build finished in the current format with no category missing, however long ago.
QCoro::Task<bool> searchIndexCompleteEver(std::shared_ptr<AppDatabase> database, QString playlistId);
QCoro::Task<bool> searchIndexHasRows(std::shared_ptr<AppDatabase> database, QString playlistId);
// Never fails: any error answers absent.
QCoro::Task<CatalogueIndexState> catalogueIndexState(std::shared_ptr<AppDatabase> database, QString playlistId);

} // namespace zv
