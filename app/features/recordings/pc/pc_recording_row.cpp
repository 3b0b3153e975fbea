#include "features/recordings/pc/pc_recording_row.h"

namespace zv {

QVariantMap PcRecordingRow::toMap() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("url"), url},
        {QStringLiteral("startAtMs"), startAtMs},
        {QStringLiteral("durationMs"), durationMs},
        {QStringLiteral("channelId"), channelId},
        {QStringLiteral("playlistId"), playlistId},
    };
}

} // namespace zv
