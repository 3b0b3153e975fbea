// The Playback page and the diagnostics tile over a real database and preferences.

#include "features/settings/playback_section.h"

#include "../../state/app_scope_fixture.h"

#include "player/playback_diag.h"
#include "state/subtitle_prefs.h"

#include <QProcessEnvironment>

namespace zv::test {
namespace {

class PlaybackSectionTest : public AppScopeTest
{
protected:
    // The diagnostics state is static and survives from one test to the next, so it is cleared
    // before the scope is built and again after it is gone.
    void SetUp() override
    {
        PlaybackDiag::resetForTests();
        PlaybackDiagTileState::resetForTests();
        AppScopeTest::SetUp();
    }
    void TearDown() override
    {
        AppScopeTest::TearDown();
        PlaybackDiagTileState::resetForTests();
        PlaybackDiag::resetForTests();
    }
    std::vector<Override> extraOverrides() override
    {
        // The tile's tap timing reads this clock. The cast gives the override the interface
        // pointer type, as the address alone would have the fake's type.
        return {diagTileClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock))};
    }
    // Builds a page state and attaches it to the test's container, which it needs before any of
    // its values are read.
    template<typename T>
    std::unique_ptr<T> made()
    {
        auto out = std::make_unique<T>();
        out->attach(c());
        return out;
    }

    // Milliseconds. Time stands still unless a test advances it, which makes the tap window exact.
    FakeClock m_clock{1'700'000'000'000};
};

TEST(PaddingTexts, LabelsOfThePageAndItsDialogs)
{
    // Designated initializers must follow the order of declaration, which is why after comes
    // before before. One side at zero is still spelled out; only both at zero read as off.
    EXPECT_EQ(paddingLabel({.after = 0, .before = 30}), QStringLiteral("Starts 30 min early, ends 0 min late"));
    EXPECT_EQ(paddingLabel({}), QStringLiteral("Off — recordings use the exact guide times"));
    EXPECT_EQ(paddingChoiceLabel(0), QStringLiteral("Off"));
    EXPECT_EQ(paddingChoiceLabel(1), QStringLiteral("1 minute"));
    EXPECT_EQ(paddingChoiceLabel(15), QStringLiteral("15 minutes"));
    EXPECT_EQ(paddingSideLabel(5, true), QStringLiteral("5 min before"));
    EXPECT_EQ(paddingSideLabel(0, false), QStringLiteral("Off"));
}

TEST_F(PlaybackSectionTest, ChoicesAreWrittenAtOnce)
{
    auto page = made<PlaybackSectionState>();
    EXPECT_TRUE(page->hardwareDecoding());
    EXPECT_FALSE(page->subtitlesAlwaysOn());

    // True picks the padding before the start and false the one after the end, as the resulting
    // text shows.
    page->setPadding(true, 30);
    EXPECT_EQ(page->paddingText(), QStringLiteral("Starts 30 min early, ends 0 min late"));
    EXPECT_EQ(page->beforeText(), QStringLiteral("30 min before"));
    EXPECT_EQ(m_prefs->getInt(QStringLiteral("record_pad_before_min")), std::optional<qint64>(30));
    // The other side was never set, so this makes both zero and the text turns to Off.
    page->setPadding(true, 0);
    EXPECT_EQ(page->paddingText(), QStringLiteral("Off — recordings use the exact guide times"));

    page->setHardwareDecoding(false);
    EXPECT_FALSE(page->hardwareDecoding());
    EXPECT_EQ(m_prefs->getBool(QStringLiteral("hardware_decoding")), std::optional<bool>(false));

    page->setSubtitlesAlwaysOn(true);
    EXPECT_TRUE(c().read(subtitlePrefsProvider)->alwaysOn()) << "players opened next see it at once";
    page->setShowStreamStats(true);
    // These two switches go to the settings row in the database, which is written later than the
    // call returns. The wait ends once a row carries both, and only then is the page asked.
    ASSERT_TRUE(settledValue(settingsProvider, [](const std::optional<AppSetting> &row) {
                    return row && row->subtitlesEnabled && row->showStreamStats;
                }).has_value());
    EXPECT_TRUE(page->subtitlesAlwaysOn());
    EXPECT_TRUE(page->showStreamStats());
}

