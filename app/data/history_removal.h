#pragma once

#include "data/pending_deletions.h"

#include <QString>

#include <optional>

namespace zv {

// One watch-history item to remove everywhere the account keeps it.
struct HistoryRemoval
{
    QString contentType;
    QString contentId;
    QString playlistId; // "" when the item has none
    // A series' rows go by their series: every episode watched of it.
    std::optional<QString> seriesId{};

    // The item of a "history" deletion record: the type, id and playlist, and the series id
    // when there is one.
    Tombstone toWire() const;
    bool operator==(const HistoryRemoval &) const = default;
};

} // namespace zv
