#pragma once

#include <QString>

#include <optional>

namespace zv {

// The host's transcoder for the relay. This host serves none, so every call gives its neutral
// result: no pull URL, no on-demand rendition, stops that do nothing.
class CastTranscodeChannel
{
public:
    std::optional<QString> start(const QString &url) const;
    void stop() const;
    std::optional<QString> vodStart(const QString &url) const;
    void vodStop() const;
};

} // namespace zv
