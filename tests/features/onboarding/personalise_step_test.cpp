/*
 * Checks which profile the personalise step offers and what it does when there is none. The choice
 * is tested first as a plain function over lists, then through a controller attached to the
 * fixture's scope, which starts out loading and settles once the profiles arrive. With an empty
 * list the controller must report done by itself, exactly once and later than the change that told
 * of the empty list.
 */
#include "features/onboarding/personalise_step.h"

#include "../../state/app_scope_fixture.h"

#include "data/database/sql_connection.h"

#include <QSignalSpy>

namespace zv::test {
namespace {

Profile profile(const char *id)
{
    Profile p;
    p.id = QString::fromLatin1(id);
    p.name = p.id;
    return p;
}

TEST(PersonaliseStepChoice, PrefersTheMainProfileElseTheFirst)
{
    const struct
    {
        QList<Profile> profiles;
        std::optional<QString> chosen;
    } cases[] = {
        {{}, std::nullopt},
        {{profile("kids")}, QStringLiteral("kids")},
        {{profile("kids"), profile("default"), profile("guest")}, QStringLiteral("default")},
        {{profile("guest"), profile("kids")}, QStringLiteral("guest")},
    };
    for (const auto &k : cases)
        EXPECT_EQ(PersonaliseStepController::chooseProfile(k.profiles), k.chosen) << k.profiles.size();
}

class PersonaliseStepTest : public AppScopeTest
{
protected:
    // Literal SQL announces nothing, so this runs before anything watches the profiles.
    void replaceProfiles(const QStringList &ids)
    {
        runTask(db().run([ids](SqlConnection &conn) {
            conn.execute(QStringLiteral("DELETE FROM profiles"));
            for (const QString &id : ids)
                conn.execute(QStringLiteral("INSERT INTO profiles (id, name, avatar, is_kid, adult_content_visible, created_at) "
                                            "VALUES (?, ?, '', 0, 0, 0)"),
                             {id, id});
        }));
    }
};

TEST_F(PersonaliseStepTest, OffersTheSeededMainProfile)
{
    PersonaliseStepController step;
    QSignalSpy done(&step, &PersonaliseStepController::done);
    step.attach(c());
    EXPECT_TRUE(step.loading());
    ASSERT_TRUE(waitUntil([&] { return !step.loading(); }));
    EXPECT_EQ(step.profileId(), QStringLiteral("default"));
    EXPECT_TRUE(step.hasProfile());
    // Time for a stray done to arrive; with a profile to offer, the step must not finish by
    // itself.
    spin(50);
    EXPECT_EQ(done.count(), 0);
}

TEST_F(PersonaliseStepTest, WithoutTheMainProfileTheFirstIsOffered)
{
    // Both rows share created_at 0 and "b" goes in first, so an order by name or id would wrongly
    // offer "a".
    replaceProfiles({QStringLiteral("b"), QStringLiteral("a")});
    PersonaliseStepController step;
    step.attach(c());
    ASSERT_TRUE(waitUntil([&] { return !step.loading(); }));
    EXPECT_EQ(step.profileId(), QStringLiteral("b"));
}

TEST_F(PersonaliseStepTest, WithNoProfileTheStepIsDoneAfterTheFrameAndOnlyOnce)
{
    replaceProfiles({});
    PersonaliseStepController step;
    QSignalSpy done(&step, &PersonaliseStepController::done);
    // Stays -1 unless a change is seen with loading over, so the 0 expected below also proves that
    // the handler ran.
    int doneWhenSettled = -1;
    QObject::connect(&step, &PersonaliseStepController::changed, [&] {
        if (!step.loading())
            doneWhenSettled = int(done.count());
    });
    step.attach(c());
    ASSERT_TRUE(waitUntil([&] { return !step.loading(); }));
    EXPECT_FALSE(step.hasProfile());
    // Not from inside the rebuild that found the list empty.
    EXPECT_EQ(doneWhenSettled, 0);
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
    // Further loop turns would reveal a second done.
    spin(50);
    EXPECT_EQ(done.count(), 1);
}

} // namespace
} // namespace zv::test