TEST_F(PlaybackSectionTest, TenTapsWithinThreeSecondsRevealTheTile)
{
    auto tile = made<PlaybackDiagTileState>();
    EXPECT_FALSE(tile->shown());
    for (int i = 0; i < 10; ++i) {
        // The first tap comes without a delay, so ten taps have nine gaps: 9 × 345 = 3105 ms, just
        // over the three seconds. The tenth tap therefore does not count with the first.
        if (i > 0)
            m_clock.advanceMs(345);
        EXPECT_FALSE(tile->noteTap()) << "ten taps over 3.1 s, tap " << i;
    }
    EXPECT_FALSE(tile->shown());

    // Longer than the window, so none of the earlier taps can help the next series.
    m_clock.advanceMs(4000);
    for (int i = 0; i < 9; ++i) {
        m_clock.advanceMs(300);
        EXPECT_FALSE(tile->noteTap());
    }
    EXPECT_FALSE(tile->shown()) << "nine taps";
    // The tenth tap comes at the same instant as the ninth. From first to last that is 8 × 300 =
    // 2400 ms, within the window, so this tap reveals the tile.
    EXPECT_TRUE(tile->noteTap());
    EXPECT_TRUE(tile->shown());
    // Revealing the tile only makes the switch reachable; it does not turn diagnostics on.
    EXPECT_FALSE(tile->on());
    EXPECT_EQ(tile->subtitle(), QStringLiteral("Off"));
    EXPECT_TRUE(made<PlaybackDiagTileState>()->shown()) << "the reveal is process-wide";
}

TEST_F(PlaybackSectionTest, TheEnvironmentForcesTheSwitchOnAndLocksIt)
{
    // The environment is built here and passed in, so the variable is never set for the process
    // itself.
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG"), QStringLiteral("1"));
    runTask(PlaybackDiag::load(*m_prefs, env));
    auto tile = made<PlaybackDiagTileState>();
    EXPECT_TRUE(tile->shown()) << "on, though never revealed";
    EXPECT_TRUE(tile->on());
    EXPECT_TRUE(tile->forced());
    EXPECT_TRUE(tile->subtitle().startsWith(QStringLiteral("On for this session (set by ZELVOVIEW_PLAYBACK_DIAG)")));
    tile->setOn(false);
    // The refused change has no result to wait for, so the loop runs briefly before the state is
    // checked.
    spin(50);
    EXPECT_TRUE(tile->on());
    // Neither the forced value nor the attempt to turn it off is stored, so the user's own choice
    // stays unset.
    EXPECT_FALSE(m_prefs->getBool(QStringLiteral("playback_diag")).has_value());
}

TEST_F(PlaybackSectionTest, TheUsersChoiceShowsTheTileAndIsStored)
{
    // An empty environment keeps a variable set on the machine running the test from forcing the
    // switch.
    runTask(PlaybackDiag::load(*m_prefs, QProcessEnvironment()));
    auto tile = made<PlaybackDiagTileState>();
    EXPECT_FALSE(tile->shown());
    tile->setOn(true);
    ASSERT_TRUE(waitUntil([&] { return tile->on(); }));
    // Shown without a single tap: being on is enough, so the user can always find the switch to
    // turn it off again.
    EXPECT_TRUE(tile->shown());
    EXPECT_TRUE(tile->subtitle().startsWith(QStringLiteral("On. Play the film")));
    EXPECT_EQ(m_prefs->getBool(QStringLiteral("playback_diag")), std::optional<bool>(true));
}

} // namespace
} // namespace zv::test
