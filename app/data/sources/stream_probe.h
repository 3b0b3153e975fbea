#pragma once

#include "core/async/life_guard.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <cstdint>

namespace zv {

class Clock;

enum class ProbeVerdict { alive, dead, unknown };

const char *probeVerdictName(ProbeVerdict verdict);

struct StreamProbeOptions
{
    // Wall time for the verdict memory and the time-out of the head. Null: systemClock().
    Clock *clock = nullptr;
    // Trusted for https on top of the system's certificates (tests add their own CA).
    QList<QSslCertificate> extraCaCertificates;
};

// Tells quickly whether a stream URL answers, asking for two bytes and reading only the
// answer's head, and remembers the verdict per URL for 15 minutes. Never fails: every error
// is a verdict. It does not go through the provider request governor.
//
// Threads: UI thread only.
class StreamProbe
{
public:
    static constexpr std::int64_t verdictLifetimeMs = 900'000;
    static constexpr std::chrono::seconds headWait{3};
    static constexpr int maxRedirects = 5;

    explicit StreamProbe(StreamProbeOptions options = {});
    ~StreamProbe();
    StreamProbe(const StreamProbe &) = delete;
    StreamProbe &operator=(const StreamProbe &) = delete;

    // The program's one probe, whose memory lasts for the whole run.
    static StreamProbe &shared();

    // 200-399 alive; 404 and 410 dead; anything else, a time-out or a transport error unknown.
    QCoro::Task<ProbeVerdict> probeStream(QString url);

private:
    struct CachedVerdict
    {
        ProbeVerdict verdict = ProbeVerdict::unknown;
        std::int64_t probedAtMs = 0;
    };

    StreamProbeOptions m_options;
    Clock *m_clock;
    QHash<QString, CachedVerdict> m_cache;
    LifeGuard m_life;
};

} // namespace zv
