/*
 * Checks who may hold the playback line when preview, playback and recording ask for it. An
 * arbiter either only observes, handing out every lease and logging overlaps, or enforces,
 * refusing or pre-empting by rank. Tests acquire leases, release them and compare current() and
 * the captured log lines after each step. The last part covers the stored switch:
 * initLineArbiter() reads it at start-up, and scopes made afterwards build their arbiter with it.
 */
#include "state/line_arbiter.h"

#include "app_scope_fixture.h"

#include "data/db_test_util.h"

namespace zv::test {
namespace {

// The common start of the arbiter's log lines, used to pick them out of everything else that is
// captured.
const QString kLine = QStringLiteral("LINE ");

// Two leases can be held at once here, and current() names the newer. Releasing the older one must
// not clear it.
TEST(LineArbiter, ObservingRecordsTheNewestLeaseAndLogsTheOverlap)
{
    LogCapture logs;
    const auto arbiter = LineArbiter::create(false);
    const auto preview = arbiter->acquire(LineUser::preview, QStringLiteral("News 24"));
    const auto player = arbiter->acquire(LineUser::playback, QStringLiteral("live"));
    ASSERT_TRUE(preview && player);
    EXPECT_EQ(arbiter->current(), player);
    EXPECT_FALSE(preview->released()) << "observing marks nobody";

    preview->release();
    EXPECT_EQ(arbiter->current(), player) << "an older lease's release leaves the newer one current";
    player->release();
    EXPECT_FALSE(arbiter->current());

    // The overlap is logged before the newcomer's own open line, and its count of 2 includes the
    // newcomer. In a close line `active` tells whether a lease is still held: true after the
    // preview goes, as the player remains, and false after the player goes.
    EXPECT_EQ(logs.matching(kLine), (QStringList{
                                        QStringLiteral("LINE OPEN user=preview active=true News 24 [observe-only]"),
                                        QString::fromUtf8("LINE OVERLAP user=playback active=true live — ALSO HELD BY preview — active=2 [observe-only]"),
                                        QStringLiteral("LINE OPEN user=playback active=true live [observe-only]"),
                                        QStringLiteral("LINE CLOSE user=preview active=true [observe-only]"),
                                        QStringLiteral("LINE CLOSE user=playback active=false [observe-only]"),
                                    }));
}

TEST(LineArbiter, EnforcingRefusesUsersThatDoNotOutrankTheHolderAndPreemptsTheOthers)
{
    const struct
    {
        LineUser holder;
        LineUser asker;
        bool granted;
    } cases[] = {
        {LineUser::recording, LineUser::playback, false}, {LineUser::recording, LineUser::recording, false},
        {LineUser::playback, LineUser::preview, false},   {LineUser::preview, LineUser::preview, false},
        {LineUser::preview, LineUser::playback, true},    {LineUser::preview, LineUser::recording, true},
        {LineUser::playback, LineUser::recording, true},
    };
    for (const auto &t : cases) {
        const QString holderName = lineUserName(t.holder);
        const QString askerName = lineUserName(t.asker);
        SCOPED_TRACE((askerName + QStringLiteral(" asks, ") + holderName + QStringLiteral(" holds")).toStdString());
        // A new capture and a new arbiter for each row keep the lines and leases of one case out
        // of the next.
        LogCapture logs;
        const auto arbiter = LineArbiter::create(true);
        const auto held = arbiter->acquire(t.holder, QStringLiteral("first"));
        const auto asked = arbiter->acquire(t.asker, QStringLiteral("second"));

        const QString opened = QStringLiteral("LINE OPEN user=") + holderName + QStringLiteral(" active=true first");
        if (t.granted) {
            ASSERT_TRUE(asked);
            EXPECT_EQ(arbiter->current(), asked);
            // The loser's lease is marked released by the arbiter itself, which is how its holder
            // can tell that the line is gone.
            EXPECT_TRUE(held->released());
            EXPECT_EQ(logs.matching(kLine),
                      (QStringList{opened,
                                   QStringLiteral("LINE PREEMPT user=") + askerName + QString::fromUtf8(" active=true second — taking from ") + holderName,
                                   QStringLiteral("LINE OPEN user=") + askerName + QStringLiteral(" active=true second")}));
            // The former holder may still release later, as its own clean-up would. That must
            // neither log a close nor take the line from the new holder.
            held->release();
            EXPECT_EQ(logs.matching(kLine).size(), 3) << "a pre-empted lease's release writes nothing";
            EXPECT_EQ(arbiter->current(), asked);
        } else {
            // A refusal is an empty lease, so a caller has to test the result before using it.
            EXPECT_FALSE(asked);
            EXPECT_EQ(arbiter->current(), held);
            EXPECT_FALSE(held->released());
            EXPECT_EQ(logs.matching(kLine),
                      (QStringList{opened, QStringLiteral("LINE REFUSED user=") + askerName + QString::fromUtf8(" active=true second — held by ") + holderName}));
        }
    }
}

TEST(LineArbiter, ALeaseClosesOnceAndLeaseNumbersNeverRepeat)
{
    LogCapture logs;
    const auto arbiter = LineArbiter::create(true);
    const auto first = arbiter->acquire(LineUser::recording, QStringLiteral("Match"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id(), 1);
    EXPECT_EQ(first->arbiter(), arbiter);
    first->release();
    // The second release has no effect; one close line is expected for the two calls.
    first->release();
    EXPECT_EQ(logs.matching(QStringLiteral("LINE CLOSE")), QStringList{QStringLiteral("LINE CLOSE user=recording active=false")});

    QList<int> ids{first->id()};
    // The users come in rising rank, so each takes the line from the one before without a release.
    // The other order would end in refusals and give no further numbers.
    for (const LineUser user : {LineUser::preview, LineUser::playback, LineUser::recording}) {
        const auto lease = arbiter->acquire(user, {});
        ASSERT_TRUE(lease);
        ids << lease->id();
    }
    // The recording's lease still holds although the loop's own handle is gone: dropping a handle
    // is not a release, so the preview is refused.
    EXPECT_FALSE(arbiter->acquire(LineUser::preview, {}));
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(arbiter->nextId(), 5) << "a refusal uses no number";
}

class LineArbiterStartTest : public AppScopeTest
{
protected:
    void TearDown() override
    {
        // The switch is process-wide: leave it as a run without the preference would.
        m_prefs->remove(LineArbiter::enforcingKey);
        // This must run before the base teardown, while the scope and the preferences it reads
        // still exist.
        initLineArbiter(c());
        AppScopeTest::TearDown();
    }
};

TEST_F(LineArbiterStartTest, TheStartSwitchIsTrueOnlyWhenStoredAsTrue)
{
    const struct
    {
        const char *what;
        std::function<void(PreferencesStore &)> store;
        bool enforcing;
    } cases[] = {
        {"missing", [](PreferencesStore &p) { p.remove(LineArbiter::enforcingKey); }, false},
        {"false", [](PreferencesStore &p) { p.setBool(LineArbiter::enforcingKey, false); }, false},
        {"true", [](PreferencesStore &p) { p.setBool(LineArbiter::enforcingKey, true); }, true},
        {"text", [](PreferencesStore &p) { p.setString(LineArbiter::enforcingKey, QStringLiteral("true")); }, false},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        t.store(*m_prefs);
        // Capturing starts after the value is stored and before the start-up step, so its one line
        // is all that is expected.
        LogCapture logs;
        EXPECT_EQ(initLineArbiter(c()), t.enforcing);
        EXPECT_EQ(logs.matching(kLine), QStringList{QStringLiteral("LINE ARBITER enforcing=") + (t.enforcing ? "true" : "false")});

        // A scope made after the start-up step builds its arbiter with the switch.
        ProviderContainer scope(c().overrides());
        EXPECT_EQ(scope.read(lineArbiterProvider)->enforcing(), t.enforcing);
        EXPECT_EQ(scope.read(lineArbiterProvider), scope.read(lineArbiterProvider)) << "one arbiter per scope";
        scope.dispose();
    }
}

} // namespace
} // namespace zv::test
