/*
 * Drives CreateProfileController against the fixture's database: a test opens a controller on the
 * row with id "default", changes fields, awaits saveAsync() and then compares the message, the
 * saved signal and the row read back. The helpers share that one row, so a test that needs a known
 * state calls setRow() before open(). A refused or failed save must leave the row as it was and
 * emit nothing, while a good one emits saved with the profile id.
 */
#include "features/onboarding/create_profile_screen.h"

#include "../../state/app_scope_fixture.h"

#include "data/database/sql_connection.h"
#include "data/repositories/pin_hash.h"
#include "data/repositories/profile_repository.h"

#include <QSignalSpy>

namespace zv::test {
namespace {

using AvatarKind = CreateProfileController::AvatarKind;

class CreateProfileTest : public AppScopeTest
{
protected:
    // Rewrites the name, avatar, kid flag and PIN of the seeded row in one patch. Without a pin
    // the OptText has no value, which must clear a stored PIN: the case after a locked one expects
    // an unlocked screen.
    void setRow(const QString &name, const QString &avatar, std::optional<QString> pin = std::nullopt, bool kid = false)
    {
        runTask(db().patchProfile(QStringLiteral("default"), {.name = name,
                                                              .avatar = avatar,
                                                              .isKid = kid,
                                                              .parentalPin = pin ? OptText(PinHash::hash(*pin)) : OptText()}));
    }
    Profile row() { return *runTask(db().profileById(QStringLiteral("default"))); }

    // A screen open on the seeded profile, its fields taken.
    std::unique_ptr<CreateProfileController> open()
    {
        const Profile stored = row();
        // setRow() writes straight to the database, so the provider may still hold the row of the
        // case before. Waiting until its settled list contains exactly the stored row keeps the
        // screen from taking its fields from old data.
        EXPECT_TRUE(waitUntil([&] {
            const auto all = c().read(profilesProvider);
            return all.hasValue() && !all.isLoading() && all.valueOrNull()->contains(stored);
        }));
        auto screen = std::make_unique<CreateProfileController>();
        screen->setProfileId(QStringLiteral("default"));
        screen->attach(c());
        EXPECT_TRUE(waitUntil([&] { return screen->loaded(); }));
        return screen;
    }
    // Verifies through the repository, because the row holds a hash and not the typed digits.
    bool pinIs(const QString &pin) { return runTask(ProfileRepository(db()).verifyPin(QStringLiteral("default"), pin)); }
};

TEST_F(CreateProfileTest, OpensOnTheStoredProfile)
{
    // The expected fields show how a stored avatar is read. The stored name "Default" is shown as
    // an empty field, which makes the token's letter "?". Colour 15 stays 15 in colourIndex() but
    // becomes 3 in the token. "icon:dragon:2" falls back to a letter and keeps colour 2, while
    // "icon:7" and "letter:M:blue" yield no usable colour and fall back to 0.
    const struct
    {
        const char *name;
        const char *avatar;
        bool pin;
        const char *shownName;
        AvatarKind kind;
        const char *icon;
        int colour;
        const char *token;
    } cases[] = {
        {"Default", "letter:D:0", false, "", AvatarKind::Letter, "star", 0, "letter:?:0"},
        {"Mia", "letter:M:15", true, "Mia", AvatarKind::Letter, "star", 15, "letter:M:3"},
        {"Mia", "icon:rocket:5", false, "Mia", AvatarKind::Icon, "rocket", 5, "icon:rocket:5"},
        {"Mia", "icon:dragon:2", false, "Mia", AvatarKind::Letter, "star", 2, "letter:M:2"},
        {"Mia", "icon:7", false, "Mia", AvatarKind::Letter, "star", 0, "letter:M:0"},
        {"Mia", "letter:M:blue", false, "Mia", AvatarKind::Letter, "star", 0, "letter:M:0"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.avatar);
        setRow(QString::fromUtf8(k.name), QString::fromUtf8(k.avatar), k.pin ? std::optional(QStringLiteral("1234")) : std::nullopt);
        const auto screen = open();
        EXPECT_EQ(screen->name(), QString::fromUtf8(k.shownName));
        EXPECT_EQ(screen->avatarKind(), k.kind);
        EXPECT_EQ(screen->iconKey(), QString::fromUtf8(k.icon));
        EXPECT_EQ(screen->colourIndex(), k.colour);
        EXPECT_EQ(screen->token(), QString::fromUtf8(k.token));
        EXPECT_EQ(screen->lockWithPin(), k.pin);
        // Even with a stored PIN the field starts empty; lockWithPin() alone tells that one
        // exists.
        EXPECT_TRUE(screen->pin().isEmpty());
    }
}

TEST_F(CreateProfileTest, SavesTheTrimmedNameTokenAndKidFlag)
{
    const auto screen = open();
    QSignalSpy saved(screen.get(), &CreateProfileController::saved);
    screen->setName(QStringLiteral(" ana "));
    // The letter comes from the trimmed name: " ana " gives A, not a space.
    EXPECT_EQ(screen->token(), QStringLiteral("letter:A:0"));
    screen->setColourIndex(4);
    screen->setKid(true);
    runTask(screen->saveAsync());
    EXPECT_TRUE(screen->message().isEmpty());
    EXPECT_FALSE(screen->saving());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), QStringLiteral("default"));
    Profile p = row();
    EXPECT_EQ(p.name, QStringLiteral("ana"));
    EXPECT_EQ(p.avatar, QStringLiteral("letter:A:4"));
    EXPECT_TRUE(p.isKid);
    // The adult-content flag is saved as the opposite of the kid flag, in both directions; the
    // second save below turns it back on.
    EXPECT_FALSE(p.adultContentVisible);

