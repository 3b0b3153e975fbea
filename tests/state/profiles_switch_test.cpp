/*
 * Checks which profile counts as the main one, and that the app moves to it when the current
 * profile can't stay. The choice is tested first as a plain function over lists in memory. The
 * switch then runs against the fixture's database, where the repository sets the current profile
 * and the settings show the outcome. A returned id means a switch took place; nullopt means
 * nothing changed.
 */
#include "state/profiles_switch.h"

#include "app_scope_fixture.h"

#include "data/database/sql_connection.h"
#include "data/repositories/profile_repository.h"

namespace zv::test {
namespace {

Profile profile(const char *id, qint64 createdAt, bool kid = false)
{
    Profile p;
    p.id = QString::fromLatin1(id);
    p.name = p.id;
    p.createdAt = createdAt;
    p.isKid = kid;
    return p;
}

TEST(MainProfileOf, PrefersAGrownUpDefaultThenTheOldestGrownUpThenDefaultThenTheOldest)
{
    // The rows go through the rules in order of strength. A grown-up default wins even when newer
    // (5 against 1), but a kid default loses to a grown-up created at 9. Ties go to the earlier
    // entry: k1 and k0 both have time 2, and k1 is listed first.
    const struct
    {
        const char *why;
        QList<Profile> profiles;
        std::optional<QString> main;
    } cases[] = {
        {"no profiles", {}, std::nullopt},
        {"default even when newer", {profile("a", 1), profile("default", 5)}, QStringLiteral("default")},
        {"kid default, newer grown-up", {profile("default", 1, true), profile("b", 9)}, QStringLiteral("b")},
        {"oldest grown-up", {profile("k", 1, true), profile("c", 7), profile("b", 3)}, QStringLiteral("b")},
        {"equal times keep list order", {profile("x", 4), profile("y", 4)}, QStringLiteral("x")},
        {"only kids: default", {profile("k", 1, true), profile("default", 5, true)}, QStringLiteral("default")},
        {"only kids, no default: oldest", {profile("k2", 8, true), profile("k1", 2, true), profile("k0", 2, true)},
         QStringLiteral("k1")},
    };
    for (const auto &k : cases) {
        // Ids are compared rather than whole profiles, with an empty result mapped to nullopt so
        // that the empty list fits the same check.
        const auto main = mainProfileOf(k.profiles);
        EXPECT_EQ(main ? std::optional<QString>(main->id) : std::nullopt, k.main) << k.why;
    }
}

class EnsureMainProfileTest : public AppScopeTest
{
protected:
    // Inserts the row with plain SQL so the test picks the id, time and kid flag itself. Adult
    // content is visible exactly when the profile is not a kid's.
    void addProfile(const QString &id, qint64 createdAt, bool kid)
    {
        runTask(db().run([id, createdAt, kid](SqlConnection &conn) {
            conn.execute(QStringLiteral("INSERT INTO profiles (id, name, avatar, is_kid, adult_content_visible, created_at) "
                                        "VALUES (?, ?, 'letter:K:1', ?, ?, ?)"),
                         {id, id, kid, !kid, createdAt});
        }));
    }
    std::optional<QString> currentId() { return runTask(db().getSettings()).currentProfileId; }
};

TEST_F(EnsureMainProfileTest, AKidProfileLeftCurrentGivesWayToTheMainProfile)
{
    ProfileRepository profiles(db());
    addProfile(QStringLiteral("kids"), 1, true);
    runTask(profiles.setCurrent(QStringLiteral("kids")));
    // The default profile is not added by the test, so the fixture's database has to bring it. The
    // kid profile is passed over although it is a valid current one.
    EXPECT_EQ(runTask(ensureMainProfileActive(profiles)), std::optional<QString>(QStringLiteral("default")));
    EXPECT_EQ(currentId(), std::optional<QString>(QStringLiteral("default")));

    // Already current: nothing is written and nothing reported.
    std::vector<QString> writes;
    db().setStatementTrace([&writes](const QString &sql) {
        if (sql.startsWith(QLatin1String("UPDATE")))
            writes.push_back(sql);
    });
    EXPECT_EQ(runTask(ensureMainProfileActive(profiles)), std::nullopt);
    // The trace holds a reference to the local list, so it is taken off before that list goes out
    // of scope.
    db().setStatementTrace({});
    EXPECT_TRUE(writes.empty());
}

TEST_F(EnsureMainProfileTest, AMissingCurrentProfileIsReplacedAndNoProfilesChangeNothing)
{
    ProfileRepository profiles(db());
    // No row has this id; the repository still accepts it as current, which sets up a current
    // profile that does not exist.
    runTask(profiles.setCurrent(QStringLiteral("gone")));
    EXPECT_EQ(runTask(ensureMainProfileActive(profiles)), std::optional<QString>(QStringLiteral("default")));

    runTask(db().run([](SqlConnection &conn) { conn.execute(QStringLiteral("DELETE FROM profiles")); }));
    // With the table empty and no current id there is nothing to switch to, so the call must
    // return nullopt and leave the setting unset.
    runTask(profiles.setCurrent(std::nullopt));
    EXPECT_EQ(runTask(ensureMainProfileActive(profiles)), std::nullopt);
    EXPECT_EQ(currentId(), std::nullopt);
}

} // namespace
} // namespace zv::test
