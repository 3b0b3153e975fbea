/*
 * Both starts return an empty optional and both stops have empty bodies, so no call depends on
 * another.
 */
#include "data/sources/cast_transcode_channel.h"

namespace zv {

std::optional<QString> CastTranscodeChannel::start(const QString &) const
{
    return std::nullopt;
}

void CastTranscodeChannel::stop() const {}

std::optional<QString> CastTranscodeChannel::vodStart(const QString &) const
{
    return std::nullopt;
}

void CastTranscodeChannel::vodStop() const {}

} // namespace zv
