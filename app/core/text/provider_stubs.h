#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

namespace zv {

class CacheStore;

// Films that a provider serves only as a placeholder clip, remembered per playlist so that
// rails can skip them. One content-cache entry per playlist: a JSON array of stream ids,
// oldest first, at most 400, counting for 30 days after it was last written.

// "provider_stubs_v1:" followed by the playlist id.
QString providerStubKey(const QString &playlistId);

// The remembered ids of the playlist; empty for a blank id, a missing, stale or unreadable
// entry, and on any failure.
QCoro::Task<QSet<QString>> providerStubIds(CacheStore &db, QString playlistId);

// Remembers one more stub (trimmed; nothing happens when either text is blank or the id is
// already known). The newest 400 are kept; writing renews the entry. Failures are ignored.
QCoro::Task<void> recordProviderStub(CacheStore &db, std::optional<QString> streamId,
                                     std::optional<QString> playlistId);

} // namespace zv
