#pragma once

#include "data/sources/cast_session.h"

namespace zv {

// A Cast v2 session over TLS with the receiver's platform application.
QCoro::Task<std::unique_ptr<CastSession>> startCastV2Session(CastTarget target);

} // namespace zv
