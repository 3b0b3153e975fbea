#pragma once

#include <QString>

#include <optional>

namespace zv {

// The stream id a stream address ends in: its last path segment, decoded, without the
// extension (the text before the last "."). None when the address does not parse, its last
// segment is empty, or nothing is left before the extension.
std::optional<QString> channelIdFromStreamUrl(const QString &url);

} // namespace zv
