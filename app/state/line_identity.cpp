/*
 * Chooses which playlist a line question is about, trying two candidates before the first list
 * entry.
 */
#include "state/line_identity.h"

namespace zv {

std::optional<QString> playlistToAskAbout(const std::optional<QString> &activeId, const QStringList &playlistIds,
                                          const std::optional<QString> &preferredId)
{
    if (playlistIds.isEmpty())
        return std::nullopt;
    // Preferred goes first: from [a, b] with preferred b and active a, b wins.
    for (const auto &candidate : {preferredId, activeId}) {
        const QString id = candidate.value_or(QString()).trimmed();
        if (!id.isEmpty() && playlistIds.contains(id))
            return id;
    }
    return playlistIds.first();
}

} // namespace zv
