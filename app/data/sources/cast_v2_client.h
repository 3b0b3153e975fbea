#pragma once

#include "data/sources/cast_session.h"

#include <chrono>

namespace zv {

class Clock;

struct CastV2Options
{
    // Heartbeats, the silence limit and the connect limit run on it; the system clock when null.
    Clock *clock = nullptr;
    // From the connect call to the end of the TLS handshake.
    std::chrono::milliseconds connectTimeout{10'000};
};

// A Cast v2 session over TLS with the receiver's platform application.
QCoro::Task<std::unique_ptr<CastSession>> startCastV2Session(CastTarget target);
// The same on a clock and limit of the caller's (a name of its own, so the plain one still
// converts to a CastSessionStarter). A test that jumps a fake clock past 15 s while the real
// receiver's answers travel should give the session a clock of its own, or the silence limit
// closes it before the answers are read.
QCoro::Task<std::unique_ptr<CastSession>> startCastV2SessionWith(CastTarget target, CastV2Options options);
CastSessionStarter castV2SessionStarter(CastV2Options options);

} // namespace zv
