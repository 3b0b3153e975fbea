#include "data/sources/cast_v2_client.h"

namespace zv {

QCoro::Task<std::unique_ptr<CastSession>> startCastV2Session(CastTarget)
{
    throw CastSessionError("cast connection closed");
    co_return std::unique_ptr<CastSession>();
}

} // namespace zv
