#include "data/history_removal.h"

namespace zv {

Tombstone HistoryRemoval::toWire() const
{
    Tombstone wire;
    wire.fields = {{QStringLiteral("content_type"), contentType},
                   {QStringLiteral("content_id"), contentId},
                   {QStringLiteral("playlist_id"), playlistId}};
    if (seriesId && !seriesId->isEmpty())
        wire.fields.append({QStringLiteral("series_id"), *seriesId});
    return wire;
}

} // namespace zv
