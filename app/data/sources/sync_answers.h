#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// The deletions logged for the account after a cursor, and the cursor to ask from next time.
struct SyncDeletions
{
    qint64 cursor = 0;
    QList<QJsonObject> deletions;
    bool operator==(const SyncDeletions &) const = default;
};

// Readers of the sync answers. Pure; none throws. "A number" is a JSON number, cut towards zero
// and clamped to the target's range.

// `ok` is the JSON value true.
bool syncConfirmedFrom(const QJsonObject &answer);
// The style answer's `saved`; 0 when it is not a number.
int savedStylesFrom(const QJsonObject &answer);
// The `added` playlist names, each entry's text form (nulls skipped); anything but a list is none.
QStringList addedPlaylistsFrom(const QJsonObject &answer);
// The account's change stamp; none when it is not a number.
std::optional<qint64> syncStampFrom(const QJsonObject &answer);
// A removal batch's `removed`: 0 when absent; none (a failed batch) when present but not a number.
std::optional<int> removedCountFrom(const QJsonObject &answer);
// The since answer: an absent cursor is `sentCursor`; non-object deletions are dropped; none
// when the cursor is present but not a number.
std::optional<SyncDeletions> syncDeletionsFrom(const QJsonObject &answer, qint64 sentCursor);

} // namespace zv
