#pragma once

#include <QString>

#include <cstddef>

namespace zv {

// The desktop player's volume: a level from 0 to 100 and a mute flag. Immutable; every change
// is a new value.
class PcVolume
{
public:
    // The level is clamped into 0..100.
    explicit PcVolume(int level = 100, bool muted = false);

    int level() const { return m_level; }
    bool muted() const { return m_muted; }

    // Five steps up or down, clamped, and never muted: a volume key always makes sound change.
    PcVolume up() const;
    PcVolume down() const;
    // Unmuting at level 0 gives 10, so the viewer hears something.
    PcVolume toggleMute() const;

    // "PcVolume(45)" or "PcVolume(45, muted)"
    QString toString() const;

    bool operator==(const PcVolume &) const = default;

    // The one value every player screen of the process shares; starts at 100, not muted, and
    // is never stored, so each run starts loud again. Safe from any thread.
    static PcVolume session();
    static void setSession(PcVolume volume);

private:
    int m_level;
    bool m_muted;
};

size_t qHash(const PcVolume &volume, size_t seed = 0);

} // namespace zv
