#include "data/repositories/profile_repository.h"

#include "core/prefs/preferences_store.h"
#include "data/database/database_error.h"
#include "data/repositories/pin_hash.h"
#include "data/db_test_util.h"

#include <QTimer>

using namespace zv;
using namespace zv::test;

namespace {

// An independent PBKDF2-HMAC-SHA256 of each (pin, salt, rounds), in one python3 run.
QStringList pythonPbkdf2(const QList<std::tuple<QString, QString, int>> &inputs)
{
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import hashlib,sys\n"
                                    "a=sys.argv[1:]\n"
                                    "for i in range(0,len(a),3): print(hashlib.pbkdf2_hmac('sha256', a[i].encode(), "
                                    "a[i+1].encode(), int(a[i+2])).hex())")};
    for (const auto &[pin, salt, rounds] : inputs)
        args << pin << salt << QString::number(rounds);
    QProcess p;
    p.start(QStringLiteral("python3"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(PinHash, MatchesAnIndependentPbkdf2)
{
    const QList<std::tuple<QString, QString, int>> inputs{{"1234", "0123456789abcdef", 1},
                                                          {"1234", "0123456789abcdef", 50000},
                                                          {"0000", "ffeeddccbbaa9988", 1000},
                                                          {QString::fromUtf8("p\xc3\xafn"), "a1b2c3d4e5f60718", 7}};
    QStringList ours;
    for (const auto &[pin, salt, rounds] : inputs)
        ours << PinHash::pbkdf2Hex(pin, salt, rounds);
    EXPECT_EQ(ours, pythonPbkdf2(inputs));
}

TEST(PinHash, HashFormatAndVerification)
{
    const QString a = PinHash::hash(QStringLiteral(" 4711 "));
    const QString b = PinHash::hash(QStringLiteral("4711"));
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 94);
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2$50000$")));
    const QString salt = a.section('$', 2, 2);
    EXPECT_EQ(salt.size(), 16);
    EXPECT_EQ(QStringList{a.section('$', 3, 3)}, pythonPbkdf2({{QStringLiteral("4711"), salt, 50000}}));
    EXPECT_TRUE(PinHash::verify(a, QStringLiteral("4711")));
    EXPECT_TRUE(PinHash::verify(b, QStringLiteral(" 4711\t")));
    EXPECT_FALSE(PinHash::verify(b, QStringLiteral("4712")));

    const QString thousand = QStringLiteral("pbkdf2$1000$abcdefabcdefabcd$") + PinHash::pbkdf2Hex("9999", "abcdefabcdefabcd", 1000);
    const QString legacy = QStringLiteral("salt:") + PinHash::legacyFnv1a(QStringLiteral("salt|1234"));
    struct Case
    {
        std::optional<QString> stored;
        QString pin;
        bool ok;
    };
    const QList<Case> cases{
        {thousand, "9999", true},
        {thousand.toUpper().replace("PBKDF2", "pbkdf2").replace("ABCDEFABCDEFABCD", "abcdefabcdefabcd"), "9999", false},
        {QStringLiteral("pbkdf2$0$abcdefabcdefabcd$00"), "9999", false},
        {QStringLiteral("pbkdf2$-5$abcdefabcdefabcd$00"), "9999", false},
        {QStringLiteral("pbkdf2$abc$abcdefabcdefabcd$00"), "9999", false},
        {thousand + QStringLiteral("$extra"), "9999", false},
        {QStringLiteral("pbkdf2$1000$abcdefabcdefabcd$") + PinHash::pbkdf2Hex("9999", "abcdefabcdefabcd", 1000).left(63), "9999", false},
        {legacy, "1234", true},
        {legacy, " 1234 ", true},
        {legacy, "1235", false},
        {QStringLiteral(":") + PinHash::legacyFnv1a(QStringLiteral("|1234")), "1234", false},
        {QStringLiteral("nocolon"), "1234", false},
        {QString(), "", false},
        {std::nullopt, "", false},
    };
    for (const auto &tc : cases)
        EXPECT_EQ(PinHash::verify(tc.stored, tc.pin), tc.ok) << tc.stored.value_or("<none>").toStdString();

    EXPECT_EQ(PinHash::legacyFnv1a(QString()).size(), 16);
    EXPECT_EQ(PinHash::generateSalt().size(), 16);
}

class ProfileRepositoryTest : public DbTest
{
protected:
    ProfileRepository repo{db()};
};

TEST_F(ProfileRepositoryTest, PinsCurrentProfileAndCleanup)
{
    // Without a stored PIN only the build's default PIN, exactly as typed, is accepted; an
    // unknown profile accepts nothing.
    ASSERT_EQ(ProfileRepository::defaultPin(), QStringLiteral("5207"));
    for (const auto &[pin, ok] : QList<std::pair<QString, bool>>{{"5207", true}, {" 5207", false}, {"5207 ", false}, {"1111", false}})
        EXPECT_EQ(runTask(repo.verifyPin(QStringLiteral("default"), pin)), ok) << pin.toStdString();
    EXPECT_FALSE(runTask(repo.verifyPin(QStringLiteral("unknown"), QStringLiteral("5207"))));
    raw().execute(QStringLiteral("UPDATE profiles SET parental_pin = ''"));
    EXPECT_TRUE(runTask(repo.verifyPin(QStringLiteral("default"), QStringLiteral("5207"))));

    runTask(repo.setPin(QStringLiteral("default"), QStringLiteral("1234")));
    EXPECT_TRUE(runTask(repo.verifyPin(QStringLiteral("default"), QStringLiteral("1234"))));
    EXPECT_FALSE(runTask(repo.verifyPin(QStringLiteral("default"), QStringLiteral("5207"))));

    EXPECT_EQ(runTask(repo.current())->id, QStringLiteral("default"));
    runTask(repo.setCurrent(QStringLiteral("ghost")));
    EXPECT_FALSE(runTask(repo.current()));
    runTask(repo.setCurrent(std::nullopt));
    EXPECT_FALSE(runTask(repo.current()));

    EXPECT_THROW(runTask(repo.update(QStringLiteral("default"), QString(21, 'x'), "a", false, true)), InvalidDataError);
    runTask(repo.update(QStringLiteral("default"), QStringLiteral("Me"), QStringLiteral("letter:M:1"), true, false));
    const auto me = *runTask(db().profileById(QStringLiteral("default")));
    EXPECT_EQ(me.name, QStringLiteral("Me"));
    EXPECT_TRUE(me.isKid);
    EXPECT_FALSE(me.adultContentVisible);
    runTask(repo.update(QStringLiteral("nobody"), QStringLiteral("X"), QStringLiteral("a"), false, false));

    // Default PINs in either format are cleared once; others stay.
    raw().execute(QStringLiteral("INSERT INTO profiles (id, name, avatar, parental_pin, created_at) VALUES "
                                 "('legacy', 'L', 'a', ?, 2), ('current', 'C', 'a', ?, 3), ('other', 'O', 'a', ?, 4)"),
                  {QStringLiteral("s:") + PinHash::legacyFnv1a(QStringLiteral("s|5207")), PinHash::hash(QStringLiteral("5207")),
                   PinHash::hash(QStringLiteral("8888"))});
    PreferencesStore prefs(m_dir.filePath(QStringLiteral("prefs.json")));
    runTask(repo.clearAutoSeededDefaultPinsOnce(prefs));
    EXPECT_EQ(prefs.getBool(QStringLiteral("default_pin_unseed_done")), true);
    QStringList withPin;
    for (const auto &p : runTask(repo.list()))
        if (p.parentalPin && !p.parentalPin->isEmpty())
            withPin << p.id;
    std::sort(withPin.begin(), withPin.end());
    EXPECT_EQ(withPin, (QStringList{"default", "other"}));
    runTask(repo.clearPin(QStringLiteral("default")));
    EXPECT_FALSE(runTask(db().profileById(QStringLiteral("default")))->parentalPin.has_value());
}

TEST_F(ProfileRepositoryTest, PinCheckLeavesTheUiLoopFree)
{
    // A costly stored hash: the check must not block the loop that runs the timer.
    runTask(db().getSettings());
    raw().execute(QStringLiteral("UPDATE profiles SET parental_pin = ?"),
                  {QStringLiteral("pbkdf2$1500000$abcdefabcdefabcd$") + QString(64, '0')});
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    EXPECT_FALSE(runTask(repo.verifyPin(QStringLiteral("default"), QStringLiteral("1234")), std::chrono::seconds(60)));
    EXPECT_GE(ticks, 5);
}
