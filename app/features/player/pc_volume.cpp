/*
 * Models the volume as a value whose changes yield new values, with the constructor as the one
 * place that clamps the level. One such value is shared by the process in an atomic.
 */
#include "features/player/pc_volume.h"

#include <QHashFunctions>

#include <algorithm>
#include <atomic>

namespace zv {

namespace {

constexpr int kVolumeStep = 5;
constexpr int kUnmuteFloor = 10;

std::atomic<PcVolume> &sessionVolume()
{
    static std::atomic<PcVolume> volume{PcVolume()};
    return volume;
}

} // namespace

PcVolume::PcVolume(int level, bool muted)
    : m_level(std::clamp(level, 0, 100))
    , m_muted(muted)
{
}

// At 98 this asks for 103, which the constructor brings back to 100.
PcVolume PcVolume::up() const { return PcVolume(m_level + kVolumeStep, false); }

PcVolume PcVolume::down() const { return PcVolume(m_level - kVolumeStep, false); }

PcVolume PcVolume::toggleMute() const
{
    if (!m_muted)
        return PcVolume(m_level, true);
    // Muted at 45 returns to 45; muted at 0 returns to 10.
    return PcVolume(m_level == 0 ? kUnmuteFloor : m_level, false);
}

QString PcVolume::toString() const
{
    return QStringLiteral("PcVolume(%1%2)").arg(m_level).arg(m_muted ? QStringLiteral(", muted") : QString());
}

PcVolume PcVolume::session() { return sessionVolume().load(); }

void PcVolume::setSession(PcVolume volume) { sessionVolume().store(volume); }

size_t qHash(const PcVolume &volume, size_t seed) { return qHashMulti(seed, volume.level(), volume.muted()); }

} // namespace zv
