/*
 * Checks the rules for a new PIN and the controller behind the parental settings page: who may
 * unlock adult content, when a PIN is asked for and what is stored. The PIN prompt is replaced by
 * one that notes its title and answers at once, so a test sees both that a question was asked and
 * which one. A test switches to a profile first and then makes the controller with page(). Results
 * are read from the controller, from its notices, and from the shared visibility provider or the
 * profile database.
 */
#include "features/settings/parental_section_controller.h"

#include "state/parental/parental_fixture.h"

#include "widgets/pin_prompt.h"

#include <QSignalSpy>

namespace zv::test {
namespace {

TEST(NewPinProblem, FourDigitsTypedTheSameTwice)
{
    struct Case
    {
        // An empty problem means that the pair is accepted.
        const char *first, *second, *problem;
    };
    // The cases with a wrong length or a letter repeat the same text twice, so only the format can
    // be what fails. "1234" and "1243" are both well formed and differ only in order, which leaves
    // the mismatch.
    for (const Case &c : {Case{"123", "123", "Enter 4 digits."}, Case{"12a4", "12a4", "Enter 4 digits."},
                          Case{"12345", "12345", "Enter 4 digits."}, Case{"1234", "1243", "The PINs do not match."},
                          Case{"1234", "1234", ""}}) {
        EXPECT_EQ(newPinProblem(QString::fromLatin1(c.first), QString::fromLatin1(c.second)), QString::fromUtf8(c.problem))
            << c.first << " / " << c.second;
    }
}

class ParentalSectionTest : public ParentalScopeTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // The base fixture's overrides are kept and the prompt is added to them; without them its
        // own set-up would be lost.
        auto overrides = ParentalScopeTest::extraOverrides();
        // The lambda reads m_answer at the time of the question, so a test can change the answer
        // after the container is built.
        overrides.push_back(pinPromptPresenterProvider.overrideWithValue([this](QObject *, QString, QString title) {
            m_asked << title;
            return detail::readyTask<bool>(m_answer);
        }));
        return overrides;
    }

    std::unique_ptr<ParentalSectionController> page()
    {
        auto page = std::make_unique<ParentalSectionController>();
        page->attach(c());
        return page;
    }

    // Titles of the prompts in the order asked; an empty list proves that no PIN was requested.
    QStringList m_asked;
    bool m_answer = true;
};

TEST_F(ParentalSectionTest, AKidProfileOnlyGetsTheNote)
{
    addProfile(QStringLiteral("kid"), true);
    switchTo(QStringLiteral("kid"));
    auto p = page();
    EXPECT_EQ(p->mode(), ParentalSectionController::Mode::Kid);
    runTask(p->toggleUnlock());
    runTask(p->changePin());
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::hidden);
}

TEST_F(ParentalSectionTest, UnlockAsksOnceAndReLockingNeedsNoPin)
{
    switchTo(QStringLiteral("default"));
    auto p = page();
    // The spy has to exist before the first action, since it records only signals sent after it
    // was connected.
    QSignalSpy notices(p.get(), &ParentalSectionController::notice);
    ASSERT_EQ(p->mode(), ParentalSectionController::Mode::GrownUp);
    EXPECT_FALSE(p->unlocked());

    runTask(p->toggleUnlock());
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Enter PIN to unlock adult content")});
    // The task can end before the new state has reached the controller, so the state is waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return p->unlocked(); }));
    EXPECT_EQ(notices.last().at(0).toString(), QStringLiteral("Adult content unlocked for this session"));

    runTask(p->toggleUnlock());
    // Still the one question from unlocking: locking again asked nothing.
    EXPECT_EQ(m_asked.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !p->unlocked(); }));
    EXPECT_EQ(notices.last().at(0).toString(), QStringLiteral("Adult content re-locked"));
}

TEST_F(ParentalSectionTest, SwitchingProfilesLocksAgain)
{
    addProfile(QStringLiteral("second"), false);
    switchTo(QStringLiteral("default"));
    auto p = page();
    runTask(p->toggleUnlock());
    ASSERT_TRUE(waitUntil([&] { return p->unlocked(); }));
    switchTo(QStringLiteral("second"));
    ASSERT_TRUE(waitUntil([&] { return !p->unlocked(); }));
    // Going back to the profile that was unlocked does not bring the unlock back; the switch away
    // ended it.
    switchTo(QStringLiteral("default"));
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::hidden);
}

TEST_F(ParentalSectionTest, ChangingThePinStoresTheNewOneAndCancelKeepsTheOld)
{
    switchTo(QStringLiteral("default"));
    auto p = page();
    QSignalSpy notices(p.get(), &ParentalSectionController::notice);
    ProfileRepository profiles(db());

    // No value stands for a cancelled dialog. The current PIN has been asked for and accepted by
    // then, yet no notice may appear and the stored PIN must not change.
    p->setNewPinDialog([] { return detail::readyTask<std::optional<QString>>(std::nullopt); });
    runTask(p->changePin());
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Enter current PIN")});
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_FALSE(runTask(profiles.verifyPin(QStringLiteral("default"), QStringLiteral("4321"))));

    p->setNewPinDialog([] { return detail::readyTask<std::optional<QString>>(QStringLiteral("4321")); });
    runTask(p->changePin());
    // Checked through a repository on the same database, so this proves that the PIN was stored
    // and not just held by the controller.
    EXPECT_TRUE(runTask(profiles.verifyPin(QStringLiteral("default"), QStringLiteral("4321"))));
    EXPECT_EQ(notices.last().at(0).toString(), QStringLiteral("PIN changed"));
    // The current PIN only let the change through.
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::hidden);
}

TEST_F(ParentalSectionTest, TheDefaultPinIsNamedFromTheSettingOrNotAtAll)
{
    switchTo(QStringLiteral("default"));
    auto p = page();
    p->setDefaultPin(QStringLiteral("8642"));
    EXPECT_TRUE(p->description().endsWith(QStringLiteral("The default PIN is 8642 — change it below.")));
    EXPECT_EQ(p->changePinSubtitle(), QStringLiteral("Change the 4-digit adult-content PIN (default 8642)"));
    // With no default PIN set, the sentence naming it is dropped and the description ends with the
    // one before it; the subtitle loses its bracket.
    p->setDefaultPin(QString());
    EXPECT_TRUE(p->description().endsWith(QStringLiteral("switch profiles.")));
    EXPECT_EQ(p->changePinSubtitle(), QStringLiteral("Change the 4-digit adult-content PIN"));
}

} // namespace
} // namespace zv::test
