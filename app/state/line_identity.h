#pragma once

#include "data/line_id.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// The playlist a question about the line in use concerns: the preferred id, else the active
// one, when the list holds it (both trimmed); else the first of the list; none for an empty list.
std::optional<QString> playlistToAskAbout(const std::optional<QString> &activeId, const QStringList &playlistIds,
                                          const std::optional<QString> &preferredId);

} // namespace zv
