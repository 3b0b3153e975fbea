/*
 * Runs passAdultGate with the PIN prompt replaced by a stub that notes "profileId|title" in
 * m_asked and answers at once with m_answer. One test goes through a kid profile and then the
 * default one, reading the gate's result, the recorded questions and adultVisibilityProvider. Its
 * steps share that state, so their order matters.
 */
#include "widgets/adult_gate.h"

#include "state/parental/parental_fixture.h"

#include "widgets/pin_prompt.h"

namespace zv::test {
namespace {

class AdultGateTest : public ParentalScopeTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        auto overrides = ParentalScopeTest::extraOverrides();
        overrides.push_back(pinPromptPresenterProvider.overrideWithValue([this](QObject *, QString profileId, QString title) {
            m_asked << profileId + QLatin1Char('|') + title;
            return detail::readyTask<bool>(m_answer);
        }));
        return overrides;
    }

    QStringList m_asked;
    bool m_answer = false;
};

TEST_F(AdultGateTest, KidsAreRefusedAndPlainItemsPassWithoutASheetGrownUpsUnlockWithThePin)
{
    addProfile(QStringLiteral("kid"), true);
    switchTo(QStringLiteral("kid"));
    // A yes is ready, so the refusal below can't come from the prompt; the empty m_asked shows it
    // was never reached.
    m_answer = true;
    EXPECT_FALSE(runTask(passAdultGate(nullptr, c(), true)));
    EXPECT_TRUE(runTask(passAdultGate(nullptr, c(), false)));
    EXPECT_TRUE(m_asked.isEmpty());

    switchTo(QStringLiteral("default"));
    m_answer = false;
    EXPECT_FALSE(runTask(passAdultGate(nullptr, c(), true)));
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("default|Enter PIN to view adult content")});
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::hidden);

    m_answer = true;
    EXPECT_TRUE(runTask(passAdultGate(nullptr, c(), true)));
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::visible);
    // Unlocked: no second question.
    EXPECT_TRUE(runTask(passAdultGate(nullptr, c(), true)));
    // One question was refused and one accepted; the third call added none.
    EXPECT_EQ(m_asked.size(), 2);
}

} // namespace
} // namespace zv::test
