#pragma once

#include <QString>

#include <optional>

namespace zv {

// Guide entries whose title only says there is no listing ("No EPG", "N/A", "TBA" …).

// The trimmed title, or none when it is missing, blank or such a filler.
std::optional<QString> realProgrammeTitle(const std::optional<QString> &title);
// True exactly when realProgrammeTitle gives none.
bool isEpgFillerTitle(const std::optional<QString> &title);

} // namespace zv