    screen->setKid(false);
    screen->setAvatarKind(AvatarKind::Icon);
    screen->setIconKey(QStringLiteral("ghost"));
    screen->setName(QStringLiteral("a name much longer than twenty"));
    EXPECT_EQ(screen->name().size(), CreateProfileController::kMaxNameLength);
    runTask(screen->saveAsync());
    p = row();
    EXPECT_EQ(p.avatar, QStringLiteral("icon:ghost:4"));
    EXPECT_FALSE(p.isKid);
    EXPECT_TRUE(p.adultContentVisible);
    EXPECT_EQ(saved.count(), 2);
}

TEST_F(CreateProfileTest, PinIsKeptSetClearedOrRefused)
{
    // With a PIN stored, an empty field means keep it, and lock off clears it. Without one, lock
    // on needs exactly four digits, so an empty field is refused. A refused entry leaves the old
    // PIN valid: "123" over a stored 1111 still verifies 1111. "0042" must keep its leading zeros.
    const struct
    {
        const char *why;
        bool hadPin;
        bool lock;
        const char *entered;
        const char *message;  // empty: saved
        const char *validPin; // "": no PIN stored afterwards; nullptr: not checked
    } cases[] = {
        {"stored PIN, lock on, field empty", true, true, "", "", "1111"},
        {"stored PIN, lock off", true, false, "", "", ""},
        {"stored PIN, new PIN typed", true, true, "4321", "", "4321"},
        {"no PIN, lock on, four digits", false, true, "0042", "", "0042"},
        {"no PIN, lock on, field empty", false, true, "", "PIN must be exactly 4 digits.", ""},
        {"three digits", true, true, "123", "PIN must be exactly 4 digits.", "1111"},
        {"a letter among four", false, true, "12a4", "PIN must be exactly 4 digits.", ""},
        {"five digits", false, true, "12345", "PIN must be exactly 4 digits.", ""},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        setRow(QStringLiteral("Mia"), QStringLiteral("letter:M:0"), k.hadPin ? std::optional(QStringLiteral("1111")) : std::nullopt);
        const auto screen = open();
        QSignalSpy saved(screen.get(), &CreateProfileController::saved);
        screen->setName(QStringLiteral("Zed"));
        screen->setLockWithPin(k.lock);
        screen->setPin(QString::fromUtf8(k.entered));
        runTask(screen->saveAsync());
        EXPECT_EQ(screen->message(), QString::fromUtf8(k.message));
        const bool refused = *k.message != '\0';
        EXPECT_EQ(saved.count(), refused ? 0 : 1);
        // Refusals write nothing.
        EXPECT_EQ(row().name, refused ? QStringLiteral("Mia") : QStringLiteral("Zed"));
        const Profile p = row();
        // No PIN may be stored as an absent value or as an empty string; both pass.
        if (*k.validPin == '\0')
            EXPECT_FALSE(p.parentalPin && !p.parentalPin->isEmpty());
        else
            EXPECT_TRUE(pinIs(QString::fromUtf8(k.validPin)));
    }
}

TEST_F(CreateProfileTest, ANameOfSpacesIsRefusedAndAFailedWriteKeepsTheScreenOpen)
{
    const auto screen = open();
    QSignalSpy saved(screen.get(), &CreateProfileController::saved);
    screen->setName(QStringLiteral("   "));
    runTask(screen->saveAsync());
    EXPECT_EQ(screen->message(), QStringLiteral("Please enter a name."));
    EXPECT_EQ(row().name, QStringLiteral("Default"));

    // The trigger aborts updates only, so the save fails at its write while reading the row still
    // works.
    runTask(db().run([](SqlConnection &conn) {
        conn.execute(QStringLiteral("CREATE TRIGGER refuse_profile BEFORE UPDATE ON profiles "
                                    "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    }));
    screen->setName(QStringLiteral("Ana"));
    runTask(screen->saveAsync());
    EXPECT_TRUE(screen->message().startsWith(QStringLiteral("Could not save profile: "))) << screen->message().toStdString();
    EXPECT_TRUE(screen->message().contains(QStringLiteral("disk is full")));
    EXPECT_FALSE(screen->saving());
    EXPECT_EQ(saved.count(), 0);

    // The same screen retries with the name it still holds, and success must clear the old error
    // text.
    runTask(db().run([](SqlConnection &conn) { conn.execute(QStringLiteral("DROP TRIGGER refuse_profile")); }));
    runTask(screen->saveAsync());
    EXPECT_TRUE(screen->message().isEmpty());
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(row().name, QStringLiteral("Ana"));
}

} // namespace
} // namespace zv::test
