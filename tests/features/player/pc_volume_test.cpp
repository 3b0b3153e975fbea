/*
 * Runs step sequences through a volume value, checks its text, equality and hash, and changes and
 * restores the static session value. A step yields the next value, so the tests carry one value
 * through a list of steps and compare only where it ends. The session outlives a single test, so
 * the test that changes it must put back what it read.
 */
#include "features/player/pc_volume.h"

#include <QSet>

#include <gtest/gtest.h>

namespace zv {
namespace {

enum class VolumeStep { up, down, mute };

PcVolume volumeAfter(PcVolume v, const std::vector<VolumeStep> &steps)
{
    for (VolumeStep s : steps)
        v = s == VolumeStep::up ? v.up() : s == VolumeStep::down ? v.down() : v.toggleMute();
    return v;
}

TEST(PcVolume, StepsClampAndUnmute)
{
    using S = VolumeStep;
    struct Case
    {
        const char *what;
        PcVolume start;
        std::vector<S> steps;
        PcVolume expected;
    };
    // A step is 5, so twenty downs take 100 to 0 and the twenty-first is the one that tries to
    // pass the floor.
    const std::vector<S> twentyUps(20, S::up);
    const std::vector<S> twentyOneDowns(21, S::down);
    const Case cases[] = {
        {"one down from the start", PcVolume(), {S::down}, PcVolume(95)},
        {"twenty ups stay at 100", PcVolume(), twentyUps, PcVolume(100)},
        {"twenty-one downs stay at 0", PcVolume(), twentyOneDowns, PcVolume(0)},
        {"up from 98 clamps", PcVolume(98), {S::up}, PcVolume(100)},
        {"down from 3 clamps", PcVolume(3), {S::down}, PcVolume(0)},
        {"mute keeps the level", PcVolume(45), {S::mute}, PcVolume(45, true)},
        {"unmute keeps the level", PcVolume(45, true), {S::mute}, PcVolume(45)},
        {"mute at 0 then unmute gives 10", PcVolume(0), {S::mute, S::mute}, PcVolume(10)},
        {"down while muted at 50 unmutes at 45", PcVolume(50, true), {S::down}, PcVolume(45)},
        {"up while muted at 100 unmutes at 100", PcVolume(100, true), {S::up}, PcVolume(100)},
        {"down while muted at 0 unmutes at 0", PcVolume(0, true), {S::down}, PcVolume(0)},
    };
    for (const Case &c : cases) {
        const PcVolume v = volumeAfter(c.start, c.steps);
        EXPECT_EQ(v, c.expected) << c.what << ": " << v.toString().toStdString();
    }
}

TEST(PcVolume, ValueTextEqualityAndHash)
{
    EXPECT_EQ(PcVolume(45).toString(), QStringLiteral("PcVolume(45)"));
    EXPECT_EQ(PcVolume(45, true).toString(), QStringLiteral("PcVolume(45, muted)"));
    EXPECT_EQ(PcVolume(150).level(), 100);
    EXPECT_EQ(PcVolume(-5).level(), 0);
    EXPECT_NE(PcVolume(45), PcVolume(45, true));
    EXPECT_NE(PcVolume(45), PcVolume(50));
    // Fifty stepped down is 45, so three of the four entries are equal and collapse to one; the
    // muted 45 stays apart.
    const QSet<PcVolume> set = {PcVolume(45), PcVolume(45, true), PcVolume(45), PcVolume(50).down()};
    EXPECT_EQ(set.size(), 2);
    EXPECT_EQ(qHash(PcVolume(45)), qHash(PcVolume(45)));
}

TEST(PcVolume, SessionStartsFullAndIsShared)
{
    const PcVolume before = PcVolume::session();
    EXPECT_EQ(before, PcVolume(100)) << "a test before this one left the session changed";
    // Down comes before the mute because a down unmutes: in the other order the result would be 95
    // without the mute.
    PcVolume::setSession(PcVolume::session().down().toggleMute());
    EXPECT_EQ(PcVolume::session(), PcVolume(95, true));
    PcVolume::setSession(before);
}

} // namespace
} // namespace zv
