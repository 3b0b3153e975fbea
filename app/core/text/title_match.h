#pragma once

#include <QString>

#include <optional>

namespace zv {

// The title as shown to the user. A leading streaming-service tag followed by "-", "|" or ":"
// and a space is spelled out as its brand ("NF: Wednesday" shows as "Netflix - Wednesday");
// any other title, or one with less than two characters after its tag, is shown as given.
// A missing or blank title shows as "". Safe to call from any thread.
QString displayTitle(const QString &title);
QString displayTitle(const std::optional<QString> &title);

} // namespace zv
